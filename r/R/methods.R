as.data.frame.vanterra_assessment <- function(x, ...) {
  class(x) <- "data.frame"
  x
}

# What a reader looks at first: the listing, then criterion E's category
# (named as such) and the exact 100-year probability; the others are in
# as.data.frame(x). Those of these the table has are shown.
listing_view <- c("taxon", "red_list_category", "red_list_best", "criteria", "red_list_range", "category",
                  "exact_100", "error")
view_names <- c(category = "criterion_E", exact_100 = "exact_100_%")

# Whether `x` holds every column of the assessment's table (else it is a
# subset of its columns, and is printed as the data frame it is).
is_whole_table <- function(x) all(column_table()$name %in% names(x))

print.vanterra_assessment <- function(x, ...) {
  n <- nrow(x)
  if (!is_whole_table(x)) {
    print(as.data.frame(x), ...)
    return(invisible(x))
  }
  cat(sprintf("Red-list assessment of %d %s (%d columns; as.data.frame() gives them all)\n", n,
              if (n == 1) "taxon" else "taxa", ncol(x)))
  if (n > 0) {
    shown <- as.data.frame(x)[intersect(listing_view, names(x))]
    renamed <- names(shown) %in% names(view_names)
    names(shown)[renamed] <- view_names[names(shown)[renamed]]
    print(shown, right = FALSE, row.names = FALSE, ...)
  }
  invisible(x)
}

summary.vanterra_assessment <- function(object, ...) {
  failed <- if ("error" %in% names(object)) !is.na(object$error) else rep(FALSE, nrow(object))
  # The categories the rows hold, in order of threat.
  counts <- function(name) if (name %in% names(object)) {
    held <- object[[name]][!failed]
    table(if (is.factor(held)) droplevels(held) else held, dnn = NULL)
  }
  structure(list(taxa = nrow(object), failed = sum(failed), listed = counts("red_list_category"),
                 criterion_e = counts("category"), ranges = counts("category_range"),
                 warned = if ("warnings" %in% names(object)) sum(nzchar(object$warnings[!failed]), na.rm = TRUE)
                          else 0L),
            class = "summary_vanterra_assessment")
}

print.summary_vanterra_assessment <- function(x, ...) {
  cat(sprintf("%d taxa assessed, %d %s failed\n", x$taxa - x$failed, x$failed, if (x$failed == 1) "row" else "rows"))
  if (length(x$listed)) {
    cat("Red list category (all criteria):\n")
    print(rev(x$listed))
  }
  if (length(x$criterion_e)) {
    cat("Criterion E's category alone:\n")
    print(rev(x$criterion_e))
  }
  if (length(x$ranges)) {
    cat("Plausible range under criterion E:\n")
    print(x$ranges)
  }
  if (x$warned > 0) cat(sprintf("%d with warnings (see the warnings column)\n", x$warned))
  invisible(x)
}
