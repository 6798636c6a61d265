\name{assess}
\alias{assess}
\title{Assess a Red List}
\description{
  Assesses every taxon of a red list held in a data frame as
  \code{vanterra-batch} assesses the rows of a CSV file: the Monte Carlo rates
  the Vanterra window shows after a fresh start, the exact extinction
  probabilities with their uncertainty, each criterion's category and the
  listing over all of them. The result has the columns of
  \code{vanterra-batch}'s table, with the same values, the numbers as they
  were computed (the program's text rounds them).
}
\usage{
assess(survey, runs = 10000, draws = 1000, attitude = "best", from = "exact",
       protection_success = 0.5, ..., threads = 1, seed = 0)
}
\arguments{
  \item{survey}{a data frame, one row a taxon, with the columns
    \code{vanterra-batch} reads: \code{taxon}, \code{a1} \dots \code{a4} (the
    meshes with up to 10, 100, 1000 and more plants), \code{c1} \dots
    \code{c6} (the meshes that died out, fell to 1/100 or less, to
    1/100--1/10, to 1/10--1/2, to 1/2--the former number, stayed as they
    were), and optionally \code{runs}, \code{generation_years},
    \code{unknown} (meshes with plants of unknown abundance class) and
    \code{protected_a1} \dots \code{protected_a4}. Names are
    matched as \code{vanterra-batch} matches a header: without regard to case,
    the spaces around them, or a space for an underscore; two columns of one
    name are refused, as in a file. Each column must be numbers or text (a
    factor, logical or date is read as its text), as long as the data frame.
    The \code{line} and \code{error} columns that \code{\link{read_red_list}}
    and \code{assess} give (known by their attribute, not their name) number
    the rows and keep a row the reader failed unassessed while it is as read;
    other columns are not used, with a warning.}
  \item{runs}{Monte Carlo runs for the rows without a \code{runs} value.}
  \item{draws}{Dirichlet draws of the class shares for the 95 \% bounds (0:
    the bounds from the unknown meshes alone), at most 100,000 (as \code{vanterra-batch --draws}): each draw
    keeps about 200 bytes until the bounds are known.}
  \item{attitude}{the assessor's attitude to uncertainty, which decides the
    listed category (\code{red_list_category}) from the plausible range:
    \code{"best"}, the best estimate (DD or NT where the range is wide);
    \code{"precautionary"}, the range's high end; \code{"evidentiary"}, its
    low end.}
  \item{from}{\code{"exact"}: criterion E's category from the exact
    probabilities; \code{"mc"}: from the Monte Carlo rates.}
  \item{protection_success}{the chance (0 to 1) that a protected mesh keeps
    its plants unchanged through a period of ten years, as
    \code{vanterra-batch --protection-success}; otherwise it changes as every
    other mesh does. The rows' \code{protected_a1} \dots \code{protected_a4}
    say how many of their meshes of each class are protected (none where the
    columns are missing). The \code{protected_} and \code{protect_} columns
    say what that protection, and the fewest meshes more to protect, would
    change (see \code{\link{protect}}).}
  \item{...}{no other arguments are taken; a misspelt one is an error.}
  \item{threads}{how many taxa are assessed at once, as
    \code{vanterra-batch -j}; the results do not depend on it.}
  \item{seed}{where the random sources start: 0, the program's (the window's
    fresh start for the runs, the program's stream for the draws), gives
    \code{vanterra-batch}'s figures; another whole number below \eqn{2^{32}}
    starts both elsewhere, for a second look at the sampling noise.}
}
\details{
  Each taxon starts the random sources anew, so a row's figures depend only
  on that row and the seed. A call that takes long shows a progress bar in an
  interactive session and can be interrupted (Ctrl-C or Esc) at any time,
  the draws included; it then returns nothing. The rows are assessed a few
  thousand at a time: only the result grows with the list.

  Errors are conditions of class \code{vanterra_error}; one about a row or
  cell is also a \code{vanterra_row_error} with fields \code{line},
  \code{row} and \code{column}; warnings are \code{vanterra_warning}s (the
  count of failed rows a \code{vanterra_rows_failed} with field \code{rows}).
  Control characters in their messages are shown escaped (\code{\\x1b}).
}
\value{
  A data frame of class \code{"vanterra_assessment"}, one row for each row of
  \code{survey} in its order, with \code{vanterra-batch}'s columns. Counts
  are integers, the other numbers doubles in percent where they are
  probabilities or reductions (as the program writes them; divide by 100 for
  fractions), every category column an ordered factor on one scale,
  \code{"DD" < "-" < "NT" < "VU" < "EN" < "CR"} (DD, no category of threat,
  first, so that \code{x >= "VU"} selects the threatened taxa). A row that
  cannot be assessed keeps its taxon and line, with \code{NA} results and its
  reason in \code{error}, and a warning says how many rows failed. The
  package's version and the call are the attributes \code{vanterra_version}
  and \code{call}.

  The columns, in order:
% The columns: written by tools/r-columns.sh from the table's list of columns.
  \describe{
    \item{\code{taxon}}{character: the taxon's name.}
    \item{\code{initial_plants}}{integer: the plants of the known meshes, which the runs simulate.}
    \item{\code{runs}}{integer: the Monte Carlo runs made.}
    \item{\code{mc_000} \dots \code{mc_100}}{double: the percent of runs with no plant left at each tenth year, as the window shows them (in tenths).}
    \item{\code{mc_100_wilson_low}}{double: the low end of the 95 \% Wilson interval of the 100-year rate, percent.}
    \item{\code{mc_100_wilson_high}}{double: its high end.}
    \item{\code{exact_000} \dots \code{exact_100}}{double: the exact probability of extinction at each tenth year, percent (the best estimate: unknown meshes spread over the classes as the known ones are).}
    \item{\code{category}}{ordered factor: criterion E's category alone (not the listing: see \code{red_list_category}).}
    \item{\code{line}}{integer: the row's line in the file (a data frame's row number plus one, as if under a header).}
    \item{\code{a1}}{integer: the row as read: meshes with up to 10 plants.}
    \item{\code{a2}}{integer: up to 100.}
    \item{\code{a3}}{integer: up to 1000.}
    \item{\code{a4}}{integer: more.}
    \item{\code{c1}}{integer: meshes that died out.}
    \item{\code{c2}}{integer: fell to 1/100 or less.}
    \item{\code{c3}}{integer: to 1/100--1/10.}
    \item{\code{c4}}{integer: to 1/10--1/2.}
    \item{\code{c5}}{integer: to 1/2--the former number.}
    \item{\code{c6}}{integer: stayed.}
    \item{\code{generation_years}}{double: the generation length in years, \code{NA} where none is given.}
    \item{\code{cr_horizon_years}}{double: the CR time limit of criterion E used, in years.}
    \item{\code{en_horizon_years}}{double: the EN time limit used.}
    \item{\code{unknown}}{integer: meshes with plants of unknown abundance class.}
    \item{\code{draws}}{integer: the Dirichlet draws made for the bounds.}
    \item{\code{exact_lo_000} \dots \code{exact_lo_100}}{double: the 2.5 \% quantile of the exact probability over the draws, percent.}
    \item{\code{exact_hi_000} \dots \code{exact_hi_100}}{double: the 97.5 \% quantile.}
    \item{\code{category_low}}{ordered factor: criterion E's category at the low end.}
    \item{\code{category_high}}{ordered factor: at the high end.}
    \item{\code{category_range}}{character: the plausible range under criterion E in IUCN categories, e.g. \code{"EN (VU–CR)"}.}
    \item{\code{decided_by}}{character: the threshold that decided criterion E's category.}
    \item{\code{warnings}}{character: sampling noise, few meshes with an observed change, few meshes (VU D2), joined by "; ".}
    \item{\code{a3_reduction}}{double: criterion A3's projected reduction over \code{a3_years}, percent.}
    \item{\code{a3_years}}{double: the years over which A3 is read.}
    \item{\code{a3_lo}}{double: the reduction's 2.5 \% quantile over the draws.}
    \item{\code{a3_hi}}{double: its 97.5 \% quantile.}
    \item{\code{category_a3}}{ordered factor: criterion A3's category.}
    \item{\code{population}}{double: the number of mature plants (N0), best estimate.}
    \item{\code{population_low}}{double: its low end by the class bounds.}
    \item{\code{population_high}}{double: its high end; \code{Inf} where it has no upper bound.}
    \item{\code{category_c}}{ordered factor: criterion C's category.}
    \item{\code{category_d}}{ordered factor: criterion D's category.}
    \item{\code{median_extinction_years}}{double: the first whole year at which the exact probability of extinction, read linearly between tenth years, reaches 50 \%; \code{Inf} where it does not within 1000 years (the program writes ">1000").}
    \item{\code{red_list_category}}{ordered factor: the listed category over all criteria: the listing.}
    \item{\code{red_list_range}}{character: the listing's plausible range.}
    \item{\code{criteria}}{character: the criteria met, as the list writes them ("EN A3b; C1").}
    \item{\code{attitude}}{character: the attitude that chose the listed category from the range.}
    \item{\code{program_category}}{character: the category the program lists, beside an assessor's \code{override_category}.}
    \item{\code{listed_by}}{character: \code{"assessor"} where an override stands as \code{red_list_category}, else \code{"program"}.}
    \item{\code{change}}{character: up, down or same since the row's \code{previous_category}.}
    \item{\code{missing_information}}{character: the supporting information the row does not hold, joined by "; ".}
    \item{\code{protection_success}}{double: the chance that a protected mesh keeps its plants through a period (\code{protection_success}).}
    \item{\code{protected_a1}}{integer: the row's meshes with up to 10 plants in protected areas.}
    \item{\code{protected_a2}}{integer: up to 100.}
    \item{\code{protected_a3}}{integer: up to 1000.}
    \item{\code{protected_a4}}{integer: more.}
    \item{\code{protected_exact_000} \dots \code{protected_exact_100}}{double: the exact probability of extinction under that protection at each tenth year, percent.}
    \item{\code{protected_exact_lo_100}}{double: its 2.5 \% quantile at 100 years over the same draws as the assessment's own.}
    \item{\code{protected_exact_hi_100}}{double: its 97.5 \% quantile.}
    \item{\code{protected_expected_plants}}{double: the expected plants at 100 years under protection.}
    \item{\code{protected_a3_reduction}}{double: criterion A3's reduction under protection, percent.}
    \item{\code{protected_red_list_category}}{ordered factor: the listing under protection (C2a and D as they are).}
    \item{\code{protected_red_list_range}}{character: its plausible range.}
    \item{\code{protected_criteria}}{character: the criteria it meets.}
    \item{\code{protect_a1}}{integer: the fewest meshes more to protect that lower the best estimate's category a step: of up to 10 plants.}
    \item{\code{protect_a2}}{integer: of up to 100.}
    \item{\code{protect_a3}}{integer: of up to 1000.}
    \item{\code{protect_a4}}{integer: of more.}
    \item{\code{protect_total}}{integer: their total; \code{NA} where none will do.}
    \item{\code{protect_category}}{character: the category they give.}
    \item{\code{protect_exact_100}}{double: the 100-year probability they give, percent.}
    \item{\code{protect_note}}{character: why no choice lowers it, where none does.}
    \item{\code{red_list_best}}{ordered factor: the category at the best estimate.}
    \item{\code{decline_observed}}{character: \code{"yes"} where a mesh is entered in \code{c1} \dots \code{c5}; where \code{"no"}, A3, C and E are not listed on.}
    \item{\code{nearly_met}}{character: for NT, the criteria whose range reaches VU.}
    \item{\code{error}}{character: why the row could not be assessed; \code{NA} where it was.}
  }
% End of the columns.
}
\seealso{\code{\link{read_red_list}}, \code{\link{plot.vanterra_assessment}},
  \code{\link{curves}}, \code{\link{exact_curve}}, \code{\link{vanterra}}}
\examples{
survey <- data.frame(taxon = c("Reference survey", "Lilium sp. A"),
                     a1 = c(100, 0), a2 = c(50, 0), a3 = c(30, 0), a4 = c(20, 1),
                     c1 = c(6, 0), c2 = c(10, 0), c3 = c(20, 0), c4 = c(30, 0),
                     c5 = c(50, 0), c6 = c(100, 1), generation_years = c(NA, 5))
result <- assess(survey, runs = 1000, draws = 100)
result
summary(result)
table(result$red_list_category)
result[, c("taxon", "red_list_category", "criteria", "exact_100")]
}
