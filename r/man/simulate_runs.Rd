\name{simulate_runs}
\alias{simulate_runs}
\alias{print.vanterra_simulation}
\alias{plot.vanterra_simulation}
\title{The Window's Monte Carlo Runs}
\description{
  Makes the runs the Vanterra window makes after a fresh start, for one
  survey: the rates its labels show, the extinct runs at each tenth year and,
  where asked for, every run's trajectory.
}
\usage{
simulate_runs(abundance, changes, runs, trajectories = FALSE, seed = 0)
\method{print}{vanterra_simulation}(x, ...)
\method{plot}{vanterra_simulation}(x, main = NULL, xlab = "years",
     ylab = "plants left (\% of the initial total)", ...)
}
\arguments{
  \item{abundance}{the 4 abundance counts.}
  \item{changes}{the 6 change counts; a negative one is read as 0, as the
    window reads it.}
  \item{runs}{how many runs.}
  \item{trajectories}{whether to keep each run's plants at every tenth year
    (44 bytes a run); without them the call's memory does not grow with the
    runs.}
  \item{seed}{0, the window's fresh start; another whole number below
    \eqn{2^{32}} starts the random source there.}
  \item{x}{a simulation.}
  \item{main, xlab, ylab, ...}{passed to \code{\link[graphics]{matplot}}.}
}
\value{
  A list of class \code{"vanterra_simulation"}: \code{rates} (percent, as the
  window shows them), \code{extinct_runs}, \code{runs},
  \code{initial_plants}, \code{trajectories} (an integer matrix, a run a row,
  or \code{NULL}), \code{changes} (as read) and \code{abundance}.
}
\examples{
runs <- simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 200, trajectories = TRUE)
runs
plot(runs)
}
