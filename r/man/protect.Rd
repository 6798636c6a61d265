\name{protect}
\alias{protect}
\title{What Protection Would Change}
\description{
  For every taxon of a red list, what protecting its meshes would change, as
  \code{vanterra-batch} writes it: the listing under the protection the rows
  give (\code{protected_a1} \dots \code{protected_a4}, each mesh kept
  unchanged through a period with probability \code{protection_success}),
  and the fewest meshes more to protect, among the unprotected known ones,
  that lower the best estimate's category by at least one step (CR to EN, EN
  to VU, VU to \code{"-"}).
}
\usage{
protect(taxa, protection_success = 0.5, ...)
}
\arguments{
  \item{taxa}{a data frame as \code{\link{assess}} takes, with the optional
    columns \code{protected_a1} \dots \code{protected_a4} (none protected
    where they are missing).}
  \item{protection_success}{the chance (0 to 1) that a protected mesh keeps
    its plants through a period of ten years.}
  \item{...}{the other arguments of \code{\link{assess}} (\code{runs},
    \code{draws}, \code{attitude}, \code{threads}, \code{seed}); the draws
    give the protected listing's range, paired with the assessment's own.}
}
\value{
  A data frame, one row a row of \code{taxa}: \code{taxon}, \code{line},
  \code{red_list_category} and \code{criteria} (the listing as it is), then
  the columns of \code{\link{assess}} that say what protection would change:
  \code{protection_success}, \code{protected_a1} \dots \code{protected_a4},
  the exact curve under protection (\code{protected_exact_000} \dots
  \code{protected_exact_100}, percent) with its range at 100 years, the
  expected plants, criterion A3's reduction and the listing under it
  (\code{protected_red_list_category}, \code{protected_red_list_range},
  \code{protected_criteria}); then the fewest meshes more of each class
  (\code{protect_a1} \dots \code{protect_a4}, their total
  \code{protect_total}), the category and 100-year probability they give
  (\code{protect_category}, \code{protect_exact_100}) and, where no choice
  lowers the category, \code{NA} for the counts and \code{protect_note}
  saying why; last \code{error}.

  The search is exact: protecting a mesh more never raises a probability of
  extinction nor lowers an expected count, so no choice of more meshes than
  the best found is read; ties go to the lowest P(100 y).
}
\seealso{\code{\link{assess}}, whose table holds the same columns.}
\examples{
taxa <- data.frame(taxon = "Erythronium", a1 = 12, a2 = 5, a3 = 2, a4 = 0,
                   c1 = 3, c2 = 1, c3 = 2, c4 = 4, c5 = 6, c6 = 9,
                   protected_a1 = 4)
protect(taxa, protection_success = 0.8, runs = 100, draws = 50)[
  , c("taxon", "red_list_category", "protected_red_list_category", "protect_total", "protect_category")]
}
