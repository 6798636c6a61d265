# What an R user met and what bad input did to R: each case fails on a
# package without its mend.

survey <- data.frame(
  taxon = c("Reference survey", "\u30ab\u30bf\u30af\u30ea"),
  a1 = c(100, 12), a2 = c(50, 5), a3 = c(30, 2), a4 = c(20, 0),
  c1 = c(6, 3), c2 = c(10, 1), c3 = c(20, 2), c4 = c(30, 4), c5 = c(50, 6), c6 = c(100, 9),
  stringsAsFactors = FALSE
)

# A call made in a fresh R process, so that a crash there is seen, not
# suffered: what the call gave, or the class and message of its error.
in_child <- function(code, env = character()) {
  skip_if_not_installed("callr")
  callr::r(function(code) {
    library(vanterra)
    tryCatch(eval(code), error = function(e) c(class(e)[1], conditionMessage(e)))
  }, list(code = code), env = c(callr::rcmd_safe_env(), env))
}

test_that("malformed data frames are refused, not read past their end", {
  cases <- list(
    list(quote({ d <- survey; d$a1 <- data.frame(x = d$a1); assess(d) }), "holds a data frame"),
    list(quote({ d <- survey; d$a1 <- list(1, 2); assess(d) }), "holds a list"),
    list(quote({ d <- survey; d$a1 <- matrix(1, 2, 2); assess(d) }), "holds a matrix"),
    list(quote(assess(structure(list(taxon = "a", a1 = 1, a2 = 0, a3 = 0, a4 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0,
                                     c5 = 0, c6 = 1), class = "data.frame", row.names = 1:100000))),
         "has 1 values for 100000 rows"),
    list(quote(assess(structure(list(taxon = "a", a1 = NULL), class = "data.frame", row.names = 1L))),
         "column \"a1\" (column 2) holds nothing"),
    list(quote({ d <- survey; d$a1 <- as.complex(d$a1); assess(d) }), "holds complex values")
  )
  for (case in cases) {
    outcome <- in_child(substitute({ survey <- s; code }, list(s = survey, code = case[[1]])))
    expect_identical(outcome[1], "vanterra_error", label = deparse(case[[1]])[1])
    expect_match(outcome[2], case[[2]], fixed = TRUE, label = deparse(case[[1]])[1])
  }
})

test_that("text of \"bytes\" is read as its bytes, and a row with no UTF-8 text fails as the program fails it", {
  d <- survey
  d$taxon <- c("\xe3\x82\xab", "\xff\xfe")
  Encoding(d$taxon) <- "bytes"
  result <- suppressWarnings(assess(d, runs = 100, draws = 0))
  expect_identical(result$taxon[1], "\u30ab")
  expect_identical(result$error, c(NA, "the row holds bytes that are no UTF-8 text"))
  # Once a row jumped out of the C++ frames here (9 MB a call left behind):
  # the same call many times over in one process keeps its size.
  outcome <- in_child(substitute({
    grown <- function() as.numeric(sub(".*:\\s+(\\d+) kB", "\\1", grep("^VmRSS", readLines("/proc/self/status"),
                                                                       value = TRUE)))
    for (i in 1:5) suppressWarnings(assess(d, runs = 1, draws = 0))
    before <- grown()
    for (i in 1:100) suppressWarnings(assess(d, runs = 1, draws = 0))
    grown() - before
  }, list(d = d)))
  skip_if(!file.exists("/proc/self/status"))
  # 100 calls that each left 9 MB would grow by 900 MB; 50 MB allows for R's own heap.
  expect_lt(as.numeric(outcome), 50 * 1024)
})

test_that("a duplicate column is refused as the file reader refuses it", {
  # Said of the data frame, not of a file's header.
  expect_error(assess(cbind(survey, a1 = 500)), "the data frame names column \"a1\" twice", class = "vanterra_error")
  renamed <- survey
  names(renamed)[names(renamed) == "c6"] <- "C6"
  expect_error(assess(cbind(renamed, c6 = 1)), "twice", class = "vanterra_error")
})

