# The curves of an assessment as one long table: a row a taxon and tenth year,
# with the exact estimate, its 95 % band and the Monte Carlo rate, in percent.
curves <- function(assessment) {
  if (!inherits(assessment, "vanterra_assessment")) vanterra_error("`assessment` must be what assess() gives")
  years <- curve_years(assessment, "exact")
  if (!length(years)) vanterra_error("the assessment holds no exact_ columns")
  column <- function(prefix) {
    names <- sprintf("%s_%03d", prefix, years)
    if (!all(names %in% names(assessment))) return(rep(NA_real_, nrow(assessment) * length(years)))
    as.vector(t(as.matrix(as.data.frame(assessment)[names])))
  }
  data.frame(taxon = rep(assessment$taxon, each = length(years)), year = rep(years, nrow(assessment)),
             estimate = column("exact"), low = column("exact_lo"), high = column("exact_hi"), mc = column("mc"),
             stringsAsFactors = FALSE)
}

# The tenth years a curve's columns (prefix_000 ... prefix_100) hold.
curve_years <- function(table, prefix) {
  names <- grep(sprintf("^%s_[0-9]{3}$", prefix), names(table), value = TRUE)
  as.numeric(sub(".*_", "", names))
}

exact_curve <- function(survey, changes = NULL) {
  single <- !is.data.frame(survey)
  if (single) survey <- survey_row(survey, changes)
  else if (!is.null(changes)) vanterra_error("`changes` goes with an abundance vector, not with a data frame")
  input <- survey_input(survey)
  result <- native(vanterra_exact_curves, input$names, input$cells, input$lines, frame = TRUE)
  years <- seq(0, 100, 10)
  curves <- matrix(result$curves, ncol = length(years), byrow = TRUE, dimnames = list(NULL, years))
  error <- ifelse(is.na(input$earlier), result$error, input$earlier)
  failed <- !is.na(error)
  if (single) {
    if (failed) {
      column <- if (grepl("^column [^:]+: ", error)) sub("^column ([^:]+): .*", "\\1", error) else NA_character_
      vanterra_row_error(error, line = input$lines, row = 1L, column = column)
    }
    return(curves[1, ])
  }
  rownames(curves) <- if ("taxon" %in% names(survey)) as_utf8(survey$taxon) else NULL
  attr(curves, "error") <- error
  if (any(failed)) {
    vanterra_warning(sprintf("%d of %d rows cannot be read; their curves are NA and attr(, \"error\") says why",
                             sum(failed), length(failed)), rows = which(failed), class = "vanterra_rows_failed")
  }
  curves
}

# A survey's counts as one row of a data frame, as a file's row gives them.
survey_row <- function(abundance, changes) {
  if (!is.numeric(abundance) || length(abundance) != 4) {
    vanterra_error("`abundance` must be 4 numbers: meshes with up to 10, 100, 1000 and more plants")
  }
  if (!is.numeric(changes) || length(changes) != 6) {
    vanterra_error(paste("`changes` must be 6 numbers: meshes that died out, fell to 1/100 or less, to",
                         "1/100-1/10, to 1/10-1/2, to 1/2-the former number, stayed"))
  }
  row <- as.data.frame(as.list(c(abundance, changes)))
  names(row) <- unlist(.Call(vanterra_count_columns), use.names = FALSE)
  cbind(taxon = "survey", row, stringsAsFactors = FALSE)
}

# How much each taxon's assessment rests on single meshes, as
# vanterra-batch --sensitivity writes it: a row an input count, with the
# 100-year probability (percent) and the categories with that count one lower
# and one higher; the bounds from `draws` draws and the listings under
# `attitude`, as assess() takes them.
sensitivity <- function(survey, draws = 1000, attitude = "best") {
  input <- survey_input(survey)
  draws <- draws_count(draws)
  attitude <- choice(attitude, .Call(vanterra_attitudes))
  result <- native(vanterra_sensitivity, input$names, input$cells, input$lines, draws, attitude, frame = TRUE)
  table <- structure(result$columns, row.names = .set_row_names(length(result$columns[[1]])), class = "data.frame")
  levels <- category_levels()
  for (name in grep("category", names(table), value = TRUE)) {
    if (is.character(table[[name]])) table[[name]] <- factor(ifelse(table[[name]] == "", NA, table[[name]]),
                                                             levels = levels, ordered = TRUE)
  }
  if (length(result$error)) {
    vanterra_warning(sprintf("%d of %d rows cannot be read: lines %s", length(result$error), input$n,
                             paste(result$line, collapse = ", ")), rows = result$line,
                     class = "vanterra_rows_failed")
  }
  table
}
