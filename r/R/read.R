read_red_list <- function(file, encoding = NULL, delimiter = ",") {
  source <- source_name(file)
  bytes <- read_bytes(file)
  if (!is.null(encoding) && (!is.character(encoding) || length(encoding) != 1 || is.na(encoding))) {
    vanterra_error("`encoding` must be one name, as utf-8 or cp932")
  }
  if (!is.character(delimiter) || length(delimiter) != 1 || is.na(delimiter)) {
    vanterra_error("`delimiter` must be one delimiter, as \",\", \";\" or \"tab\"")
  }
  list <- native(vanterra_read_red_list, bytes, source, encoding, delimiter)
  for (message in list$warnings) {
    message <- sub("^vanterra-batch: ", "", message)
    # What the reader only notes (the encoding it found) is a message, not a warning.
    if (grepl(": warning: ", message, fixed = TRUE)) vanterra_warning(message) else message(escape_controls(message))
  }
  taxa <- structure(list$taxa, row.names = .set_row_names(length(list$error)), class = "data.frame")
  taxa$error <- list$error
  failed <- !is.na(taxa$error)
  if (any(failed)) {
    vanterra_warning(sprintf("%d of %d rows of %s cannot be assessed; the error column says why", sum(failed),
                             nrow(taxa), source), rows = which(failed), class = "vanterra_rows_failed")
  }
  mark_own_columns(taxa, c("line", "error"))
}

# What the messages call the file: its name, or the connection's description.
source_name <- function(file) {
  if (inherits(file, "connection")) return(summary(file)$description)
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    vanterra_error("`file` must be the name of one file or a connection")
  }
  file
}

# The whole file's bytes: a name (a .gz file read through gzfile(), which
# reads any other file as it is) or an open or closed connection.
read_bytes <- function(file) {
  if (is.character(file)) {
    if (dir.exists(file)) vanterra_error(paste(file, "is a folder, not a CSV file"))
    if (!file.exists(file)) vanterra_error(paste("cannot read", file, "(no such file)"))
    connection <- gzfile(file, "rb")
    on.exit(close(connection))
  } else {
    connection <- file
    if (!isOpen(connection)) {
      open(connection, "rb")
      on.exit(close(connection))
    }
  }
  chunks <- list()
  repeat {
    chunk <- readBin(connection, "raw", 1048576L)
    if (!length(chunk)) break
    chunks[[length(chunks) + 1L]] <- chunk
  }
  if (length(chunks)) do.call(c, chunks) else raw(0)
}