test_that("the package's own columns are known by their attribute, not their name", {
  file <- tempfile(fileext = ".csv")
  writeLines(c("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6", "A,10,2,x,0,3,2,2,1,1,1", "B,10,2,0,0,3,2,2,1,1,1"), file)
  list <- suppressWarnings(read_red_list(file))
  expect_match(list$error[1], "^column a3: ")
  # Left as read, the row keeps its reason; mended, it is read afresh.
  expect_identical(suppressWarnings(assess(list, runs = 100, draws = 0))$error, list$error)
  list[1, c("taxon", "a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6")] <- list[2, c("taxon", "a1", "a2",
    "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6")]
  mended <- suppressWarnings(assess(list, runs = 100, draws = 0))
  expect_identical(mended$error, c(NA_character_, NA_character_))
  expect_identical(mended$line, 2:3)
  # A user's columns named error and line are the assessor's columns, not the package's.
  mine <- cbind(survey, error = "old", line = c(70, 80))
  result <- assess(mine, runs = 100, draws = 0)
  expect_identical(result$error, c(NA_character_, NA_character_))
  expect_identical(result$line, 2:3)
  expect_true("old" %in% unlist(as.data.frame(result)[setdiff(names(result), c("error", "line"))]))
})

test_that("print, summary and plot show the listing first, criterion E's category as such", {
  local_reproducible_output(width = 200)
  result <- assess(survey, runs = 300, draws = 50)
  expect_identical(as.character(result$red_list_category), c("VU", "EN"))
  expect_identical(as.character(result$category), c("-", "VU"))
  shown <- capture.output(print(result))
  header <- shown[2]
  expect_lt(regexpr("red_list_category", header), regexpr("criterion_E", header))
  expect_false(grepl(" category ", header))
  said <- capture.output(print(summary(result)))
  expect_identical(said[2], "Red list category (all criteria):")
  expect_true("Criterion E's category alone:" %in% said)
  expect_identical(vanterra:::listing_text(result[2, ]), "listed EN C1; criterion E: VU (range VU)")
})

test_that("a subset of the columns prints as the data frame it is", {
  result <- assess(survey, runs = 100, draws = 0)
  shown <- capture.output(print(result[, c("taxon", "red_list_category", "criteria")]))
  expect_match(shown[1], "taxon.*red_list_category.*criteria")
  expect_match(shown[3], "EN C1")
  shown <- capture.output(print(result[, c("a1", "a2")]))
  expect_identical(trimws(shown), c("a1 a2", "1 100 50", "2  12  5"))
})

test_that("plot() of a row that is not there names the rows there are, and passes its labels on", {
  result <- assess(survey, runs = 100, draws = 0)
  expect_error(plot(result, 99), "`taxon` is row 99, but the assessment has rows 1 to 2", class = "vanterra_error")
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_silent(plot(result, 1, main = "A", xlab = "B", ylab = "C", xlim = c(0, 50)))
  failed <- suppressWarnings(assess(transform(survey, c6 = c(100, -1)), runs = 100, draws = 0))
  expect_error(plot(failed, 2), "(line 3) could not be assessed", fixed = TRUE, class = "vanterra_row_error")
})

test_that("the runs do not mask stats::simulate", {
  expect_false(exists("simulate", envir = asNamespace("vanterra"), inherits = FALSE))
  fit <- stats::lm(dist ~ speed, datasets::cars)
  expect_identical(dim(simulate(fit, nsim = 1, seed = 1)), c(50L, 1L))
})

test_that("conditions are the package's own: row errors with their line and column", {
  condition <- tryCatch(exact_curve(c(1, 0, 0, 0), c(0, 0, 0, 0, 0, 0)), error = identity)
  expect_s3_class(condition, "vanterra_row_error")
  expect_s3_class(condition, "vanterra_error")
  expect_identical(condition$column, "c1-c6")
  expect_identical(condition$line, 2L)
  expect_identical(conditionMessage(condition), "column c1-c6: no change observed in any mesh")
  warning <- tryCatch(assess(transform(survey, c6 = c(100, -1)), runs = 10, draws = 0), warning = identity)
  expect_s3_class(warning, "vanterra_warning")
  expect_identical(warning$rows, 2L)
  expect_error(assess(survey, draws = 1e7), "`draws` must be at most 100,000", class = "vanterra_limit_error")
})

