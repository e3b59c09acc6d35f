/*
 * Checks how CommandLine splits a door's arguments into an optional configuration path and keyword
 * text. Text joins the words with single spaces and leaves out empty words. A leading word that
 * reads as a file path becomes ConfigPath, and the words after it form KeywordText in upper case.
 * Has searches only that keyword text, Is compares all of it, and Upper upper-cases the whole
 * line, path included.
 */
#include "tessaly/platform/processes/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Not every word starting with a slash is a path: "/FD", "/3" and "/15" stay keywords, while
// "/1/door.cfg" and "/srv/fd/door.cfg" are paths. A lone keyword leaves ConfigPath empty.
TEST(CommandLine, PathAndKeywords) {
  struct Case {
    std::vector<std::string> words;
    std::string text;
    std::string path;
    std::string keywords;
  };
  for (const Case& c : {
           Case{{}, "", "", ""},
           Case{{"LOCAL"}, "LOCAL", "", "LOCAL"},
           Case{{"local"}, "local", "", "LOCAL"},
           Case{{"DELETE"}, "DELETE", "", "DELETE"},
           Case{{"/FD"}, "/FD", "", "/FD"},
           Case{{"/3"}, "/3", "", "/3"},
           Case{{"/15", "PHASE1"}, "/15 PHASE1", "", "/15 PHASE1"},
           Case{{"%irq%"}, "%irq%", "", "%IRQ%"},
           Case{{"*5"}, "*5", "", "*5"},
           Case{{"PHASE3", "LOCAL"}, "PHASE3 LOCAL", "", "PHASE3 LOCAL"},
           Case{{"/srv/fd/door.cfg"}, "/srv/fd/door.cfg", "/srv/fd/door.cfg", ""},
           Case{{"/usr/local/bbs/door.cfg"},
                "/usr/local/bbs/door.cfg",
                "/usr/local/bbs/door.cfg",
                ""},
           Case{{"/1/door.cfg"}, "/1/door.cfg", "/1/door.cfg", ""},
           Case{{"door.cfg", "/fd"}, "door.cfg /fd", "door.cfg", "/FD"},
           Case{{"C:\\DOOR.CFG", "/3"}, "C:\\DOOR.CFG /3", "C:\\DOOR.CFG", "/3"},
           Case{{"Door.Cfg", "", "phase1"}, "Door.Cfg phase1", "Door.Cfg", "PHASE1"},
       }) {
    // Each case is checked through all three accessors, with its words printed on failure.
    const CommandLine line(c.words);
    const std::string what = testing::PrintToString(c.words);
    EXPECT_EQ(line.Text(), c.text) << what;
    EXPECT_EQ(line.ConfigPath(), c.path) << what;
    EXPECT_EQ(line.KeywordText(), c.keywords) << what;
  }
}

// Has is a substring test on the keyword text, so "xlocalx" holds LOCAL and "/" matches "/FD"; a
// path containing local or fd matches nothing.
TEST(CommandLine, HasLooksOnlyOutsideThePath) {
  struct Case {
    std::vector<std::string> words;
    const char* keyword;
    bool has;
  };
  for (const Case& c : {
           Case{{"LOCAL"}, "LOCAL", true},
           Case{{"/srv/fd/door.cfg"}, "/FD", false},
           Case{{"/srv/fd/door.cfg"}, "/", false},
           Case{{"/usr/local/bbs/door.cfg"}, "LOCAL", false},
           Case{{"door.cfg", "/FD"}, "/FD", true},
           Case{{"door.cfg", "/FD"}, "/", true},
           Case{{"door.cfg", "xlocalx"}, "LOCAL", true},  // anywhere, as the BBS world did
           Case{{"door.cfg", "phase1"}, "PHASE1", true},
           Case{{"door.cfg", "phase1"}, "PHASE3", false},
           Case{{"door.cfg", "%IRQ%"}, "%IRQ%", true},
           Case{{"/srv/local/door.cfg", "/FD"}, "LOCAL", false},
       }) {
    EXPECT_EQ(CommandLine(c.words).Has(c.keyword), c.has)
        << testing::PrintToString(c.words) << " " << c.keyword;
  }
}

// Upper upper-cases every word, path included. Is needs the keyword text to equal the keyword
// whole, so an extra word or a line holding only a path fails.
TEST(CommandLine, UpperAndIs) {
  const CommandLine del({"delete"});
  EXPECT_EQ(del.Upper(), "DELETE");
  EXPECT_TRUE(del.Is("DELETE"));
  EXPECT_EQ(del.ConfigPath(), "");
  EXPECT_FALSE(CommandLine({"DELETE", "LOCAL"}).Is("DELETE"));
  EXPECT_FALSE(CommandLine({"door.cfg"}).Is("DELETE"));
  EXPECT_EQ(CommandLine({"/Srv/Door.cfg", "Local"}).Upper(), "/SRV/DOOR.CFG LOCAL");
}

}  // namespace
}  // namespace tessaly
