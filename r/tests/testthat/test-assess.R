survey <- data.frame(
  taxon = c("Reference survey", "Lilium sp. \"A\"", "Erythronium"),
  a1 = c(100, 0, 12), a2 = c(50, 0, 5), a3 = c(30, 0, 2), a4 = c(20, 1, 0),
  c1 = c(6, 0, 3), c2 = c(10, 0, 1), c3 = c(20, 0, 2), c4 = c(30, 0, 4), c5 = c(50, 0, 6), c6 = c(100, 1, 9),
  generation_years = c(NA, 5, 8), unknown = c(0, 0, 2)
)

# assess()'s numbers are the values the program's text rounds: to tenths at
# the coarsest (plants, the window's rates), to 6 significant digits
# elsewhere; infinite where the text says there is no bound.
expect_values_round_to <- function(result, text) {
  kinds <- vanterra:::column_table()
  for (name in kinds$name[kinds$kind == "number"]) {
    value <- result[[name]]
    written <- suppressWarnings(as.numeric(text[[name]]))
    finite <- is.finite(value)
    expect_true(all(abs(value[finite] - written[finite]) <= 0.05 + 5e-6 * abs(value[finite])), label = name)
    expect_true(all(is.na(written[is.infinite(value)])), label = name)
  }
}

test_that("assess() gives vanterra-batch's table for every red list of the project", {
  files <- c(Sys.glob(file.path(source_file("tests", "red-lists"), "*.csv")),
             Sys.glob(file.path(source_file("tests", "fuzz", "seeds"), "*.csv")))
  expect_gt(length(files), 4)
  compared <- 0
  for (file in files) {
    batch <- batch_table(file, "--runs", "2000", "--draws", "200")
    if (batch$status == 2) {
      # A file that is no red list is refused with the program's words.
      reason <- sub("^vanterra-batch: ", "", batch$messages[length(batch$messages) - 1])
      expect_error(suppressWarnings(read_red_list(file)), reason, fixed = TRUE)
      next
    }
    list <- suppressMessages(suppressWarnings(read_red_list(file)))
    result <- suppressWarnings(vanterra:::assess_text(list, runs = 2000, draws = 200))
    expect_same_values(result, batch$table, basename(file))
    # The rows it left out are the rows that failed here, for the same reasons.
    failed <- !is.na(result$error)
    said <- batch$messages[startsWith(batch$messages, paste0(file, ":"))]
    said <- said[!grepl(": warning: ", said, fixed = TRUE)]
    expect_identical(sprintf("%s:%d: %s", file, as.integer(result$line[failed]), result$error[failed]), said,
                     label = basename(file))
    compared <- compared + 1
  }
  expect_gt(compared, 2)
})

test_that("a data frame is read as vanterra-batch reads a file's rows", {
  file <- tempfile(fileext = ".csv")
  utils::write.csv(survey, file, row.names = FALSE, na = "", fileEncoding = "UTF-8")
  batch <- batch_table(file, "--runs", "500", "--draws", "50")
  renamed <- survey
  names(renamed)[names(renamed) == "generation_years"] <- " Generation years "
  names(renamed)[names(renamed) == "a1"] <- "A1"
  text <- vanterra:::assess_text(renamed, runs = 500, draws = 50)
  expect_same_values(text, batch$table, "data frame")
  expect_values_round_to(assess(renamed, runs = 500, draws = 50), text)
})

test_that("the columns are typed: numbers, ordered categories, text", {
  result <- assess(survey, runs = 300, draws = 50)
  expect_s3_class(result, "vanterra_assessment")
  expect_identical(nrow(result), 3L)
  expect_true(is.numeric(result$exact_100))
  expect_true(is.numeric(result$mc_100))
  expect_true(is.numeric(result$initial_plants))
  expect_identical(result$initial_plants[1], 74570L)
  expect_true(is.ordered(result$category))
  # Off the scale of threat first, then the scale from "-" up: an assessor's override keeps its code.
  expect_identical(levels(result$category), c("DD", "NE", "NA", "-", "LC", "NT", "VU", "EN", "CR", "RE", "EW", "EX"))
  # Every category column, the listing's among them, on the one scale.
  kinds <- vanterra:::column_table()
  for (name in kinds$name[kinds$kind == "category"]) expect_identical(levels(result[[name]]), levels(result$category))
  expect_true(is.ordered(result$red_list_category))
  expect_identical(result$median_extinction_years[1], 208)
  # Beyond the longest walk (the program's ">1000") is infinite.
  calm <- assess(transform(survey[1, ], c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 1000), runs = 10, draws = 0)
  expect_identical(calm$median_extinction_years, Inf)
  expect_identical(result$population_high[1], Inf)
  expect_true(all(result$category_high >= result$category_low))
  expect_true(is.character(result$category_range))
  expect_true(is.character(result$decided_by))
  expect_true(all(is.na(result$error)))
  expect_identical(result$line, 2:4)
  # The value as computed, not the six digits of the program's text.
  expect_identical(result$exact_100[1], exact_curve(c(100, 50, 30, 20), c(6, 10, 20, 30, 50, 100))[["100"]])
  expect_false(result$exact_100[1] == 3.16459e-05)
})

