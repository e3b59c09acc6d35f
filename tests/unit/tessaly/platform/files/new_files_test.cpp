// New files for a door folder: made only where no name stands, links never followed.

#include "tessaly/platform/files/new_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tessaly/platform/files/files.hpp"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NewFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to be a writable array
    // rather than a pointer to a literal; on success the array holds the new folder's name.
    char pattern[] = "/tmp/nexal-new-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    // A fixed umask of 022 makes the expected modes independent of whoever runs the tests; the
    // runner's own umask is saved and put back in TearDown.
    old_umask = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_umask);
    fs::remove_all(root);
  }
  fs::path root;
  mode_t old_umask = 0;
};

TEST_F(NewFilesTest, MadeWithItsBytesAndModeLessTheUmask) {
  EXPECT_EQ(CreateNewFile(root, "zup.bat", "#!/bin/sh\n", 0755), NewFile::kMade);
  EXPECT_EQ(ReadAll(root / "zup.bat"), "#!/bin/sh\n");
  EXPECT_EQ(fs::status(root / "zup.bat").permissions(), fs::perms(0755));
  ::umask(077);
  EXPECT_EQ(CreateNewFile(root, "card.dat", "", 0644), NewFile::kMade);
  EXPECT_EQ(fs::status(root / "card.dat").permissions(), fs::perms(0600));
}

TEST_F(NewFilesTest, ANameAlreadyTakenIsLeftAloneAndNeverFollowed) {
  // Four ways a name can be taken: a regular file, a link to an existing file, a link to a missing
  // file, and a folder.
  std::ofstream(root / "1.ans") << "the sysop's own";
  std::ofstream(root / "elsewhere") << "not the door's";
  fs::create_symlink(root / "elsewhere", root / "1.asc");
  fs::create_symlink(root / "nothing-yet", root / "2.ans");
  fs::create_directory(root / "2.asc");
  for (const char* name : {"1.ans", "1.asc", "2.ans", "2.asc"}) {
    // Every taken name reports kAlreadyThere, and the output names the case that fails.
    EXPECT_EQ(CreateNewFile(root, name, "sample", 0644), NewFile::kAlreadyThere) << name;
  }
  EXPECT_EQ(ReadAll(root / "1.ans"), "the sysop's own");
  EXPECT_EQ(ReadAll(root / "elsewhere"), "not the door's");
  // A dangling link must not lead to its target being created.
  EXPECT_FALSE(fs::exists(root / "nothing-yet"));
}

TEST_F(NewFilesTest, FoldersWithTheirParentsAndTheAbsolutePath) {
  // A trailing slash is accepted, and the missing parents a and b are made along with c.
  MakeFolders((root / "a/b/c/").string());
  EXPECT_TRUE(IsFolderAt((root / "a/b/c").string()));
  MakeFolders((root / "a/b/c").string());  // already there: nothing to do
  // The ".." is resolved, so a/b/../b/c comes back as a/b/c.
  EXPECT_EQ(AbsolutePath((root / "a/b/../b/c").string()), (root / "a/b/c").string());
  std::ofstream(root / "file") << "x";
  // When a step of the path is an ordinary file, the folder cannot be made and MakeFolders throws.
  EXPECT_THROW(MakeFolders((root / "file/d").string()), std::runtime_error);
}

}  // namespace
}  // namespace tessaly
