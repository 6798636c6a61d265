# Survey counts as the native code takes them: whole numbers that a plant
# count holds, or a clear error naming the argument.
whole_counts <- function(x, n, what, negative = FALSE) {
  name <- deparse(substitute(x))
  if (!is.numeric(x) || length(x) != n) {
    stop(sprintf("`%s` must be %d numbers (%s)", name, n, what), call. = FALSE)
  }
  if (anyNA(x) || any(!is.finite(x)) || any(x != trunc(x)) || any(abs(x) > .Machine$integer.max)) {
    stop(sprintf("`%s` must hold whole numbers (%s)", name, what), call. = FALSE)
  }
  if (!negative && any(x < 0)) {
    stop(sprintf("`%s` must not be negative", name), call. = FALSE)
  }
  as.integer(x)
}

# The window reads a negative change count as 0 (the native code does so
# for simulate()); the red-list assessment refuses one.
survey_counts <- function(abundance, changes, negative_changes = FALSE) {
  abundance <- whole_counts(abundance, 4, "meshes with up to 10, 100, 1000 and more plants")
  changes <- whole_counts(changes, 6, paste("meshes that died out, fell to 1/100 or less, to 1/100-1/10,",
                                             "to 1/10-1/2, to 1/2-the former number, stayed"),
                          negative = negative_changes)
  if (sum(abundance) == 0) stop("the survey holds no plants: every abundance count is 0", call. = FALSE)
  list(abundance = abundance, changes = changes)
}

# A positive whole number of runs, draws or threads.
positive_number <- function(x, least = 1) {
  name <- deparse(substitute(x))
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || x != trunc(x) || x < least || x > .Machine$integer.max) {
    stop(sprintf("`%s` must be one whole number of at least %d", name, least), call. = FALSE)
  }
  as.integer(x)
}
