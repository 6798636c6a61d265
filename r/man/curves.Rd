\name{curves}
\alias{curves}
\title{An Assessment's Curves as One Long Table}
\description{
  The exact extinction curve of every taxon with its 95 \% band and the
  Monte Carlo rates, one row a taxon and tenth year, as plotting and
  modelling packages take them.
}
\usage{
curves(assessment)
}
\arguments{
  \item{assessment}{what \code{\link{assess}} gives.}
}
\value{
  A data frame with columns \code{taxon}, \code{year}, \code{estimate},
  \code{low}, \code{high} and \code{mc}, in percent.
}
\examples{
survey <- data.frame(taxon = "Reference survey", a1 = 100, a2 = 50, a3 = 30,
                     a4 = 20, c1 = 6, c2 = 10, c3 = 20, c4 = 30, c5 = 50, c6 = 100)
head(curves(assess(survey, runs = 500, draws = 50)))
}
