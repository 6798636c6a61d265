# One row of an assessment: by number, or by name compared as UTF-8 in any
# locale; an error naming the rows there are.
assessment_row <- function(x, taxon) {
  n <- nrow(x)
  if (is.character(taxon) && length(taxon) == 1) {
    at <- which(same_text(x$taxon, taxon))
    if (length(at) != 1) {
      vanterra_error(sprintf("`taxon` names %s of the assessment's %d rows: %s", if (length(at)) "more than one"
                             else "none", n, paste0(paste0("\"", utils::head(x$taxon, 5), "\"", collapse = ", "),
                                                           if (n > 5) ", ..." else "")))
    }
  } else if (is.numeric(taxon) && length(taxon) == 1 && !is.na(taxon) && taxon == trunc(taxon)) {
    at <- taxon
    if (at < 1 || at > n) {
      vanterra_error(sprintf("`taxon` is row %g, but the assessment has %s", taxon,
                             if (n == 0) "no rows" else if (n == 1) "one row, 1" else sprintf("rows 1 to %d", n)))
    }
  } else {
    vanterra_error("`taxon` must be one row number or one taxon's name")
  }
  row <- x[at, , drop = FALSE]
  if (!is.na(row$error)) {
    vanterra_row_error(sprintf("%s (line %d) could not be assessed: %s", row$taxon, row$line, row$error),
                       line = row$line, row = at, column = NA_character_)
  }
  row
}

# The curve of one prefix (exact, exact_lo, exact_hi, mc) over the tenth years.
curve_of <- function(row, prefix) {
  years <- curve_years(row, prefix)
  list(years = years, percent = as.numeric(unlist(as.data.frame(row)[sprintf("%s_%03d", prefix, years)])))
}

# What a taxon is listed as, for a chart's subtitle: the listing first, then
# criterion E's category.
listing_text <- function(row) {
  # The criteria met begin with the category they list ("EN C1").
  listed <- if ("criteria" %in% names(row) && nzchar(row$criteria)) {
    paste("listed", row$criteria)
  } else if ("red_list_category" %in% names(row)) {
    paste("listed", row$red_list_category)
  }
  e <- if ("category" %in% names(row)) {
    sprintf("criterion E: %s%s", row$category,
            if ("category_range" %in% names(row)) sprintf(" (range %s)", row$category_range) else "")
  }
  paste(c(listed, e), collapse = "; ")
}

plot.vanterra_assessment <- function(x, taxon = 1, main = NULL, xlab = "years",
                                     ylab = "probability of extinction (%)", xlim = NULL, ...) {
  row <- assessment_row(x, taxon)
  exact <- curve_of(row, "exact")
  low <- curve_of(row, "exact_lo")
  high <- curve_of(row, "exact_hi")
  mc <- curve_of(row, "mc")
  generation <- if ("generation_years" %in% names(row)) row$generation_years else NA_real_
  marks <- .Call(vanterra_criterion_marks, as.numeric(generation))
  if (is.null(main)) main <- row$taxon
  if (is.null(xlim)) xlim <- range(exact$years)

  plot(exact$years, exact$percent, type = "n", ylim = c(0, 100), xlim = xlim, xaxs = "i", yaxs = "i",
       xlab = xlab, ylab = ylab, main = main, las = 1, xaxt = "n", ...)
  axis(1, at = exact$years)
  mtext(listing_text(row), side = 3, line = 0.3)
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

# The same chart in ggplot2, where it is installed (registered on loading).
autoplot.vanterra_assessment <- function(object, taxon = 1, ...) {
  row <- assessment_row(object, taxon)
  long <- curves(row)
  ggplot2::ggplot(long, ggplot2::aes(x = .data$year)) +
    ggplot2::geom_ribbon(ggplot2::aes(ymin = .data$low, ymax = .data$high), fill = "royalblue", alpha = 0.3) +
    ggplot2::geom_line(ggplot2::aes(y = .data$estimate), colour = "navy", linewidth = 1) +
    ggplot2::geom_point(ggplot2::aes(y = .data$mc), colour = "firebrick", shape = 15) +
    ggplot2::scale_x_continuous(breaks = long$year) +
    ggplot2::coord_cartesian(ylim = c(0, 100), expand = FALSE) +
    ggplot2::labs(title = row$taxon, subtitle = listing_text(row), x = "years",
                  y = "probability of extinction (%)")
}
