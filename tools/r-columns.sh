#!/usr/bin/env bash
# Writes the list of assess()'s columns into r/man/assess.Rd (between its
# "% The columns" and "% End of the columns" lines) from the table's own list
# of columns, as the installed package gives it: each column's name (a family
# of tenth years, prefix_000 ... prefix_100, as one item), what R holds it as
# (from its kind) and what it means, from the descriptions below. A column
# without a description stops the script, so that a column added to the
# table is described before it is listed; the package's tests check that
# ?assess names every column. Run after installing the package:
#   R_LIBS=build-r/lib tools/r-columns.sh
set -euo pipefail
cd "$(dirname "$0")/.."
Rscript - r/man/assess.Rd <<'EOF'
file <- commandArgs(TRUE)[1]
described <- c(
  taxon = "the taxon's name",
  initial_plants = "the plants of the known meshes, which the runs simulate",
  runs = "the Monte Carlo runs made",
  mc = "the percent of runs with no plant left at each tenth year, as the window shows them (in tenths)",
  mc_100_wilson_low = "the low end of the 95 \\% Wilson interval of the 100-year rate, percent",
  mc_100_wilson_high = "its high end",
  exact = "the exact probability of extinction at each tenth year, percent (the best estimate: unknown meshes spread over the classes as the known ones are)",
  category = "criterion E's category alone (not the listing: see \\code{red_list_category})",
  line = "the row's line in the file (a data frame's row number plus one, as if under a header)",
  a1 = "the row as read: meshes with up to 10 plants", a2 = "up to 100", a3 = "up to 1000", a4 = "more",
  c1 = "meshes that died out", c2 = "fell to 1/100 or less", c3 = "to 1/100--1/10", c4 = "to 1/10--1/2",
  c5 = "to 1/2--the former number", c6 = "stayed",
  generation_years = "the generation length in years, \\code{NA} where none is given",
  cr_horizon_years = "the CR time limit of criterion E used, in years",
  en_horizon_years = "the EN time limit used",
  unknown = "meshes with plants of unknown abundance class",
  draws = "the Dirichlet draws made for the bounds",
  exact_lo = "the 2.5 \\% quantile of the exact probability over the draws, percent",
  exact_hi = "the 97.5 \\% quantile",
  category_low = "criterion E's category at the low end", category_high = "at the high end",
  category_range = "the plausible range under criterion E in IUCN categories, e.g. \\code{\"EN (VU\u2013CR)\"}",
  decided_by = "the threshold that decided criterion E's category",
  warnings = "sampling noise, few meshes with an observed change, few meshes (VU D2), joined by \"; \"",
  a3_reduction = "criterion A3's projected reduction over \\code{a3_years}, percent",
  a3_years = "the years over which A3 is read", a3_lo = "the reduction's 2.5 \\% quantile over the draws",
  a3_hi = "its 97.5 \\% quantile", category_a3 = "criterion A3's category",
  population = "the number of mature plants (N0), best estimate",
  population_low = "its low end by the class bounds", population_high = "its high end; \\code{Inf} where it has no upper bound",
  category_c = "criterion C's category", category_d = "criterion D's category",
  median_extinction_years = "the first whole year at which the exact probability of extinction, read linearly between tenth years, reaches 50 \\%; \\code{Inf} where it does not within 1000 years (the program writes \">1000\")",
  red_list_category = "the listed category over all criteria: the listing",
  red_list_range = "the listing's plausible range",
  criteria = "the criteria met, as the list writes them (\"EN A3b; C1\")",
  attitude = "the attitude that chose the listed category from the range",
  program_category = "the category the program lists, beside an assessor's \\code{override_category}",
  listed_by = "\\code{\"assessor\"} where an override stands as \\code{red_list_category}, else \\code{\"program\"}",
  change = "up, down or same since the row's \\code{previous_category}",
  missing_information = "the supporting information the row does not hold, joined by \"; \"",
  protection_success = "the chance that a protected mesh keeps its plants through a period (\\code{protection_success})",
  protected_a1 = "the row's meshes with up to 10 plants in protected areas", protected_a2 = "up to 100",
  protected_a3 = "up to 1000", protected_a4 = "more",
  protected_exact = "the exact probability of extinction under that protection at each tenth year, percent",
  protected_exact_lo = "its 2.5 \\% quantile at 100 years over the same draws as the assessment's own",
  protected_exact_hi = "its 97.5 \\% quantile",
  protected_expected_plants = "the expected plants at 100 years under protection",
  protected_a3_reduction = "criterion A3's reduction under protection, percent",
  protected_red_list_category = "the listing under protection (C2a and D as they are)",
  protected_red_list_range = "its plausible range", protected_criteria = "the criteria it meets",
  protect_a1 = "the fewest meshes more to protect that lower the best estimate's category a step: of up to 10 plants",
  protect_a2 = "of up to 100", protect_a3 = "of up to 1000", protect_a4 = "of more",
  protect_total = "their total; \\code{NA} where none will do",
  protect_category = "the category they give", protect_exact = "the 100-year probability they give, percent",
  protect_note = "why no choice lowers it, where none does",
  red_list_best = "the category at the best estimate",
  decline_observed = "\\code{\"yes\"} where a mesh is entered in \\code{c1} \\dots \\code{c5}; where \\code{\"no\"}, A3, C and E are not listed on",
  nearly_met = "for NT, the criteria whose range reaches VU"
)
library(vanterra)
table <- vanterra:::column_table()
family <- sub("_[0-9]{3}$", "", table$name)
held <- c(count = "integer", number = "double", category = "ordered factor", text = "character")
items <- character()
for (name in unique(family)) {
  columns <- table$name[family == name]
  if (!name %in% names(described)) stop("no description of the column ", columns[1], " in tools/r-columns.sh")
  label <- if (length(columns) > 1) sprintf("\\code{%s} \\dots \\code{%s}", columns[1], columns[length(columns)])
           else sprintf("\\code{%s}", columns[1])
  items <- c(items, sprintf("    \\item{%s}{%s: %s.}", label, held[table$kind[family == name][1]], described[[name]]))
}
lines <- readLines(file, encoding = "UTF-8")
start <- grep("^% The columns", lines)
end <- grep("^% End of the columns", lines)
if (length(start) != 1 || length(end) != 1) stop(file, " has no one place for the columns")
lines <- c(lines[seq_len(start)], "  \\describe{", items, "    \\item{\\code{error}}{character: why the row could not be assessed; \\code{NA} where it was.}", "  }", lines[end:length(lines)])
writeLines(enc2utf8(lines), file, useBytes = TRUE)
EOF
