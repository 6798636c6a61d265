\name{exact_curve}
\alias{exact_curve}
\title{Exact Extinction Probabilities}
\description{
  The exact probability, in percent, that no plant is left at each tenth
  year: the \code{exact_000} \dots \code{exact_100} of \code{\link{assess}},
  for a survey's counts or for every row of a data frame, read by the same
  rules (a survey with no change observed, a negative count or more plants
  than a count holds is refused, as \code{assess} refuses its row).
}
\usage{
exact_curve(survey, changes = NULL)
}
\arguments{
  \item{survey}{the 4 abundance counts (meshes with up to 10, 100, 1000 and
    more plants), with \code{changes}; or a data frame as \code{assess}
    takes.}
  \item{changes}{the 6 change counts, with an abundance vector.}
}
\value{
  For counts, 11 numbers named by their years (0, 10, \dots, 100); an
  unreadable survey is a \code{vanterra_row_error} naming its column. For a
  data frame, a matrix, a row a taxon (named by it) and a column a year, with
  \code{NA} rows for the rows that cannot be read, the reasons in
  \code{attr(, "error")}, and a warning counting them.
}
\examples{
exact_curve(c(100, 50, 30, 20), c(6, 10, 20, 30, 50, 100))
}
