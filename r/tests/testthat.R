library(testthat)
library(vanterra)

test_check("vanterra")
