// The sample files a sysop starts from (assets/): the demo cards decode into
// sane cards, the screens fit the 23 rows above the status bar without
// scrolling, the protocol scripts are there and runnable.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"

namespace nexal {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The source tree's assets: from NEXAL_SOURCE, else next to this file's tree.
std::optional<fs::path> AssetsFolder() {
  // NEXAL_SOURCE, when set, is tried before the path derived from this file.
  std::vector<fs::path> candidates;
  if (const char* source = std::getenv("NEXAL_SOURCE")) candidates.push_back(source);
  // Six parent_path steps climb from store/assets_test.cpp through store, cards, nexal, unit and
  // tests to the source root, provided __FILE__ holds the full path.
  candidates.push_back(fs::path(__FILE__)
                           .parent_path()
                           .parent_path()
                           .parent_path()
                           .parent_path()
                           .parent_path()
                           .parent_path());
  for (const fs::path& root : candidates) {
    // A root counts only if its assets folder holds card.dat.
    if (fs::is_regular_file(root / "assets" / "card.dat")) return root / "assets";
  }
  return std::nullopt;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the file as raw bytes; a missing file gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<fs::path> found = AssetsFolder();
    // Skips rather than fails when the assets can't be found, as in a build outside the tree with
    // NEXAL_SOURCE unset.
    if (!found) GTEST_SKIP() << "the source tree's assets are not reachable";
    folder = *found;
  }
  std::string File(const std::string& name) const {
    // This is an EXPECT, so a missing file is reported and the test goes on with empty bytes.
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    return ReadAll(folder / name);
  }
  fs::path folder;
};

// A display file as the door shows it after clearing the screen: rows 24 and
// 25 (the status bar's) must come through untouched, so nothing scrolled.
tessaly::ScreenModel Shown(const std::string& bytes) {
  tessaly::ScreenModel screen;
  for (int column = 1; column <= tessaly::kScreenColumns; ++column) {
    // Rows 24 and 25 are filled with marker characters, so any scrolling or stray writing there
    // shows up as changed text.
    screen.Put(24, column, {'$', 0x1F});
    screen.Put(25, column, {'%', 0x1F});
  }
  // Output starts at the home position, as it does after the door clears the screen.
  screen.MoveCursor(1, 1);
  screen.ConsoleWrite(bytes);
  return screen;
}

std::string AllText(const tessaly::ScreenModel& screen) {
  std::string text;
  // Each row ends in a newline, so a phrase that breaks across two rows does not match.
  for (int row = 1; row <= tessaly::kScreenRows; ++row) text += screen.RowText(row) + "\n";
  return text;
}

void ExpectWithin23Rows(const std::string& name, const std::string& bytes) {
  SCOPED_TRACE(name);
  const tessaly::ScreenModel screen = Shown(bytes);
  EXPECT_EQ(screen.RowText(24), std::string(80, '$'));
  EXPECT_EQ(screen.RowText(25), std::string(80, '%'));
  // The file must also leave the cursor within the top 23 rows.
  EXPECT_LE(screen.CursorRow(), 23);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);  // the door clears the screen itself
}

TEST_F(AssetsTest, TheDemoCardsAreSane) {
  const std::string bytes = File("card.dat");
  // card.dat is a run of fixed-size records with no header, so a partial record fails here.
  ASSERT_EQ(bytes.size() % kCardRecordLength, 0u);
  const std::size_t count = bytes.size() / kCardRecordLength;
  EXPECT_GE(count, 6u);
  EXPECT_LE(count, 10u);
  std::set<int> layouts;
  int attached = 0;
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("card " + std::to_string(i + 1));
    const std::string record = bytes.substr(i * kCardRecordLength, kCardRecordLength);
    const CardRecord card = DecodeCardRecord(record);
    // Re-encoding each decoded record must give back its bytes exactly.
    EXPECT_EQ(EncodeCardRecord(card), record);
    layouts.insert(card.CardType);
    EXPECT_GE(card.ForeColor, 0);
    EXPECT_LE(card.ForeColor, 15);
    EXPECT_GE(card.BackColor, 0);
    // The background is limited to 0 to 7, while the foreground and border may use 0 to 15.
    EXPECT_LE(card.BackColor, 7);
    EXPECT_GE(card.BorderColor, 0);
    EXPECT_LE(card.BorderColor, 15);
    EXPECT_NE(card.ForeColor, card.BackColor);
    for (const std::string* text :
         {&card.Name, &card.Title, &card.Street, &card.CityStateZip, &card.Company, &card.Slogan}) {
      EXPECT_FALSE(tessaly::Trim(*text).empty());
      for (const char c : *text) EXPECT_TRUE(c >= ' ' && c < 0x7F) << *text;
    }
    for (const std::string* phone : {&card.Phone, &card.Fax}) {
      EXPECT_EQ(phone->find_first_not_of("0123456789"), std::string::npos) << *phone;
    }
    // A whole day between 1980 and 2099.
    EXPECT_EQ(card.EnteredOn, std::floor(card.EnteredOn));
    EXPECT_GE(card.EnteredOn, DayNumberOfDate(1, 1, 1980));
    EXPECT_LE(card.EnteredOn, DayNumberOfDate(12, 31, 2099));
    // A card with a usable attachment name needs that file in assets, and it must fit the screen.
    // Any other card must hold NONE padded with blanks to 12 characters.
    if (const std::optional<std::string> name = AttachmentFileName(card.Attachment)) {
      ++attached;
      ExpectWithin23Rows(*name, File(*name));
    } else {
      EXPECT_EQ(card.Attachment, "NONE        ");
    }
  }
  // Taken together, the demo cards must use all six layouts and no other.
  EXPECT_EQ(layouts, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_GE(attached, 1);
}