test_that("rows that cannot be assessed are kept with their reason, and a warning counts them", {
  bad <- survey
  bad$a3[2] <- -1
  bad$c1[3] <- 0.5
  expect_warning(result <- assess(bad, runs = 200, draws = 20), "2 of 3 rows could not be assessed")
  expect_identical(result$taxon, survey$taxon)
  expect_identical(is.na(result$error), c(TRUE, FALSE, FALSE))
  expect_match(result$error[2], "^column a3: ")
  expect_match(result$error[3], "^column c1: ")
  expect_true(all(is.na(result$exact_100[2:3])))
  expect_true(all(is.na(result$category[2:3])))
  expect_false(is.na(result$exact_100[1]))
})

test_that("bad arguments and missing columns are refused clearly", {
  expect_error(assess(as.matrix(survey)), "must be a data frame")
  expect_error(assess(survey, runs = 0), "`runs` must be one whole number")
  expect_error(assess(survey, draws = -1), "`draws`")
  expect_error(assess(survey, from = "window"), "`from` must be \"exact\" or \"mc\"")
  expect_error(assess(survey, attitude = "optimistic"), "`attitude` must be")
  expect_error(assess(survey, thread = 2), "unknown argument: thread")
  expect_error(assess(survey[names(survey) != "c4"]), "c4")
  kept <- assess(cbind(survey, family = "Liliaceae"), runs = 100, draws = 10)
  expect_identical(tail(names(kept), 2), c("family", "error"))
  expect_identical(kept$family, rep("Liliaceae", nrow(survey)))
})

test_that("threads change nothing but the time", {
  one <- assess(survey, runs = 500, draws = 100, threads = 1)
  two <- assess(survey, runs = 500, draws = 100, threads = 2)
  attr(two, "call") <- attr(one, "call")
  expect_identical(one, two)
})

test_that("categories from the Monte Carlo rates follow them", {
  exact <- assess(survey, runs = 1000, draws = 0)
  mc <- assess(survey, runs = 1000, draws = 0, from = "mc")
  expect_identical(exact$mc_100, mc$mc_100)
  # The reference survey: no run died out, while the exact probability is above 0.
  expect_gt(exact$exact_100[1], 0)
  expect_identical(exact$mc_100[1], 0)
  expect_identical(exact$decided_by[1], "P(100 y) < 0.001 % < 0.1 %")
  expect_identical(mc$decided_by[1], "P(100 y) < 0.001 % < 0.1 %")
})

test_that("a stopped assessment unwinds and leaves nothing", {
  big <- survey[rep(1, 40), ]
  big$taxon <- paste("Taxon", seq_len(40))
  input <- vanterra:::survey_input(big)
  calls <- 0
  stopper <- function(done) {
    calls <<- calls + 1
    stop("stopped at ", done)
  }
  expect_error(.Call(vanterra:::vanterra_assess, input$names, input$cells, input$lines, input$earlier, 20000L, 1000L,
                     FALSE, "best", 0.5, 2L, stopper, 0, FALSE), "stopped at")
  expect_identical(calls, 1)
})

test_that("an interrupt stops assess() within moments", {
  skip_on_os("windows")
  big <- survey[rep(1, 2000), ]
  big$taxon <- paste("Taxon", seq_len(2000))
  job <- parallel::mcparallel(tryCatch({
    assess(big, runs = 20000, threads = 2)
    "finished"
  }, interrupt = function(e) "interrupted"))
  Sys.sleep(1)
  tools::pskill(job$pid, tools::SIGINT)
  # The whole takes minutes (2000 taxa of 20,000 runs on two workers): only
  # the interrupt ends it within the 60 s waited, which allow for a loaded
  # machine (tools/r-interrupt.sh times the stop at a terminal).
  outcome <- parallel::mccollect(job, wait = FALSE, timeout = 60)
  if (is.null(outcome)) tools::pskill(job$pid, tools::SIGKILL)
  expect_identical(outcome[[1]], "interrupted")
})

