\name{exact_curve}
\alias{exact_curve}
\title{Exact Extinction Probabilities of a Survey}
\description{
  The probability that no plant of the survey is left at each tenth year,
  computed from the model without sampling: the probabilities that the
  rates of \code{\link{simulate}} estimate.
}
\usage{
exact_curve(abundance, changes)
}
\arguments{
  \item{abundance}{four whole numbers: the meshes with up to 10, up to 100,
    up to 1000 and more than 1000 plants.}
  \item{changes}{six whole numbers: the meshes per kind of recent change, as
    for \code{\link{simulate}}.}
}
\value{
  A numeric vector of eleven percentages, named by year (0, 10, \dots, 100).
}
\examples{
exact_curve(c(100, 50, 30, 20), c(6, 10, 20, 30, 50, 100))
curve <- exact_curve(c(12, 5, 2, 0), c(3, 1, 2, 4, 6, 9))
plot(as.numeric(names(curve)), curve, type = "b", xlab = "years",
     ylab = "probability of extinction (\%)")
}
