.onLoad <- function(libname, pkgname) {
  # autoplot() for an assessment where ggplot2 is there, without depending on it.
  if (requireNamespace("ggplot2", quietly = TRUE)) {
    registerS3method("autoplot", "vanterra_assessment", autoplot.vanterra_assessment,
                     envir = asNamespace("ggplot2"))
  }
}

.onAttach <- function(libname, pkgname) {
  advice <- locale_advice()
  if (!is.null(advice)) packageStartupMessage(advice)
}

# The pronoun of ggplot2's aesthetics in autoplot().
utils::globalVariables(".data")
