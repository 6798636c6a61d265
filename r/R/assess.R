assess <- function(survey, runs = 10000, draws = 1000, attitude = "best", from = "exact",
                   protection_success = 0.5, ..., threads = 1, seed = 0) {
  refuse_unknown(...)
  assessment(survey, runs, draws, attitude, from, protection_success, threads, seed, as_text = FALSE,
             call = match.call())
}

# The table as vanterra-batch writes it, every cell its text: what the tests
# compare with the program's file.
assess_text <- function(survey, runs = 10000, draws = 1000, attitude = "best", from = "exact",
                        protection_success = 0.5, threads = 1, seed = 0) {
  assessment(survey, runs, draws, attitude, from, protection_success, threads, seed, as_text = TRUE, call = NULL)
}

assessment <- function(survey, runs, draws, attitude, from, protection_success, threads, seed, as_text, call) {
  input <- survey_input(survey)
  runs <- positive_number(runs)
  draws <- draws_count(draws)
  threads <- positive_number(threads)
  seed <- positive_number(seed, least = 0, most = 2^32 - 1)
  from <- choice(from, c("exact", "mc"))
  attitude <- choice(attitude, .Call(vanterra_attitudes))
  protection_success <- fraction(protection_success)
  show <- if (input$n > 0) progress_bar() else NULL
  on.exit(close_progress(show))
  result <- native(vanterra_assess, input$names, input$cells, input$lines, input$earlier, runs, draws,
                   from == "mc", attitude, protection_success, threads, show, seed, as_text,
                   frame = TRUE)
  # Workers that could not start (a process limit): the rest did the work.
  for (note in result$notes) vanterra_warning(note)
  table <- assessment_table(result, input, as_text)
  attr(table, "vanterra_version") <- as.character(utils::packageVersion("vanterra"))
  attr(table, "call") <- call
  table
}

# The Dirichlet draws asked for: from 0 to the program's most.
draws_count <- function(draws) {
  positive_number(draws, least = 0, most = .Call(vanterra_defaults)$most_draws,
                  why = "each draw keeps about 200 bytes until the bounds are known")
}

refuse_unknown <- function(...) {
  unknown <- list(...)
  if (length(unknown)) {
    named <- names(unknown)
    if (is.null(named)) named <- rep("", length(unknown))
    vanterra_error(paste0("unknown argument", if (length(unknown) > 1) "s", ": ",
                          paste(ifelse(nzchar(named), named, "(unnamed)"), collapse = ", ")))
  }
}

# One of `allowed`, or an error that names them.
choice <- function(x, allowed) {
  name <- deparse(substitute(x))
  if (!is.character(x) || length(x) != 1 || !(x %in% allowed)) {
    vanterra_error(sprintf("`%s` must be %s", name, paste0("\"", allowed, "\"", collapse = " or ")))
  }
  x
}

# One number from 0 to 1, or an error that names the argument.
fraction <- function(x) {
  name <- deparse(substitute(x))
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || x < 0 || x > 1) {
    vanterra_error(sprintf("`%s` must be one number from 0 to 1", name))
  }
  as.numeric(x)
}

# A whole number from `least` to `most`, or an error that names the argument.
positive_number <- function(x, least = 1, most = .Machine$integer.max, why = NULL) {
  name <- deparse(substitute(x))
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || x != trunc(x) || x < least) {
    vanterra_error(sprintf("`%s` must be one whole number of at least %d", name, least))
  }
  if (x > most) {
    vanterra_error(sprintf("`%s` must be at most %s%s", name, format(most, big.mark = ",", scientific = FALSE),
                           if (is.null(why)) "" else paste0(": ", why)), class = "vanterra_limit_error")
  }
  if (most <= .Machine$integer.max) as.integer(x) else as.numeric(x)
}

# The categories in order, least threatened first (DD apart, below them).
category_levels <- function() .Call(vanterra_category_order)

# The table's columns as the native code lists them: name and kind.
column_table <- function() {
  columns <- .Call(vanterra_columns)
  data.frame(name = columns$name, kind = columns$kind, stringsAsFactors = FALSE)
}

# The native result as a data frame: each column typed as the table's list of
# columns says (counts integer, numbers double, categories ordered factors),
# every row that could not be assessed kept with its reason.
assessment_table <- function(result, input, as_text) {
  columns <- result$columns
  n <- input$n
  if (!as_text) {
    kinds <- column_table()$kind
    levels <- category_levels()
    for (i in which(kinds == "category")) columns[[i]] <- factor(columns[[i]], levels = levels, ordered = TRUE)
  }
  failed <- !is.na(result$error)
  if ("taxon" %in% names(columns)) columns$taxon[failed] <- result$taxon[failed]
  if ("line" %in% names(columns)) {
    columns$line[failed] <- if (as_text) as.character(input$lines[failed]) else input$lines[failed]
  }
  columns$error <- result$error
  table <- structure(columns, row.names = .set_row_names(n), class = c("vanterra_assessment", "data.frame"))
  if (any(failed)) {
    vanterra_warning(sprintf("%d of %d %s could not be assessed; the error column says why", sum(failed), n,
                             if (n == 1) "row" else "rows"), rows = which(failed), class = "vanterra_rows_failed")
  }
  mark_own_columns(table, c("line", "error"))
}
