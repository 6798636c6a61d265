#include "platform/Errors.h"

std::string ErrorBoxText(std::string_view message) { return std::string(message) + "."; }

std::string ErrorBoxText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return ErrorBoxText(e.what());
  } catch (...) {
    return ErrorBoxText(UnknownErrorMessage);
  }
}
