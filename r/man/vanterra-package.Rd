\name{vanterra}
\alias{vanterra}
\alias{vanterra-package}
\docType{package}
\title{Extinction Risk of Plant Species from Grid Surveys}
\description{
  Vanterra estimates the risk that a plant species dies out within the next
  hundred years from a survey kept on a grid of meshes: the meshes in each of
  four abundance classes (up to 10, 100, 1000 and more plants) and the meshes
  that showed each of six kinds of change. This package gives, for whole red
  lists held in data frames, what the program \code{vanterra-batch} gives for
  a CSV file, with the same numbers:
  \describe{
    \item{\code{\link{read_red_list}}}{reads a list as the program reads it
      (UTF-8 or CP932, from a file, a \code{.gz} file or a connection).}
    \item{\code{\link{assess}}}{assesses every row: the window's Monte Carlo
      rates, the exact extinction probabilities with their 95 \% band, each
      criterion's category and the listing over all of them
      (\code{red_list_category}), under the IUCN Red List Categories and
      Criteria (version 3.1) and their guidelines.}
    \item{\code{\link{curves}}, \code{\link{exact_curve}}}{the curves as a
      long table, or for counts alone.}
    \item{\code{\link{plot.vanterra_assessment}}}{one taxon's chart (and
      \code{autoplot} where ggplot2 is installed).}
    \item{\code{\link{simulate_runs}}}{the window's runs for one survey.}
  }
  Errors are of class \code{vanterra_error}, warnings \code{vanterra_warning}.
  The package needs a UTF-8 locale to print Japanese names (it says so on
  attaching in another; start R with \code{LANG=C.UTF-8}); it matches names in
  any. \code{vignette("vanterra")} works through an example.
}
\keyword{package}