test_that("read_red_list reads as vanterra-batch reads", {
  file <- tempfile(fileext = ".csv")
  writeLines(c("Taxon , A1,a2,a3,a4,c1,c2,c3,c4,c5,c6,Runs,Generation years,notes",
               "\"Lilium sp. \"\"A\"\"\",0,0,0,1,0,0,0,0,0,1,,5,x",
               "Broken,1,2,x,0,0,0,0,0,0,1,,,",
               "\"Lilium sp. \"\"A\"\"\",1,0,0,1,0,0,0,0,0,1,300,,"), file)
  warnings <- character(0)
  list <- withCallingHandlers(read_red_list(file), warning = function(w) {
    warnings <<- c(warnings, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  expect_match(warnings, ":1: warning: column \"notes\" is not read; kept as the assessor's", all = FALSE)
  expect_match(warnings, ":4: warning: taxon \"Lilium sp. \"A\"\" is also on line 2", all = FALSE)
  expect_match(warnings, "1 of 3 rows", all = FALSE)
  expect_identical(list$taxon, c("Lilium sp. \"A\"", NA, "Lilium sp. \"A\""))
  expect_identical(list$line, 2:4)
  expect_identical(list$runs, c(NA, NA, 300L))
  expect_identical(list$generation_years, c(5, NA, NA))
  expect_match(list$error[2], "^column a3: ")
  result <- suppressWarnings(assess(list, runs = 200, draws = 10))
  expect_identical(result$runs, c(200L, NA, 300L))
  expect_identical(result$notes, c("x", NA, ""))
  expect_identical(result$error, list$error)
  expect_error(read_red_list(tempdir()), "is a folder")
  expect_error(read_red_list(file.path(tempdir(), "no such file.csv")), "cannot read")
})

test_that("a CP932 file is found from its bytes", {
  file <- tempfile(fileext = ".csv")
  text <- iconv(c("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6", "\u30ab\u30bf\u30af\u30ea,10,2,0,0,3,2,2,1,1,1"),
                from = "UTF-8", to = "CP932")
  writeBin(charToRaw(paste0(paste(text, collapse = "\r\n"), "\r\n")), file)
  expect_message(list <- read_red_list(file), "read as CP932 \\(Shift_JIS\\) text")
  expect_identical(list$taxon, "\u30ab\u30bf\u30af\u30ea")
  expect_identical(Encoding(list$taxon), "UTF-8")
  expect_identical(suppressMessages(read_red_list(file, encoding = "cp932"))$taxon, list$taxon)
})

test_that("an assessment prints, sums up and plots", {
  result <- assess(survey, runs = 300, draws = 50)
  expect_output(print(result), "Red-list assessment of 3 taxa")
  expect_output(print(summary(result)), "3 taxa assessed, 0 rows failed")
  expect_identical(class(as.data.frame(result)), "data.frame")
  file <- tempfile(fileext = ".png")
  grDevices::png(file, width = 800, height = 600)
  plot(result, "Erythronium")
  grDevices::dev.off()
  expect_gt(file.size(file), 5000)
  expect_error(plot(result, "Nothing"), "`taxon` names none of the assessment's 3 rows: \"Reference survey\"",
               class = "vanterra_error")
})

test_that("sensitivity() gives vanterra-batch's sensitivity table", {
  file <- tempfile(fileext = ".csv")
  utils::write.csv(survey, file, row.names = FALSE, na = "", fileEncoding = "UTF-8")
  out <- tempfile(fileext = ".csv")
  batch_table(file, "--runs", "10", "--draws", "0", "--sensitivity", shQuote(out))
  theirs <- csv_cells(out)
  ours <- sensitivity(survey)
  expect_identical(names(ours), names(theirs))
  expect_identical(nrow(ours), nrow(theirs))
  for (name in names(ours)) {
    if (is.double(ours[[name]])) {
      written <- suppressWarnings(as.numeric(theirs[[name]]))
      expect_identical(is.na(ours[[name]]), is.na(written), label = name)
      # The program writes 6 significant digits.
      expect_true(all(abs(ours[[name]] - written) <= 5e-6 * abs(written), na.rm = TRUE), label = name)
    } else if (is.logical(ours[[name]])) {
      expect_identical(ifelse(ours[[name]], "yes", "no"), theirs[[name]], label = name)
    } else {
      expect_identical(ifelse(is.na(ours[[name]]), "", as.character(ours[[name]])), theirs[[name]], label = name)
    }
  }
})
