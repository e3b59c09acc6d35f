// The command lines answered before any session: which stream, which status,
// what the usage names; where SETUP finds its samples.

#include "nexal/commands/standalone_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nexal/commands/door_folder_setup.hpp"
#include "nexal/commands/usage.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"

namespace nexal {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Runs one command line with both streams captured. The status stays empty when the words are left
// for a session to handle instead of being answered here.
Answer Answered(const std::vector<std::string>& words) {
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status = RunStandaloneCommand(words, out, err);
  return {status, out.str(), err.str()};
}

// The cases show three outcomes. Help and version exit 0 on standard output. Usage errors exit 2
// on standard error, with the usage text appended except for SETUP's folder-count message. Every
// other command line gives no status and no output.
TEST(StandaloneCommands, StreamsAndStatuses) {
  const std::string usage = UsageText();
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  // A configuration file, a drop file or a keyword followed by its own words is passed on, even
  // with --help after it. A word starting with a dash in any other place is reported as unknown.
  for (const Case& k : {
           Case{"help", {"--help"}, 0, usage, ""},
           Case{"version", {"--version"}, 0, "Nexal Business Cards " NEXAL_VERSION "\n", ""},
           Case{"nothing", {}, 2, "", "No Configuration file has been specified!\n\n" + usage},
           Case{"only empty words",
                {"", ""},
                2,
                "",
                "No Configuration file has been specified!\n\n" + usage},
           Case{"setup without a folder",
                {"SETUP"},
                2,
                "",
                "nexal: SETUP takes one folder: nexal SETUP folder\n"},
           Case{"setup with two folders",
                {"setup", "a", "b"},
                2,
                "",
                "nexal: SETUP takes one folder: nexal SETUP folder\n"},
           Case{"a configuration file", {"door.cfg"}, std::nullopt, "", ""},
           Case{"local", {"LOCAL"}, std::nullopt, "", ""},
           Case{"delete", {"DELETE"}, std::nullopt, "", ""},
           Case{"help after a configuration", {"door.cfg", "--help"}, std::nullopt, "", ""},
           Case{"a drop file", {"/bbs/node1/DOOR32.SYS", "/FD"}, std::nullopt, "", ""},
           // WATCH checks its node number itself, negative ones too.
           Case{"a negative node to watch", {"WATCH", "-1"}, std::nullopt, "", ""},
           Case{"-h", {"-h"}, 2, "", "nexal: unknown option -h\n\n" + usage},
           Case{"-V", {"-V"}, 2, "", "nexal: unknown option -V\n\n" + usage},
           Case{"--bogus", {"--bogus"}, 2, "", "nexal: unknown option --bogus\n\n" + usage},
           Case{"an option after a configuration",
                {"door.cfg", "-FD"},
                2,
                "",
                "nexal: unknown option -FD\n\n" + usage},
           Case{"an option for SETUP", {"SETUP", "--force"}, 2, "",
                "nexal: unknown option --force\n\n" + usage},
           Case{"a lone dash", {"IMPORT", "-"}, 2, "", "nexal: unknown option -\n\n" + usage},
       }) {
    // Each case is checked on all three parts, so the case name labels whichever one fails.
    const Answer answer = Answered(k.words);
    EXPECT_EQ(answer.status, k.status) << k.name;
    EXPECT_EQ(answer.out, k.out) << k.name;
    EXPECT_EQ(answer.err, k.err) << k.name;
  }
}

// The usage text must name every listed form, switch, file and exit status. Every line must be at
// most 79 characters, so it fits an 80-column terminal.
TEST(Usage, NamesEveryFormKeywordAndStatusWithinEightyColumns) {
  const std::string usage = UsageText();
  for (const char* form : {"nexal CONFIG",
                           "nexal DROPFILE",
                           "nexal.cfg",
                           "nexal LOCAL",
                           "nexal DELETE",
                           "nexal WATCH [n]",
                           "nexal IMPORT [path ...]",
                           "nexal SETUP folder",
                           "nexal --help",
                           "nexal --version",
                           "/FD",
                           "/TELNET",
                           "/UTF8",
                           "/n",
                           "%IRQ%",
                           "PHASE1",
                           "PHASE3",
                           "COMn",
                           "TESSALY.ERR",
                           "card.dat",
                           "1.ans",
                           "zup.bat",
                           "DOOR32.SYS",
                           "share/nexal",
                           "\n  143  a second SIGTERM\n"}) {
    EXPECT_THAT(usage, HasSubstr(form));
  }
  std::istringstream lines(usage);
  // getline drops the newline, so the size counts only the text of the line.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// Given the program path /usr/bin/nexal, the cases show share/nexal under /usr tried before
// /usr/assets. A folder counts only if it holds 1.ans.
TEST(SampleFolder, InstalledShareFirstThenTheSourceTreesAssets) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::optional<std::string> found;
  };
  for (const Case& k : {
           Case{"installed", {"/usr/share/nexal/1.ans", "/usr/assets/1.ans"}, "/usr/share/nexal"},
           Case{"built in the source tree", {"/usr/assets/1.ans"}, "/usr/assets"},
           Case{"a share folder without the screens", {"/usr/share/nexal/readme"}, std::nullopt},
           Case{"nowhere", {}, std::nullopt},
       }) {
    tessaly::MemoryFileSystem files;
    // The file contents don't matter; only which paths exist counts.
    for (const std::string& path : k.files) files.SetFile(path, "x");
    EXPECT_EQ(SampleFolder(files, "/usr/bin/nexal"), k.found) << k.name;
  }
}

TEST(ExampleConfigurationText, FourLinesTheDoorReadsThenNotes) {
  const std::string text = ExampleConfiguration("/srv/door/DOOR.SYS");
  // The example starts with the given drop file path and three more lines, then a blank line, and
  // after that notes beginning with "# ".
  EXPECT_THAT(text, StartsWith("/srv/door/DOOR.SYS\nThe Example BBS\nPat\nSysop\n\n# "));
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace nexal
