simulate_runs <- function(abundance, changes, runs, trajectories = FALSE, seed = 0) {
  counts <- survey_counts(abundance, changes)
  runs <- positive_number(runs)
  seed <- positive_number(seed, least = 0, most = 2^32 - 1)
  if (!is.logical(trajectories) || length(trajectories) != 1 || is.na(trajectories)) {
    vanterra_error("`trajectories` must be TRUE or FALSE")
  }
  show <- progress_bar()
  on.exit(close_progress(show))
  result <- native(vanterra_simulate, counts$abundance, counts$changes, runs, show, trajectories, seed)
  structure(c(result, list(abundance = counts$abundance)), class = "vanterra_simulation")
}

# Survey counts as the window takes them: whole numbers that a plant count
# holds, a negative change count read as 0 (the native code does so), or a
# clear error naming the argument.
survey_counts <- function(abundance, changes) {
  list(abundance = whole_counts(abundance, 4, "meshes with up to 10, 100, 1000 and more plants"),
       changes = whole_counts(changes, 6, paste("meshes that died out, fell to 1/100 or less, to 1/100-1/10,",
                                                "to 1/10-1/2, to 1/2-the former number, stayed"), negative = TRUE))
}

whole_counts <- function(x, n, what, negative = FALSE) {
  name <- deparse(substitute(x))
  if (!is.numeric(x) || length(x) != n) vanterra_error(sprintf("`%s` must be %d numbers (%s)", name, n, what))
  if (anyNA(x) || any(!is.finite(x)) || any(x != trunc(x)) || any(abs(x) > .Machine$integer.max)) {
    vanterra_error(sprintf("`%s` must hold whole numbers (%s)", name, what))
  }
  if (!negative && any(x < 0)) vanterra_error(sprintf("`%s` must not be negative", name))
  if (sum(x) == 0 && !negative) vanterra_error("the survey holds no plants: every abundance count is 0")
  as.integer(x)
}

print.vanterra_simulation <- function(x, ...) {
  cat(sprintf("%d runs from %d plants in %d meshes; percent of runs with no plant left:\n",
              x$runs, x$initial_plants, sum(x$abundance)))
  rates <- formatC(x$rates, format = "f", digits = 1)
  names(rates) <- paste0(names(x$rates), " y")
  print(rates, quote = FALSE)
  invisible(x)
}

plot.vanterra_simulation <- function(x, main = NULL, xlab = "years", ylab = "plants left (% of the initial total)",
                                     ...) {
  if (is.null(x$trajectories)) {
    vanterra_error("the runs were made without their trajectories: simulate_runs(..., trajectories = TRUE)")
  }
  years <- as.numeric(colnames(x$trajectories))
  share <- 100 * t(x$trajectories) / x$initial_plants
  extinct <- x$trajectories[, ncol(x$trajectories)] == 0
  matplot(years, share, type = "l", lty = 1, col = ifelse(extinct, "red", "blue"), main = main,
          xlab = xlab, ylab = ylab, ylim = c(0, max(100, share)), ...)
  invisible(x)
}
