# A text progress bar for long calls in an interactive session, or NULL.
# The native code calls the function it returns with the share done.
progress_bar <- function() {
  if (!interactive()) return(NULL)
  bar <- txtProgressBar(min = 0, max = 1, style = 3)
  show <- function(done) setTxtProgressBar(bar, done)
  attr(show, "bar") <- bar
  show
}

close_progress <- function(show) {
  if (!is.null(show)) close(attr(show, "bar"))
}
