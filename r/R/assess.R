assess <- function(survey, runs = 10000, draws = 1000, attitude = "best", from = "exact", ..., threads = 1) {
  unknown <- list(...)
  if (length(unknown)) {
    named <- names(unknown)
    if (is.null(named)) named <- rep("", length(unknown))
    stop("unknown argument", if (length(unknown) > 1) "s", ": ",
         paste(ifelse(nzchar(named), named, "(unnamed)"), collapse = ", "), call. = FALSE)
  }
  if (!is.data.frame(survey)) stop("`survey` must be a data frame, one row a taxon", call. = FALSE)
  runs <- positive_number(runs)
  draws <- positive_number(draws, least = 0)
  threads <- positive_number(threads)
  from <- choice(from, c("exact", "mc"))
  attitude <- choice(attitude, .Call(vanterra_attitudes))

  n <- nrow(survey)
  lines <- if ("line" %in% names(survey)) as.integer(survey$line) else seq_len(n) + 1L
  earlier <- if ("error" %in% names(survey)) as.character(survey$error) else rep(NA_character_, n)
  input <- survey[setdiff(names(survey), c("line", "error"))]
  show <- if (n > 0) progress_bar() else NULL
  on.exit(close_progress(show))
  result <- .Call(vanterra_assess, names(input), lapply(input, cells), lines, earlier, runs, draws,
                  from == "mc", attitude, threads, show)
  assessment_table(result, n)
}

# A column of the survey as the native code reads it: numbers as they are
# (written there as a spreadsheet writes them in a CSV file), anything else
# (factors, logicals, dates) as its text.
cells <- function(x) {
  if (is.numeric(x) || is.character(x)) x else as.character(x)
}

# One of `allowed`, or an error that names them.
choice <- function(x, allowed) {
  name <- deparse(substitute(x))
  if (!is.character(x) || length(x) != 1 || !(x %in% allowed)) {
    stop(sprintf("`%s` must be %s", name, paste0("\"", allowed, "\"", collapse = " or ")), call. = FALSE)
  }
  x
}

# The native result as a data frame: each column typed as the table's list of
# columns says, the categories ordered, every row that could not be assessed
# kept with its reason.
assessment_table <- function(result, n) {
  levels <- .Call(vanterra_category_order)
  columns <- Map(function(values, kind) {
    if (kind == "category") factor(values, levels = levels, ordered = TRUE) else values
  }, result$columns, result$kinds)
  table <- as.data.frame(columns, col.names = names(result$columns), optional = TRUE, stringsAsFactors = FALSE)
  if (length(result$columns) == 0) table <- data.frame(row.names = seq_len(n))
  failed <- !is.na(result$error)
  if ("taxon" %in% names(table)) table$taxon[failed] <- result$taxon[failed]
  if ("line" %in% names(table)) table$line[failed] <- result$line[failed]
  table$error <- result$error
  if (any(failed)) {
    warning(sprintf("%d of %d %s could not be assessed; the error column says why", sum(failed), n,
                    if (n == 1) "row" else "rows"), call. = FALSE)
  }
  structure(table, class = c("vanterra_assessment", "data.frame"))
}

read_red_list <- function(file, encoding = NULL, delimiter = ",") {
  if (!is.character(file) || length(file) != 1) stop("`file` must be the name of one file", call. = FALSE)
  if (!is.null(encoding)) {
    encoding <- choice(encoding, c("utf-8", "UTF-8", "cp932", "CP932", "shift_jis", "Shift_JIS"))
    encoding <- if (tolower(encoding) == "utf-8") "utf-8" else "cp932"
  }
  delimiter <- choice(delimiter, c(",", ";", "\t"))
  if (dir.exists(file)) stop(file, " is a folder, not a CSV file", call. = FALSE)
  size <- file.size(file)
  if (is.na(size)) stop("cannot read ", file, call. = FALSE)
  bytes <- readBin(file, "raw", n = size)
  list <- .Call(vanterra_read_red_list, bytes, file, encoding, delimiter)
  for (message in list$warnings) warning(message, call. = FALSE)
  taxa <- as.data.frame(list$taxa, optional = TRUE, stringsAsFactors = FALSE)
  taxa$error <- list$error
  failed <- !is.na(taxa$error)
  if (any(failed)) {
    warning(sprintf("%d of %d rows of %s cannot be assessed; the error column says why", sum(failed), nrow(taxa),
                    file), call. = FALSE)
  }
  taxa
}
