simulate <- function(abundance, changes, runs) {
  counts <- survey_counts(abundance, changes, negative_changes = TRUE)
  runs <- positive_number(runs)
  show <- progress_bar()
  on.exit(close_progress(show))
  result <- .Call(vanterra_simulate, counts$abundance, counts$changes, runs, show)
  structure(c(result, list(abundance = counts$abundance)),
            class = "vanterra_simulation")
}

exact_curve <- function(abundance, changes) {
  counts <- survey_counts(abundance, changes)
  .Call(vanterra_exact_curve, counts$abundance, counts$changes)
}

print.vanterra_simulation <- function(x, ...) {
  cat(sprintf("%d runs from %d plants in %d meshes; percent of runs with no plant left:\n",
              x$runs, x$initial_plants, sum(x$abundance)))
  rates <- formatC(x$rates, format = "f", digits = 1)
  names(rates) <- paste0(names(x$rates), " y")
  print(rates, quote = FALSE)
  invisible(x)
}

plot.vanterra_simulation <- function(x, ...) {
  years <- as.numeric(colnames(x$trajectories))
  share <- 100 * t(x$trajectories) / x$initial_plants
  extinct <- x$trajectories[, ncol(x$trajectories)] == 0
  matplot(years, share, type = "l", lty = 1, col = ifelse(extinct, "red", "blue"),
          xlab = "years", ylab = "plants left (% of the initial total)", ylim = c(0, max(100, share)), ...)
  invisible(x)
}
