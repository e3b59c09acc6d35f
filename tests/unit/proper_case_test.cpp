/*
 * Checks ProperCase, which rewrites a string in place, against a table of input and output pairs.
 * The table pins the expected casing after blanks, apostrophes, hyphens, digits and a non-ASCII
 * byte. It also pins when a trailing ii, iii or iv is fully capitalised and when it is not, and
 * that blank and empty strings come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/proper_case.hpp"

namespace tessaly {
namespace {

TEST(ProperCaseTable, WordsAndNumerals) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"JOHN o'brien-SMITH", "John O'Brien-Smith"},
      {"mcdonald", "Mcdonald"},
      {"3rd", "3Rd"},
      {"john smith iii", "John Smith III"},
      {"john smith ii", "John Smith II"},
      {"JOHN SMITH IV", "John Smith IV"},
      {"j. r. smith ii", "J. R. Smith II"},
      {"smith iii", "Smith Iii"},
      {"louis xiv", "Louis Xiv"},
      {"john louis xiv", "John Louis Xiv"},
      {"john smithiii", "John Smithiii"},
      {"mar\xa1"
       "a",
       "Mar\xa1"
       "A"},
      {"john smith iii      ", "John Smith Iii      "},
      {"  ", "  "},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    ProperCase(text);
    // Streaming the input quoted shows which row failed, including rows whose only difference is
    // trailing blanks.
    EXPECT_EQ(text, c.out) << '"' << c.in << '"';
  }
}

}  // namespace
}  // namespace tessaly
