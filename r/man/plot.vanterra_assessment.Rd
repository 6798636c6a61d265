\name{plot.vanterra_assessment}
\alias{plot.vanterra_assessment}
\alias{autoplot.vanterra_assessment}
\alias{print.vanterra_assessment}
\alias{summary.vanterra_assessment}
\alias{print.summary_vanterra_assessment}
\alias{as.data.frame.vanterra_assessment}
\title{Show an Assessment}
\description{
  \code{plot} draws one taxon's exact extinction curve with its 95 \% band,
  the Monte Carlo rates as points and the criterion E thresholds at their
  horizons, as \code{vanterra-batch --curves} does, under a line with the
  listing and criterion E's category; \code{autoplot} draws the same in
  ggplot2 where it is installed; \code{print} shows the listing first
  (\code{red_list_category}, the criteria met, the range), then criterion
  E's category (as \code{criterion_E}) and the exact 100-year probability
  (a subset of the columns prints as the data frame it is);
  \code{summary} counts the listed categories, then criterion E's and its
  ranges; \code{as.data.frame} gives the plain data frame with every column.
}
\usage{
\method{plot}{vanterra_assessment}(x, taxon = 1, main = NULL, xlab = "years",
     ylab = "probability of extinction (\%)", xlim = NULL, ...)
autoplot.vanterra_assessment(object, taxon = 1, ...)
\method{print}{vanterra_assessment}(x, ...)
\method{summary}{vanterra_assessment}(object, ...)
\method{print}{summary_vanterra_assessment}(x, ...)
\method{as.data.frame}{vanterra_assessment}(x, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{assess}} (or its summary).}
  \item{taxon}{the row to plot: its number, or the taxon's name (matched in
    any locale); a row that is not there is an error naming the rows there
    are, a row that failed one giving its line.}
  \item{main, xlab, ylab, xlim}{the title (default: the taxon's name), the
    axis labels and the years shown.}
  \item{...}{for \code{plot}, other graphical parameters passed on to
    \code{\link[graphics]{plot.default}}; for \code{print} of an assessment,
    passed on to \code{print.data.frame}; otherwise unused.}
}
\details{
  Japanese names are drawn by a device that has the fonts:
  \code{\link[grDevices]{png}} or \code{\link[grDevices]{cairo_pdf}}.
  \code{\link[grDevices]{pdf}} draws only the Latin-1 characters of its
  standard fonts; use \code{cairo_pdf()} for a PDF (or \code{pdf(family =
  "Japan1")}).
}
\value{
  \code{plot}, \code{print}: \code{x}, invisibly. \code{autoplot}: a ggplot.
  \code{summary}: a list of class \code{"summary_vanterra_assessment"} with
  the number of taxa and of failed rows, the tables of listed categories, of
  criterion E's categories and of its plausible ranges, and how many taxa
  carry warnings. \code{as.data.frame}: a \code{data.frame}.
}
\examples{
survey <- data.frame(taxon = "Erythronium", a1 = 12, a2 = 5, a3 = 2, a4 = 0,
                     c1 = 3, c2 = 1, c3 = 2, c4 = 4, c5 = 6, c6 = 9,
                     generation_years = 8, unknown = 2)
result <- assess(survey, runs = 1000, draws = 200)
plot(result, "Erythronium")
plot(result, 1, main = "Erythronium, 2026", xlim = c(0, 50))
summary(result)
}
