as.data.frame.vanterra_assessment <- function(x, ...) {
  class(x) <- "data.frame"
  x
}

# The columns a reader looks at first; the others are in as.data.frame(x).
shown_columns <- c("taxon", "red_list_category", "red_list_best", "red_list_range", "criteria", "exact_100", "mc_100",
                   "error")

print.vanterra_assessment <- function(x, ...) {
  columns <- intersect(shown_columns, names(x))
  n <- nrow(x)
  cat(sprintf("Red-list assessment of %d %s (%d columns; as.data.frame() gives them all)\n", n,
              if (n == 1) "taxon" else "taxa", ncol(x)))
  if (n > 0) print(as.data.frame(x)[columns], right = FALSE, row.names = FALSE, ...)
  invisible(x)
}

summary.vanterra_assessment <- function(object, ...) {
  failed <- !is.na(object$error)
  structure(list(taxa = nrow(object), failed = sum(failed),
                 listed = table(object$red_list_category[!failed], dnn = NULL),
                 categories = table(object$category[!failed], dnn = NULL),
                 ranges = table(object$red_list_range[!failed], dnn = NULL),
                 warned = sum(nzchar(object$warnings[!failed]), na.rm = TRUE)),
            class = "summary_vanterra_assessment")
}

print.summary_vanterra_assessment <- function(x, ...) {
  cat(sprintf("%d taxa assessed, %d %s failed\n", x$taxa - x$failed, x$failed, if (x$failed == 1) "row" else "rows"))
  cat("Listed category (red_list_category):\n")
  print(rev(x$listed))
  cat("Criterion E's category:\n")
  print(rev(x$categories))
  if (length(x$ranges)) {
    cat("Plausible range:\n")
    print(x$ranges)
  }
  if (x$warned > 0) cat(sprintf("%d with warnings (see the warnings column)\n", x$warned))
  invisible(x)
}

# The curve of one prefix (exact, exact_lo, exact_hi, mc) over the tenth years.
curve_of <- function(row, prefix) {
  names <- grep(sprintf("^%s_[0-9]{3}$", prefix), names(row), value = TRUE)
  list(years = as.numeric(sub(".*_", "", names)), percent = as.numeric(unlist(row[names])))
}

plot.vanterra_assessment <- function(x, taxon = 1, ...) {
  row <- if (is.character(taxon)) x[!is.na(x$taxon) & x$taxon == taxon, , drop = FALSE] else x[taxon, , drop = FALSE]
  if (nrow(row) != 1) stop("`taxon` must name or number one row of the assessment", call. = FALSE)
  if (!is.na(row$error)) stop(sprintf("%s could not be assessed: %s", row$taxon, row$error), call. = FALSE)
  exact <- curve_of(row, "exact")
  low <- curve_of(row, "exact_lo")
  high <- curve_of(row, "exact_hi")
  mc <- curve_of(row, "mc")
  generation <- if ("generation_years" %in% names(row)) row$generation_years else NA_real_
  marks <- .Call(vanterra_criterion_marks, as.numeric(generation))

  plot(exact$years, exact$percent, type = "n", ylim = c(0, 100), xlim = range(exact$years), xaxs = "i", yaxs = "i",
       xlab = "years", ylab = "probability of extinction (%)", main = row$taxon, las = 1, xaxt = "n", ...)
  axis(1, at = exact$years)
  if ("category" %in% names(row)) {
    mtext(sprintf("category %s, range %s", row$category, row$category_range), side = 3, line = 0.3)
  }
  abline(h = seq(10, 90, 10), v = exact$years, col = "grey90")
  band <- adjustcolor("royalblue", alpha.f = 0.3)
  polygon(c(low$years, rev(high$years)), c(low$percent, rev(high$percent)), col = band, border = NA)
  lines(exact$years, exact$percent, col = "navy", lwd = 2)
  points(mc$years, mc$percent, pch = 15, col = "firebrick", xpd = NA)
  green <- "darkgreen"
  for (i in seq_len(nrow(marks))) {
    at <- marks$years[i]
    segments(max(0, at - 10), marks$percent[i], at, marks$percent[i], col = green, lwd = 2)
    segments(at, marks$percent[i] - 2, at, marks$percent[i] + 2, col = green)
    label <- sprintf("%s %g %% / %g y", marks$category[i], marks$percent[i], at)
    # Left of its year where it fits there, else from the axis on.
    left <- strwidth(paste0(label, "  "), cex = 0.8) < at
    text(if (left) at else 0, marks$percent[i] + 4, label, col = green, pos = if (left) 2 else 4,
         offset = if (left) 0.5 else 0, cex = 0.8)
  }
  legend("topleft", c("95 % band", "exact", "Monte Carlo", "criterion E"), fill = c(band, NA, NA, NA),
         border = NA, lty = c(NA, 1, NA, 1), lwd = c(NA, 2, NA, 2), pch = c(NA, NA, 15, NA),
         col = c(NA, "navy", "firebrick", green), bg = "white", inset = 0.02, cex = 0.8)
  invisible(x)
}