TEST_F(AssetsTest, TheAnsiScreensFitAboveTheStatusBar) {
  for (const char* name : {"1.ans", "2.ans"}) ExpectWithin23Rows(name, File(name));
}

TEST_F(AssetsTest, TheMenusOfferEveryChoice) {
  const std::string ansi = AllText(Shown(File("1.ans")));
  const std::string plain = File("1.asc");
  for (const std::string& text : {ansi, plain}) {
    for (const char* choice : {"[1]", "[2]", "[3]", "[4]", "[5]"}) {
      EXPECT_THAT(text, HasSubstr(choice));
    }
    // Both menus must show the full alphabet as two spaced rows of letters.
    EXPECT_THAT(text, HasSubstr("A B C D E F G H I J K L M"));
    EXPECT_THAT(text, HasSubstr("N O P Q R S T U V W X Y Z"));
  }
  // The rendered 2.ans and the plain 2.asc must each name Type 1 through Type 6.
  const std::string layouts_ansi = AllText(Shown(File("2.ans")));
  const std::string layouts_plain = File("2.asc");
  for (int type = 1; type <= 6; ++type) {
    EXPECT_THAT(layouts_ansi, HasSubstr("Type " + std::to_string(type)));
    EXPECT_THAT(layouts_plain, HasSubstr("Type " + std::to_string(type)));
  }
  // Row 23 stays free for the question that follows the layouts.
  EXPECT_EQ(tessaly::TrimRight(Shown(File("2.ans")).RowText(23)), "");
}

TEST_F(AssetsTest, ThePlainScreensArePlainText) {
  for (const char* name : {"1.asc", "2.asc"}) {
    SCOPED_TRACE(name);
    const std::string text = File(name);
    // The count starts at 1 because the last line may have no CR LF; each CR LF adds one.
    int lines = 1;
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r') {
        ASSERT_LT(i + 1, text.size());
        ASSERT_EQ(text[i + 1], '\n');  // CR LF line ends
        ++i;
        ++lines;
        width = 0;
        continue;
      }
      // Anything but printable ASCII and CR LF fails at once, including tabs and a lone LF.
      ASSERT_TRUE(c >= ' ' && c < 0x7F) << int(c);
      EXPECT_LE(++width, 79u);  // a full 80th column would wrap on the PC
    }
    EXPECT_LE(lines, 23);
  }
}

TEST_F(AssetsTest, TheProtocolScriptsRunLrzszOnTheLine) {
  const struct {
    const char* name;
    const char* program;
  } scripts[] = {
      {"xdown.bat", "sz --xmodem"}, {"ydown.bat", "sz --ymodem"}, {"zdown.bat", "sz --zmodem"},
      {"xup.bat", "rz --xmodem"},   {"yup.bat", "rz --ymodem"},   {"zup.bat", "rz --zmodem"},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.name);
    const std::string text = File(script.name);
    // rfind at position 0 tests only for a prefix, so the script must begin with the shebang line.
    EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_THAT(text, HasSubstr(script.program));
    // Each script must pass on its second argument.
    EXPECT_THAT(text, HasSubstr("$2"));
    const fs::perms perms = fs::status(folder / script.name).permissions();
    // The script must be executable by its owner.
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  }
}

}  // namespace
}  // namespace nexal
