# A data frame of taxa as the native code reads it, one row a row of a CSV
# file: every column checked before C++ reads a cell of it (numbers or text,
# as many values as rows; a data frame, list, matrix or NULL in a column is
# refused), text made UTF-8, a row with text that is no UTF-8 failed as the
# program fails a row with bytes that are no text. The package's own columns
# (the line and error of read_red_list() and assess()) are known by the
# attribute "vanterra_columns" those give, never by name: a column of the
# user's named error or line is only a column that is not used.

own_columns_attribute <- "vanterra_columns"

mark_own_columns <- function(table, columns) {
  attr(table, own_columns_attribute) <- columns
  table
}

survey_input <- function(survey) {
  if (!is.data.frame(survey)) vanterra_error("`survey` must be a data frame, one row a taxon")
  n <- .row_names_info(survey, 2L)
  names <- names(survey)
  if (is.null(names)) names <- rep("", length(survey))
  names[is.na(names)] <- ""
  names <- as_utf8(names)
  bad_name <- which(!validUTF8(names))
  if (length(bad_name)) {
    vanterra_error(sprintf("the name of column %d holds bytes that are no UTF-8 text", bad_name[1]),
                   column = bad_name[1])
  }
  own <- intersect(attr(survey, own_columns_attribute), names)
  at <- function(name) if (name %in% own) match(name, names) else NA_integer_
  line_at <- at("line")
  error_at <- at("error")
  lines <- if (is.na(line_at)) seq_len(n) + 1L else as.integer(.subset2(survey, line_at))
  earlier <- if (is.na(error_at)) rep(NA_character_, n) else as_utf8(.subset2(survey, error_at))
  keep <- setdiff(seq_along(survey), c(line_at, error_at))
  cells <- vector("list", length(keep))
  for (k in seq_along(keep)) {
    j <- keep[k]
    cells[[k]] <- column_cells(.subset2(survey, j), names[j], j, n)
  }
  # A row the reader failed keeps its reason while it is as the reader left
  # it (every cell empty); a row with a value set since is read afresh.
  if (length(cells) && any(!is.na(earlier))) {
    untouched <- Reduce(`&`, lapply(cells, is.na))
    earlier[!untouched] <- NA_character_
  }
  # A row holding text that is no UTF-8: failed, that text not passed on.
  for (k in seq_along(cells)) {
    x <- cells[[k]]
    if (!is.character(x)) next
    bad <- !is.na(x) & !validUTF8(x)
    if (any(bad)) {
      earlier[bad & is.na(earlier)] <- "the row holds bytes that are no UTF-8 text"
      x[bad] <- NA_character_
      cells[[k]] <- x
    }
  }
  list(names = names[keep], cells = cells, lines = lines, earlier = earlier, n = n)
}

# One column of the survey as the native code reads it: numbers as they are
# (written there as a spreadsheet writes them in a CSV file), text as UTF-8,
# factors, logicals and dates as their text.
column_cells <- function(x, name, position, n) {
  what <- sprintf("column \"%s\" (column %d)", name, position)
  if (is.null(x) || is.list(x) || !is.null(dim(x))) {
    vanterra_error(sprintf("%s holds %s: each column of a survey must be numbers or text, one value a row", what,
                           if (is.data.frame(x)) "a data frame" else if (is.null(x)) "nothing"
                           else if (is.list(x)) "a list" else "a matrix"), column = name)
  }
  if (length(x) != n) {
    vanterra_error(sprintf("%s has %d values for %d rows", what, length(x), n), column = name)
  }
  if (is.factor(x) || inherits(x, c("Date", "POSIXt"))) x <- as.character(x)
  if (is.logical(x)) x <- ifelse(is.na(x), NA_character_, ifelse(x, "TRUE", "FALSE"))
  if (is.character(x)) return(as_utf8(x))
  if (is.integer(x) || is.double(x)) return(as.vector(x))
  vanterra_error(sprintf("%s holds %s values: each column of a survey must be numbers or text", what, typeof(x)),
                 column = name)
}
