#include <gtest/gtest.h>

#include <string>

#include "tessaly/screen/proper_case.hpp"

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
      // The PC character set's accented letters are letters; the eight with
      // both cases change case, the others keep their form.
      {"mar\xa1"
       "a",
       "Mar\xa1"
       "a"},
      {"M\x9aLLER stra\xe1"
       "e",
       "M\x81ller Stra\xe1"
       "e"},
      {"\x82MILE zola iii", "\x90mile Zola III"},
      {"\x80"
       "A VA",
       "\x80"
       "a Va"},
      {"\x87\x81\x82\x84\x86\x91\x94\xa4", "\x80\x81\x82\x84\x86\x91\x94\xa4"},
      {"a\x80\x9a\x90\x8e\x8f\x92\x99\xa5", "A\x87\x81\x82\x84\x86\x91\x94\xa4"},
      {"\xa0\xa2\xa3\x9a"
       "B",
       "\xa0\xa2\xa3\x81"
       "b"},
      // Other codes above 127 (box pieces, signs, Greek) still end a word.
      {"ab\xb3"
       "cd e\x9b"
       "f g\xe0"
       "h i\xa6"
       "j",
       "Ab\xb3"
       "Cd E\x9b"
       "F G\xe0"
       "H I\xa6"
       "J"},
      {"john smith iii      ", "John Smith Iii      "},
      {"  ", "  "},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    ProperCase(text);
    EXPECT_EQ(text, c.out) << '"' << c.in << '"';
  }
}

}  // namespace
}  // namespace tessaly
