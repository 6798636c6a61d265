test_that("?assess names every column of the table", {
  rd <- tools::Rd_db("vanterra")[["assess.Rd"]]
  text <- paste(utils::capture.output(tools::Rd2txt(rd)), collapse = " ")
  names <- vanterra:::column_table()$name
  # A family of tenth years is named by its first and last columns.
  family <- sub("_[0-9]{3}$", "", names)
  shown <- unlist(lapply(split(names, factor(family, unique(family))), function(f) unique(f[c(1, length(f))])))
  for (name in c(shown, "error")) expect_true(grepl(paste0("\\b", name, "\\b"), text), label = name)
})

test_that("the citation has a date", {
  expect_match(format(utils::citation("vanterra"), style = "text"), "2026")
})
