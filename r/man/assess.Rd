\name{assess}
\alias{assess}
\title{Assess a Red List}
\description{
  Assesses every taxon of a red list held in a data frame as
  \code{vanterra-batch} assesses the rows of a CSV file: the Monte Carlo rates
  the Vanterra window shows after a fresh start, the exact extinction
  probabilities with their uncertainty, and the red-list category under
  criterion E. The result has the columns of \code{vanterra-batch}'s table,
  with the same values.
}
\usage{
assess(survey, runs = 10000, draws = 1000, attitude = "best", from = "exact",
       ..., threads = 1)
}
\arguments{
  \item{survey}{a data frame, one row a taxon, with the columns
    \code{vanterra-batch} reads: \code{taxon}, \code{a1} \dots \code{a4} (the
    meshes with up to 10, 100, 1000 and more plants), \code{c1} \dots
    \code{c6} (the meshes that died out, fell to 1/100 or less, to
    1/100--1/10, to 1/10--1/2, to 1/2--the former number, stayed as they
    were), and optionally \code{runs}, \code{generation_years} and
    \code{unknown} (meshes with plants of unknown abundance class). Names are
    matched as \code{vanterra-batch} matches a header: without regard to case,
    the spaces around them, or a space for an underscore. A column
    \code{line} (as \code{\link{read_red_list}} gives) numbers the rows in the
    table; an \code{error} column's reasons keep those rows unassessed. Other
    columns are the assessor's: each comes back as text after the table's
    columns, as \code{vanterra-batch} writes them.}
  \item{runs}{Monte Carlo runs for the rows without a \code{runs} value.}
  \item{draws}{Dirichlet draws of the class shares for the 95 \% bounds (0:
    the bounds from the unknown meshes alone).}
  \item{attitude}{the assessor's attitude to uncertainty, which decides the
    listed category (\code{red_list_category}) from the plausible range:
    \code{"best"}, the best estimate (DD or NT where the range is wide);
    \code{"precautionary"}, the range's high end; \code{"evidentiary"}, its
    low end.}
  \item{from}{\code{"exact"}: the category from the exact probabilities;
    \code{"mc"}: from the Monte Carlo rates.}
  \item{...}{no other arguments are taken; a misspelt one is an error.}
  \item{threads}{how many taxa are assessed at once, as
    \code{vanterra-batch -j}; the results do not depend on it.}
}
\details{
  Each taxon starts the random source from its start state, so a row's
  figures depend only on that row. A call that takes long shows a progress
  bar in an interactive session and can be interrupted (Ctrl-C or Esc); it
  then returns nothing.
}
\value{
  A data frame of class \code{"vanterra_assessment"}, one row for each row of
  \code{survey} in its order, with \code{vanterra-batch}'s columns (see its
  \code{--help}): the numbers as numbers, the categories of criterion E and of the
  other criteria (\code{category}, \code{category_low},
  \code{category_high}, \code{category_a3}, \dots) as ordered factors with
  \code{CR > EN > VU > NT > "-"}; the ranges, the listed category (which may
  be DD, no rank), the criteria met, what decided the category and the
  warnings as text; and a column \code{error}, \code{NA} where the row was
  assessed. A row that cannot be assessed keeps its taxon and line, with
  \code{NA} results and its reason in \code{error}, and a warning says how
  many rows failed.

  \code{write.csv(as.data.frame(x)[is.na(x$error), names(x) != "error"],
  row.names = FALSE)} gives \code{vanterra-batch}'s table, value for value.
}
\seealso{\code{\link{read_red_list}}, \code{\link{plot.vanterra_assessment}}}
\examples{
survey <- data.frame(taxon = c("Reference survey", "Lilium sp. A"),
                     a1 = c(100, 0), a2 = c(50, 0), a3 = c(30, 0), a4 = c(20, 1),
                     c1 = c(6, 0), c2 = c(10, 0), c3 = c(20, 0), c4 = c(30, 0),
                     c5 = c(50, 0), c6 = c(100, 1), generation_years = c(NA, 5))
result <- assess(survey, runs = 1000, draws = 100)
result
summary(result)
result[, c("taxon", "exact_100", "category", "category_range")]
}
