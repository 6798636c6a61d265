#pragma once
// What a long call of the package does between pieces of its work on R's
// thread: hands the share done to the R function that shows it (a progress
// bar, or NULL for none), at most every tenth of a second, and lets R see an
// interrupt (Ctrl-C), which Rcpp::checkUserInterrupt throws as a C++
// exception, so that the work unwinds and nothing half-made is returned.
//
// REQUIRES: called on R's thread only.

#include <Rcpp.h>

#include <chrono>

class TRProgress {
 public:
  explicit TRProgress(SEXP show) : FShow(show) {}

  // Throws Rcpp::internal::InterruptedException after an interrupt.
  void Check(double done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    Rcpp::checkUserInterrupt();
    if (Rf_isNull(FShow)) return;
    const Rcpp::Function show(FShow);
    show(done);
  }

 private:
  SEXP FShow;
  std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
};
