# The package's conditions: errors of class vanterra_error (a cell's or a
# row's, vanterra_row_error, with its line, row and column), warnings of
# class vanterra_warning, every message with its control characters shown
# escaped, so that a name in a survey cannot move the cursor, retitle the
# terminal or turn text around.

vanterra_error <- function(message, ..., class = NULL) {
  stop(structure(class = c(class, "vanterra_error", "error", "condition"),
                 list(message = escape_controls(message), call = NULL, ...)))
}

vanterra_row_error <- function(message, line, row, column) {
  vanterra_error(message, line = line, row = row, column = column, class = "vanterra_row_error")
}

vanterra_warning <- function(message, ..., class = NULL) {
  warning(structure(class = c(class, "vanterra_warning", "warning", "condition"),
                    list(message = escape_controls(message), call = NULL, ...)))
}

# A native routine's result, its C++ errors raised as the package's own; for
# a data frame (`frame`), the reader's words for a file's header said of the
# data frame's columns.
native <- function(routine, ..., frame = FALSE) {
  withCallingHandlers(
    .Call(routine, ...),
    error = function(e) {
      if (inherits(e, "vanterra_error")) return()
      message <- conditionMessage(e)
      if (frame) message <- sub("^the header (has|names)", "the data frame \\1", message)
      vanterra_error(message)
    }
  )
}

# Text with every control character (C0, DEL, C1) and every mark that turns
# text around (the bidirectional controls) written as its escape, as the
# program shows text on a terminal: \x1b, \u202e. Bytes that are no UTF-8
# text are first written as R writes them (<ff>).
escape_controls <- function(text) {
  text <- enc2utf8(as.character(text))
  bad <- !is.na(text) & !validUTF8(text)
  text[bad] <- iconv(text[bad], "UTF-8", "UTF-8", sub = "byte")
  .Call(vanterra_controls_escaped, text)
}
