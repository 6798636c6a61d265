reference <- list(abundance = c(100, 50, 30, 20), changes = c(6, 10, 20, 30, 50, 100))

# Extinct runs and the rates in tenths of a percent as the window showed them
# after a fresh start, recorded from the program: (abundance, changes, runs,
# extinct runs, tenths). 1365 of 2000 shows 68.2, not 68.3: the share is
# stored as a double, just below the half tenth, before it is rounded.
recorded <- list(
  list(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 2000, c(0, 554, 1365, 1764, 1908, 1973, 1989, 1998, 1998, 2000, 2000),
       c(0, 277, 682, 882, 954, 987, 995, 999, 999, 1000, 1000)),
  list(c(9, 3, 6, 8), c(39, 1, 10, 24, 0, 4), 3000, c(0, 0, 43, 1048, 2283, 2826, 2971, 2997, 2999, 3000, 3000),
       c(0, 0, 14, 349, 761, 942, 990, 999, 1000, 1000, 1000)),
  list(c(0, 0, 0, 300), c(0, 0, 0, 0, 1, 0), 1000, c(0, 0, 0, 0, 0, 0, 0, 34, 241, 516, 722),
       c(0, 0, 0, 0, 0, 0, 0, 34, 241, 516, 722))
)

expect_window_runs <- function(abundance, changes, runs, extinct, tenths) {
  result <- simulate_runs(abundance, changes, runs, trajectories = TRUE)
  expect_identical(unname(result$extinct_runs), as.integer(extinct))
  # The trajectories are the runs the window drew: their empty years are its tally.
  expect_identical(as.integer(colSums(result$trajectories == 0L)), as.integer(extinct))
  expect_identical(result$runs, as.integer(runs))
  expect_identical(unname(result$rates), tenths / 10)
  result
}

test_that("the reference survey's runs are the window's", {
  result <- expect_window_runs(reference$abundance, reference$changes, 10000, rep(0, 11), rep(0, 11))
  expect_identical(result$initial_plants, 74570L)
  expect_true(is.integer(result$trajectories))
  expect_identical(dim(result$trajectories), c(10000L, 11L))
  expect_identical(colnames(result$trajectories), as.character(seq(0, 100, 10)))
  expect_true(all(result$trajectories[, "0"] == 74570L))
  # A plant total never grows: no class raises a mesh's count.
  expect_true(all(result$trajectories[, -1] <= result$trajectories[, -11]))
})

test_that("recorded surveys give the window's tallies and rates", {
  for (case in recorded) do.call(expect_window_runs, case)
})

test_that("every survey the project recorded gives the window's figures", {
  text <- readLines(source_file("tests", "SurveyFigures.inc"), encoding = "UTF-8")
  text <- sub("//.*", "", text)
  numbers <- as.numeric(regmatches(text, gregexpr("-?[0-9]+", text)) |> unlist())
  per_survey <- 4 + 6 + 1 + 11 + 11 + 1
  expect_equal(length(numbers) %% per_survey, 0)
  surveys <- split(numbers, rep(seq_len(length(numbers) / per_survey), each = per_survey))
  expect_gt(length(surveys), 20)
  for (s in surveys) {
    # A survey with a negative change count was recorded as the model takes
    # the count; the window reads it as 0 (the test above).
    if (any(s[5:10] < 0)) next
    expect_window_runs(s[1:4], s[5:10], s[11], s[12:22], s[23:33])
  }
})

test_that("the same call gives the same runs: every call is a fresh start", {
  a <- simulate_runs(c(5, 0, 0, 9), c(49, 2, 55, 34, 0, 3), 50, trajectories = TRUE)
  b <- simulate_runs(c(5, 0, 0, 9), c(49, 2, 55, 34, 0, 3), 50, trajectories = TRUE)
  expect_identical(a, b)
  # The first 50 of 100 runs are those 50 runs.
  longer <- simulate_runs(c(5, 0, 0, 9), c(49, 2, 55, 34, 0, 3), 100, trajectories = TRUE)
  expect_identical(longer$trajectories[1:50, ], a$trajectories)
})

