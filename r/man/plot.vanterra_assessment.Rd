\name{plot.vanterra_assessment}
\alias{plot.vanterra_assessment}
\alias{print.vanterra_assessment}
\alias{summary.vanterra_assessment}
\alias{print.summary_vanterra_assessment}
\alias{as.data.frame.vanterra_assessment}
\title{Show an Assessment}
\description{
  \code{plot} draws one taxon's exact extinction curve with its 95 \% band,
  the Monte Carlo rates as points and the criterion E thresholds at their
  horizons, as \code{vanterra-batch --curves} does; \code{print} shows the
  main columns, \code{summary} counts the categories and ranges, and
  \code{as.data.frame} gives the plain data frame with every column.
}
\usage{
\method{plot}{vanterra_assessment}(x, taxon = 1, ...)
\method{print}{vanterra_assessment}(x, ...)
\method{summary}{vanterra_assessment}(object, ...)
\method{print}{summary_vanterra_assessment}(x, ...)
\method{as.data.frame}{vanterra_assessment}(x, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{assess}} (or its summary).}
  \item{taxon}{the row to plot: its number, or the taxon's name.}
  \item{...}{for \code{plot}, graphical parameters passed on to
    \code{\link[graphics]{plot.default}}; for \code{print} of an assessment,
    passed on to \code{print.data.frame}; otherwise unused.}
}
\value{
  \code{plot}, \code{print}: \code{x}, invisibly. \code{summary}: a list of
  class \code{"summary_vanterra_assessment"} with the number of taxa and of
  failed rows, the table of categories and of plausible ranges, and how many
  taxa carry warnings. \code{as.data.frame}: a \code{data.frame}.
}
\examples{
survey <- data.frame(taxon = "Erythronium", a1 = 12, a2 = 5, a3 = 2, a4 = 0,
                     c1 = 3, c2 = 1, c3 = 2, c4 = 4, c5 = 6, c6 = 9,
                     generation_years = 8, unknown = 2)
result <- assess(survey, runs = 1000, draws = 200)
plot(result, "Erythronium")
summary(result)
head(names(as.data.frame(result)))
}
