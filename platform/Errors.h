#pragma once
// Failures the platform reports as exceptions, with the messages its error box shows.

#include <stdexcept>

// A real division whose divisor is zero: a failure, never an infinity.
class EZeroDivide : public std::domain_error {
 public:
  EZeroDivide() : std::domain_error("0 による浮動小数点数除算") {}
};