test_that("a negative change count is read as 0, as the window reads it", {
  # A negative count with a positive sum once made a negative probability:
  # -5 died out gave every run surviving, -3 stayed a 91 % extinction.
  for (changes in list(c(-5, 1, 3, 4, 6, 10), c(6, 10, 20, 30, 50, -3), c(-1, 0, 0, 0, 0, 0))) {
    read <- pmax(changes, 0)
    negative <- simulate_runs(c(100, 50, 30, 20), changes, 40, trajectories = TRUE)
    expect_identical(negative$changes, as.integer(read))
    expect_identical(negative[c("rates", "trajectories")], simulate_runs(c(100, 50, 30, 20), read, 40, trajectories = TRUE)[c("rates", "trajectories")])
  }
})

test_that("bad surveys are refused with a clear error", {
  expect_error(simulate_runs(c(1, 2, 3), reference$changes, 10), "`abundance` must be 4 numbers")
  expect_error(simulate_runs(c(1, 2, 3, 0.5), reference$changes, 10), "whole numbers")
  expect_error(simulate_runs(c(1, 2, 3, -1), reference$changes, 10), "must not be negative")
  expect_error(simulate_runs(c(0, 0, 0, 0), reference$changes, 10), "no plants")
  expect_error(simulate_runs(reference$abundance, c(1, 2, NA, 4, 5, 6), 10), "whole numbers")
  expect_error(simulate_runs(reference$abundance, reference$changes, 0), "`runs` must be one whole number")
  # In the program's words, in English whatever the session's language.
  expect_error(simulate_runs(c(2147483647, 1, 0, 0), reference$changes, 1), "too many meshes: 2147483648 in all",
               class = "vanterra_error")
  expect_error(simulate_runs(c(0, 0, 0, 700000), reference$changes, 1), "too many plants: ", class = "vanterra_error")
})

test_that("exact curves are the batch's exact probabilities", {
  curve <- exact_curve(reference$abundance, reference$changes)
  expect_identical(names(curve), as.character(seq(0, 100, 10)))
  expect_identical(signif(curve[["100"]], 6), 3.16459e-05)
  expect_identical(signif(exact_curve(c(0, 0, 0, 1), c(0, 0, 0, 0, 0, 1))[["100"]], 6), 98.9258)
  expect_true(all(diff(curve) >= 0))
  # Read by the program's rules, as assess() reads a row.
  expect_error(exact_curve(reference$abundance, c(-1, 0, 0, 0, 0, 0)), "column c1: negative count: -1",
               class = "vanterra_row_error")
})

test_that("a simulation prints its rates and plots its runs", {
  result <- simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 20, trajectories = TRUE)
  expect_output(print(result), "20 runs from 322 plants in 3 meshes")
  file <- tempfile(fileext = ".png")
  grDevices::png(file)
  plot(result)
  grDevices::dev.off()
  expect_gt(file.size(file), 1000)
  # Without trajectories, which are kept only where asked for, there is nothing to draw.
  expect_error(plot(simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 20)), "trajectories = TRUE",
               class = "vanterra_error")
})

test_that("the runs keep no trajectories unless asked, and a seed starts them elsewhere", {
  plain <- simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 2000)
  expect_null(plain$trajectories)
  kept <- simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 2000, trajectories = TRUE)
  expect_identical(plain[c("rates", "extinct_runs")], kept[c("rates", "extinct_runs")])
  expect_identical(simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 2000, seed = 0), plain)
  other <- simulate_runs(c(2, 0, 1, 0), c(1, 1, 1, 1, 1, 1), 2000, seed = 12345)
  expect_false(identical(other$extinct_runs, plain$extinct_runs))
})
