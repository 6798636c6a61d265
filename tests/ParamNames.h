#pragma once
// Names parameterised test cases after their parameter's `name`, so that a
// failure says which case failed rather than a byte dump.

#include <gtest/gtest.h>

#include <string>

struct TByName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::string(info.param.name);
  }
};