test_that("exact_curve() reads its rows as assess() does, for a vector or a whole data frame", {
  result <- assess(survey, runs = 10, draws = 0)
  curves <- exact_curve(survey)
  expect_identical(dim(curves), c(2L, 11L))
  expect_identical(c(curves), c(as.matrix(as.data.frame(result)[sprintf("exact_%03d", seq(0, 100, 10))])))
  expect_identical(attr(curves, "error"), c(NA_character_, NA_character_))
  expect_identical(curves[2, ], exact_curve(c(12, 5, 2, 0), c(3, 1, 2, 4, 6, 9)))
  # No change observed: assess() refuses the row, and so does exact_curve().
  expect_warning(none <- exact_curve(transform(survey, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = c(0, 9))),
                 "1 of 2 rows cannot be read")
  expect_true(all(is.na(none[1, ])))
  expect_identical(attr(none, "error")[1], "column c1-c6: no change observed in any mesh")
})

test_that("curves() gives one long table, and a seed of 0 is the program's", {
  result <- assess(survey, runs = 500, draws = 50)
  long <- curves(result)
  expect_identical(names(long), c("taxon", "year", "estimate", "low", "high", "mc"))
  expect_identical(nrow(long), 22L)
  expect_identical(long$estimate[long$taxon == survey$taxon[2] & long$year == 100], result$exact_100[2])
  expect_identical(long$high[22], result$exact_hi_100[2])
  same <- assess(survey, runs = 500, draws = 50, seed = 0)
  attr(same, "call") <- attr(result, "call")
  expect_identical(same, result)
  other <- assess(survey, runs = 500, draws = 50, seed = 7)
  expect_false(identical(other$mc_050, result$mc_050) && identical(other$exact_lo_100, result$exact_lo_100))
})

test_that("encodings, delimiters, connections and .gz files are read as the program names them", {
  text <- c("taxon\ta1\ta2\ta3\ta4\tc1\tc2\tc3\tc4\tc5\tc6", "\u30ab\u30bf\u30af\u30ea\t10\t2\t0\t0\t3\t2\t2\t1\t1\t1")
  cp932 <- tempfile(fileext = ".csv")
  writeBin(charToRaw(paste0(paste(iconv(text, "UTF-8", "CP932"), collapse = "\r\n"), "\r\n")), cp932)
  for (encoding in c("sjis", "Shift-JIS", "shift_jis", "CP932")) {
    expect_identical(suppressMessages(read_red_list(cp932, encoding = encoding, delimiter = "tab"))$taxon,
                     "\u30ab\u30bf\u30af\u30ea")
  }
  expect_message(read_red_list(cp932, delimiter = "\t"), "read as CP932")
  expect_error(read_red_list(cp932, encoding = "latin1", delimiter = "tab"), "`encoding` takes utf-8 or cp932",
               class = "vanterra_error")
  expect_error(read_red_list(cp932, delimiter = "|"), "`delimiter` takes , ; or tab", class = "vanterra_error")
  gz <- tempfile(fileext = ".csv.gz")
  connection <- gzfile(gz, "w")
  writeLines(text, connection)
  close(connection)
  expect_identical(read_red_list(gz, encoding = "utf8", delimiter = "tab")$a1, 10L)
  expect_identical(read_red_list(gzfile(gz), delimiter = "tab")$a1, 10L)
})

test_that("control characters in names reach no warning raw", {
  file <- tempfile(fileext = ".csv")
  writeLines(c(paste0("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,\033]0;owned\a\033[2J"), "A,10,2,0,0,3,2,2,1,1,1,x"), file)
  warning <- tryCatch(read_red_list(file), warning = identity)
  expect_s3_class(warning, "vanterra_warning")
  expect_match(conditionMessage(warning), "\\x1b]0;owned\\x07\\x1b[2J", fixed = TRUE)
  expect_false(grepl("\033", conditionMessage(warning), fixed = TRUE))
  # Escaped as the program escapes them on a terminal, C1 and the marks that turn text around included.
  expect_identical(vanterra:::escape_controls(c("a\u202eb\u009bc\u001bd", NA)), c("a\\u202eb\\u009bc\\x1bd", NA))
  failed <- suppressWarnings(assess(transform(survey, taxon = c("ok", "evil\u202elmth.exe"), c6 = c(100, -1)),
                                    runs = 10, draws = 0))
  said <- tryCatch(plot(failed, 2), error = conditionMessage)
  expect_match(said, "evil\\u202elmth.exe (line 3)", fixed = TRUE)
})

