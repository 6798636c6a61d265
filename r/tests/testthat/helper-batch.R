# vanterra-batch beside the package, where ./test gives it (VANTERRA_BATCH):
# its table for a file, and the comparison of that table with assess()'s
# text. Without it those tests are skipped.

# A table as CSV text gives it, every cell a string ("" where empty).
csv_cells <- function(file) {
  utils::read.csv(file, colClasses = "character", na.strings = character(0), check.names = FALSE,
                  encoding = "UTF-8", fileEncoding = "UTF-8")
}

# vanterra-batch's table and its failed rows ("line: what") for a red list.
batch_table <- function(file, ...) {
  batch <- Sys.getenv("VANTERRA_BATCH")
  if (!nzchar(batch)) skip("VANTERRA_BATCH not set: no vanterra-batch to compare with")
  out <- tempfile(fileext = ".csv")
  err <- tempfile()
  status <- system2(batch, c("--quiet", "-j", "1", ..., "-o", shQuote(out), shQuote(file)), stderr = err)
  messages <- readLines(err, encoding = "UTF-8")
  list(status = status, table = if (file.exists(out)) csv_cells(out), messages = messages)
}

# The two tables hold the same cells, the text of every column as the program
# writes it, for the rows assessed.
expect_same_values <- function(text, batch, file) {
  assessed <- as.data.frame(text)[is.na(text$error), names(text) != "error", drop = FALSE]
  assessed[] <- lapply(assessed, function(cells) ifelse(is.na(cells), "", cells))
  rownames(assessed) <- NULL
  expect_identical(names(assessed), names(batch), label = paste("the columns for", file))
  expect_identical(nrow(assessed), nrow(batch), label = paste("the rows for", file))
  for (name in names(batch)) expect_identical(assessed[[name]], batch[[name]], label = paste(file, name))
}
