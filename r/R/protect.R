# What protection would change, taxon by taxon: the columns of an assessment
# that say it (those named protected_ and protect_, as vanterra-batch writes
# them), beside the taxon, its line and its listing.
protect <- function(taxa, protection_success = 0.5, ...) {
  assessment <- assess(taxa, protection_success = protection_success, ...)
  keep <- c("taxon", "line", "red_list_category", "criteria",
            grep("^protect(ed|ion)?_", names(assessment), value = TRUE), "error")
  table <- as.data.frame(assessment)[intersect(keep, names(assessment))]
  attr(table, "vanterra_version") <- attr(assessment, "vanterra_version")
  attr(table, "call") <- match.call()
  mark_own_columns(table, c("line", "error"))
}
