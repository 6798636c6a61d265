#pragma once
// Failures the platform reports as exceptions, and what the error box says of
// a failure.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

// A real division whose divisor is zero: a failure, never an infinity.
class EZeroDivide : public std::domain_error {
 public:
  EZeroDivide() : std::domain_error("0 による浮動小数点数除算") {}
};

// What the error box says of a failure that carries no message.
inline constexpr std::string_view UnknownErrorMessage = "不明なエラーが起きました";

// The error box's text: the failure's message followed by a full stop.
std::string ErrorBoxText(std::string_view message);
// The same for a failure caught as it was thrown: its what(), or
// UnknownErrorMessage for one that is no std::exception.
std::string ErrorBoxText(const std::exception_ptr& failure);
