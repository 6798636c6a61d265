# The project's tree, where the tests run beside it (./test sets
# VANTERRA_SOURCE_DIR): its recorded figures and red lists are then checked
# too. Away from it those tests are skipped.
source_file <- function(...) {
  root <- Sys.getenv("VANTERRA_SOURCE_DIR")
  if (!nzchar(root)) skip("VANTERRA_SOURCE_DIR not set: the project's tree is not at hand")
  path <- file.path(root, ...)
  if (!file.exists(path)) stop("no ", path, " in the project's tree")
  path
}
