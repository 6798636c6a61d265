# What protection would change, from R: the program's columns under a given
# protection, and protect()'s fewest-meshes table.

taxa <- data.frame(
  taxon = c("Reference survey", "Erythronium", "Few"),
  a1 = c(100, 12, 3), a2 = c(50, 5, 0), a3 = c(30, 2, 0), a4 = c(20, 0, 0),
  c1 = c(6, 3, 1), c2 = c(10, 1, 0), c3 = c(20, 2, 0), c4 = c(30, 4, 0), c5 = c(50, 6, 0), c6 = c(100, 9, 2),
  protected_a1 = c(10, 4, 0), protected_a2 = c(5, 0, 0),
  stringsAsFactors = FALSE
)

test_that("the defaults are the program's", {
  defaults <- .Call(vanterra:::vanterra_defaults)
  for (f in list(assess, vanterra:::assess_text)) {
    expect_identical(formals(f)$runs, as.numeric(defaults$runs))
    expect_identical(formals(f)$draws, as.numeric(defaults$draws))
    expect_identical(formals(f)$protection_success, defaults$protection_success)
    expect_identical(formals(f)$attitude, defaults$attitude)
  }
  expect_identical(formals(protect)$protection_success, defaults$protection_success)
  expect_identical(formals(sensitivity)$draws, as.numeric(defaults$draws))
})

test_that("assess() under a protection gives vanterra-batch's columns for it", {
  file <- tempfile(fileext = ".csv")
  utils::write.csv(taxa, file, row.names = FALSE, na = "", fileEncoding = "UTF-8")
  batch <- batch_table(file, "--runs", "300", "--draws", "50", "--protection-success", "0.8")
  expect_identical(batch$status, 0L)
  text <- vanterra:::assess_text(taxa, runs = 300, draws = 50, protection_success = 0.8)
  expect_same_values(text, batch$table, "protected")
  expect_identical(unique(text$protection_success), "0.8")
  expect_identical(text$protected_a1, c("10", "4", "0"))
})

test_that("no success is no protection, and protection never raises a probability", {
  none <- assess(taxa, runs = 10, draws = 20, protection_success = 0)
  exact <- as.matrix(as.data.frame(none)[sprintf("exact_%03d", seq(0, 100, 10))])
  under <- as.matrix(as.data.frame(none)[sprintf("protected_exact_%03d", seq(0, 100, 10))])
  expect_identical(unname(under), unname(exact))
  expect_identical(none$protected_red_list_category, none$red_list_category)
  kept <- assess(taxa, runs = 10, draws = 20, protection_success = 0.9)
  expect_true(all(kept$protected_exact_100 <= kept$exact_100))
  expect_true(is.ordered(kept$protected_red_list_category))
  expect_identical(levels(kept$protected_red_list_category), levels(kept$red_list_category))
  for (bad in list(-0.1, 1.5, NA_real_, "0.5", c(0.1, 0.2))) {
    expect_error(assess(taxa, protection_success = bad), "`protection_success` must be one number from 0 to 1",
                 class = "vanterra_error")
  }
})

test_that("protect() gives the fewest meshes to protect, as the assessment holds them", {
  table <- protect(taxa, protection_success = 0.8, runs = 10, draws = 20)
  result <- assess(taxa, runs = 10, draws = 20, protection_success = 0.8)
  expect_identical(names(table)[1:4], c("taxon", "line", "red_list_category", "criteria"))
  expect_true(all(c("protect_a1", "protect_a4", "protect_total", "protect_category", "protect_exact_100",
                    "protect_note", "protected_red_list_category") %in% names(table)))
  expect_false("exact_100" %in% names(table))
  for (name in setdiff(names(table), "error")) expect_identical(table[[name]], result[[name]], label = name)
  expect_identical(attr(table, "call")[[1]], as.name("protect"))
  # A taxon D holds (3 mature plants at most) has no choice that lowers it, and says why.
  expect_true(is.na(table$protect_total[3]))
  expect_match(table$protect_note[3], "^D: ")
  # Where a choice lowers the category, its counts sum to its total.
  chosen <- as.matrix(table[paste0("protect_a", 1:4)])
  found <- !is.na(table$protect_total)
  expect_true(any(found))
  expect_identical(table$protect_total[found], as.integer(rowSums(chosen[found, , drop = FALSE])))
})
