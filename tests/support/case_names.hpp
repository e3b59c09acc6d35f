#pragma once
// Readable names for the cases of parameterized suites, so a listing shows
// "RealFiles/DoorSysSamples.RoundTrip/renegade_DOOR_SYS", not the case's bytes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaly::testing {

// `text` as a case name: letters and digits kept, every other byte '_'; "Empty" for "".
std::string CaseName(std::string_view text);

// A name generator that names each case by one of its text fields.
template <class Case, class Field>
auto NamedBy(Field Case::*field) {
  return
      [field](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.*field); };
}

}  // namespace tessaly::testing