test_that("a NUL in a file's name fails its row with its line, and names must be UTF-8", {
  file <- tempfile(fileext = ".csv")
  nul <- as.raw(0)
  row <- function(text) charToRaw(paste0(text, "\n"))
  writeBin(c(row("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,notes"), row("ok,1,0,0,0,0,0,0,0,0,1,"),
             charToRaw("bad"), nul, row("name,1,0,0,0,0,0,0,0,0,1,"), charToRaw("bad"), nul, row("name,1,0,0,0,0,0,0,0,0,1,"),
             charToRaw("B,1,0,0,0,0,0,0,0,0,1,a"), nul, row("b")), file)
  said <- character()
  list <- withCallingHandlers(read_red_list(file), warning = function(w) {
    said <<- c(said, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  expect_identical(list$line, 2:5)
  expect_identical(list$error[2:4], c(rep("column taxon: \"bad\\0name\" holds a NUL byte, which R's text cannot", 2),
                                      "column notes: \"a\\0b\" holds a NUL byte, which R's text cannot"))
  # The reader's warning of a repeated name says the NUL as the program does.
  expect_identical(sum(grepl("taxon \"bad\\x00name\" is also on line 3", said, fixed = TRUE)), 1L)
  bad <- survey
  names(bad)[1] <- "\xff"
  Encoding(names(bad)) <- "bytes"
  expect_error(assess(bad), "the name of column 1 holds bytes that are no UTF-8 text", class = "vanterra_error")
})

test_that("in a locale that is not UTF-8 the package says what to set, and names still match", {
  outcome <- in_child(quote({
    result <- assess(data.frame(taxon = "\u30ab\u30bf\u30af\u30ea", a1 = 12, a2 = 5, a3 = 2, a4 = 0, c1 = 3, c2 = 1,
                                c3 = 2, c4 = 4, c5 = 6, c6 = 9), runs = 10, draws = 0)
    typed <- rawToChar(as.raw(c(0xe3, 0x82, 0xab, 0xe3, 0x82, 0xbf, 0xe3, 0x82, 0xaf, 0xe3, 0x83, 0xaa)))
    grDevices::pdf(NULL)
    plot(result, typed)
    c(l10n_info()[["UTF-8"]], vanterra:::locale_advice())
  }), env = c(LANG = "C", LC_ALL = "C"))
  expect_identical(outcome[1], "FALSE")
  expect_match(outcome[2], "LANG=C.UTF-8", fixed = TRUE)
})

test_that("an interrupt stops the Dirichlet draws", {
  skip_on_os("windows")
  job <- parallel::mcparallel(tryCatch({
    assess(survey[1, ], runs = 10, draws = 100000)
    "finished"
  }, interrupt = function(e) "interrupted"))
  Sys.sleep(2)
  tools::pskill(job$pid, tools::SIGINT)
  # The most draws take long: only an interrupt ends them within the 60 s waited.
  outcome <- parallel::mccollect(job, wait = FALSE, timeout = 60)
  if (is.null(outcome)) tools::pskill(job$pid, tools::SIGKILL)
  expect_identical(outcome[[1]], "interrupted")
})

test_that("autoplot() draws the chart in ggplot2 where it is installed", {
  skip_if_not_installed("ggplot2")
  result <- assess(survey, runs = 100, draws = 20)
  expect_identical(ggplot2::autoplot(result, 2)$labels$subtitle, "listed EN C1; criterion E: VU (range VU)")
  # Drawn on pdf(), which has no Japanese glyphs: the row of a Latin name.
  chart <- ggplot2::autoplot(result, 1)
  expect_s3_class(chart, "ggplot")
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_silent(print(chart))
})

test_that("an assessor's override keeps its code in the ordered factor", {
  over <- cbind(survey, override_category = c("EX", "DD"), override_reason = "surveyed since")
  result <- assess(over, runs = 10, draws = 0)
  expect_identical(as.character(result$red_list_category), c("EX", "DD"))
  expect_identical(as.character(result$listed_by), c("assessor", "assessor"))
  expect_true(result$red_list_category[1] > "CR")
  expect_true(result$red_list_category[2] < "-")
})
