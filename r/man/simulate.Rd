\name{simulate}
\alias{simulate}
\alias{print.vanterra_simulation}
\alias{plot.vanterra_simulation}
\title{The Window's Runs from a Fresh Start}
\description{
  Makes the Monte Carlo runs that one Calculate of the Vanterra window makes
  after the program starts, for the same survey: the same runs, rates, run
  count and initial plant total, and every run's plant totals as the window's
  chart draws them.
}
\usage{
simulate(abundance, changes, runs)

\method{print}{vanterra_simulation}(x, ...)
\method{plot}{vanterra_simulation}(x, ...)
}
\arguments{
  \item{abundance}{four whole numbers: the meshes with up to 10, up to 100,
    up to 1000 and more than 1000 plants.}
  \item{changes}{six whole numbers: the meshes that died out, fell to 1/100
    or less, to 1/100--1/10, to 1/10--1/2, to 1/2--the former number, and
    stayed as they were, as entered in the window (the died-out class counts
    one mesh more inside); a negative count is read as 0, as the window
    reads it.}
  \item{runs}{the number of runs, at least 1.}
  \item{x}{a result of \code{simulate}.}
  \item{...}{for \code{plot}, passed on to \code{\link[graphics]{matplot}};
    otherwise unused.}
}
\details{
  Each call starts the random source from the state it has when the program
  starts, so the same arguments always give the same result. A call that
  takes long shows a progress bar in an interactive session and can be
  interrupted; nothing is returned then.

  This function masks \code{\link[stats]{simulate}} of package \pkg{stats}
  when the package is attached; call that one as \code{stats::simulate}.
}
\value{
  A list of class \code{"vanterra_simulation"} with
  \item{rates}{the percent of runs with no plant left at year 0, 10, \dots,
    100 (named by year), as the window's labels show them: rounded to one
    decimal.}
  \item{extinct_runs}{the number of runs with no plant left at each of those years.}
  \item{runs}{the number of runs made.}
  \item{initial_plants}{the plants of the survey at the start.}
  \item{trajectories}{an integer matrix, one row a run and one column a year
    (0, 10, \dots, 100): the run's plant total.}
  \item{abundance}{the abundance counts as given.}
  \item{changes}{the change counts as read: a negative one as 0.}
  \code{plot} draws every run's plants left as a percentage of the initial
  total, blue where plants are left at 100 years and red where none are, as
  the window's chart does.
}
\seealso{\code{\link{exact_curve}} for the probabilities these rates estimate.}
\examples{
runs <- simulate(c(100, 50, 30, 20), c(6, 10, 20, 30, 50, 100), runs = 200)
runs
dim(runs$trajectories)
plot(simulate(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), runs = 100))
}
