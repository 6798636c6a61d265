\name{sensitivity}
\alias{sensitivity}
\title{How Much an Assessment Rests on Single Meshes}
\description{
  For every taxon of a survey data frame, what \code{vanterra-batch
  --sensitivity} writes: for each input count (\code{a1} \dots \code{c6}, and
  the died-out mesh the model adds), the exact 100-year probability and the
  categories (criterion E's and the listed one) with that count one lower and
  one higher, and what decided each; the bounds from \code{draws} Dirichlet
  draws and the listings under \code{attitude}, as \code{\link{assess}} takes
  them (the program's \code{--draws} and \code{--attitude}).
}
\usage{
sensitivity(survey, draws = 1000, attitude = "best")
}
\arguments{
  \item{survey}{a data frame as \code{\link{assess}} takes.}
  \item{draws, attitude}{as \code{\link{assess}} takes them.}
}
\value{
  A data frame in the columns of the program's file: the probabilities as
  computed, in percent (\code{NA} where there is no such variant), the
  categories as ordered factors, \code{category_changes} and
  \code{taxon_changes_with_one_mesh} logical. Rows that cannot be read are
  left out, with a warning naming their lines.
}
\examples{
survey <- data.frame(taxon = "Erythronium", a1 = 12, a2 = 5, a3 = 2, a4 = 0,
                     c1 = 3, c2 = 1, c3 = 2, c4 = 4, c5 = 6, c6 = 9)
sensitivity(survey)[, c("input", "p_100", "p_100_minus_one", "p_100_plus_one", "category_changes")]
}
