/*
 * Runs one set of file tests on both PosixFileSystem and the in-memory MemoryFileSystem, each
 * reached through a world class that puts files, reads them back and lists names, so the two must
 * agree on case-blind finding, open modes, offsets, text lines and record files. Posix-only tests
 * then cover what only a real disk shows: the current folder, umask and permissions, replacing
 * through symbolic and hard links and in folders the door may not write, locks seen from a child
 * process, and writes cut short by a file-size limit. The rest check the double's own rules and
 * the pure helpers for text lines, record numbers, DOS name matching, path splitting and
 * errno-to-code mapping.
 */
#include "tessaly/platform/files/files.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/record_file.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Views the text's bytes without copying, for WriteAt and Append.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Starts with count '?' bytes and shrinks to what ReadAt reports, so a read cut short by the end
// of the file returns only the bytes that were there.
std::string ReadAll(File& file, std::int64_t offset, std::size_t count) {
  std::string out(count, '?');
  out.resize(file.ReadAt(offset, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()}));
  return out;
}

// The errno of the PlatformError `action` throws, or 0 when it throws none.
template <typename Action>
int ErrnoOf(Action action) {
  // Exceptions of any other type pass through to the test.
  try {
    action();
  } catch (const PlatformError& error) {
    return error.errnum();
  }
  return 0;
}

// A fresh folder under /tmp, removed afterwards.
class PosixWorld {
 public:
  // mkdtemp replaces the six X's in the pattern array in place, so root_ becomes the folder it
  // made.
  PosixWorld() {
    char pattern[] = "/tmp/nexal-files-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~PosixWorld() { std::filesystem::remove_all(root_); }

  FileSystem& fs() { return fs_; }
  const std::string& root() const { return root_; }
  std::string Path(std::string_view name) const { return root_ + "/" + std::string(name); }
  // Makes the parent folders first, so a name such as "NODE1/Door.Sys" can be put directly.
  void Put(std::string_view name, std::string_view bytes) {
    const std::filesystem::path path = Path(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Reads only the exact spelling given; returns nullopt when that name cannot be opened.
  std::optional<std::string> Stored(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Regular files anywhere below the root, as paths relative to it and sorted, so expectations do
  // not depend on directory order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) {
        names.push_back(std::filesystem::relative(entry.path(), root_).string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  PosixFileSystem fs_;
  std::string root_;
};

// The same interface over MemoryFileSystem, with every name placed under /bbs/.
class MemoryWorld {
 public:
  FileSystem& fs() { return fs_; }
  MemoryFileSystem& memory() { return fs_; }
  std::string Path(std::string_view name) const { return "/bbs/" + std::string(name); }
  void Put(std::string_view name, std::string_view bytes) { fs_.SetFile(Path(name), bytes); }
  std::optional<std::string> Stored(std::string_view name) const {
    return fs_.FileBytes(Path(name));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Drops the "/bbs/" prefix that Path("") yields, so the names compare like PosixWorld's.
    for (const std::string& name : fs_.Names()) names.push_back(name.substr(Path("").size()));
    return names;
  }

 private:
  MemoryFileSystem fs_;
};

// The same behaviour on the real file system and on the double.
template <typename World>
class FileBehaviour : public ::testing::Test {
 protected:
  FileSystem& fs() { return world_.fs(); }
  std::string P(std::string_view name) const { return world_.Path(name); }
  // gtest builds a fresh fixture for each test, so each test starts with an empty world.
  World world_;
};
TYPED_TEST_SUITE_P(FileBehaviour);

TYPED_TEST_P(FileBehaviour, FindsNamesWhateverTheirCase) {
  this->world_.Put("DOOR.SYS", "");
  this->world_.Put("NODE1/Door.Sys", "");
  const struct {
    const char* wanted;
    std::optional<std::string> found;
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS"},
      {"door.sys", "DOOR.SYS"},
      {"Door.Sys", "DOOR.SYS"},
      {"node1/door.sys", "NODE1/Door.Sys"},
      {"Node1/DOOR.SYS", "NODE1/Door.Sys"},
      {"door.sy", std::nullopt},
      {"door.sys2", std::nullopt},
      {"node2/door.sys", std::nullopt},
      {"door.sys/door.sys", std::nullopt},
  };
  // Each folder and the final name are matched without regard to case. A path that asks for a
  // folder where a file stands finds nothing.
  for (const auto& c : cases) {
    const std::optional<std::string> expected =
        c.found ? std::optional(this->P(*c.found)) : std::nullopt;
    EXPECT_EQ(this->fs().Find(this->P(c.wanted)), expected) << c.wanted;
    EXPECT_EQ(this->fs().Exists(this->P(c.wanted)), c.found.has_value()) << c.wanted;
  }
}

TYPED_TEST_P(FileBehaviour, PrefersTheExactSpelling) {
  // When no name is spelled exactly as asked, the first match in byte order wins: 'A' is 0x41 and
  // comes before 'a' at 0x61.
  this->world_.Put("a.txt", "lower");
  this->world_.Put("A.TXT", "upper");
  EXPECT_EQ(ReadWholeFile(this->fs(), this->P("a.txt")), "lower");
  EXPECT_EQ(ReadWholeFile(this->fs(), this->P("A.TXT")), "upper");
  // Neither spelled so: the first in byte order, the same on every node.
  EXPECT_EQ(this->fs().Find(this->P("A.txt")), this->P("A.TXT"));
}

// The existing folder "Data" is reached through "DATA", and the new file keeps the spelling
// "Card.Dat" as given.
TYPED_TEST_P(FileBehaviour, NewFileTakesTheNameAsGivenInTheFolderFound) {
  this->world_.Put("Data/old.txt", "");
  AppendTextLine(this->fs(), this->P("DATA/Card.Dat"), "x");
  EXPECT_THAT(this->world_.Names(), ElementsAre("Data/Card.Dat", "Data/old.txt"));
  EXPECT_EQ(this->world_.Stored("Data/Card.Dat"), "x\r\n");
}

// kCreate on an existing file keeps its three bytes, while kReplace empties it before "xy" is
// written. No second spelling of the name appears.
TYPED_TEST_P(FileBehaviour, OpensTheExistingFileWhateverItsCase) {
  this->world_.Put("CARD.DAT", "abc");
  EXPECT_EQ(ReadAll(*this->fs().Open(this->P("card.dat"), OpenMode::kRead), 0, 10), "abc");
  EXPECT_EQ(this->fs().Open(this->P("Card.Dat"), OpenMode::kReadWrite)->Size(), 3);
  EXPECT_EQ(this->fs().Open(this->P("card.DAT"), OpenMode::kCreate)->Size(), 3);
  this->fs().Open(this->P("card.dat"), OpenMode::kReplace)->WriteAt(0, Bytes("xy"));
  EXPECT_THAT(this->world_.Names(), ElementsAre("CARD.DAT"));
  EXPECT_EQ(this->world_.Stored("CARD.DAT"), "xy");
}

TYPED_TEST_P(FileBehaviour, OpeningAMissingFileToReadFails) {
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
    EXPECT_EQ(ErrnoOf([&] { this->fs().Open(this->P("none.dat"), mode); }), ENOENT);
  }
  // Neither mode creates the file.
  EXPECT_THAT(this->world_.Names(), IsEmpty());
}

// The reader is a second handle, opened before any write, and it sees the writer's bytes. Size 11
// is the 9 bytes up to '!' plus the two appended; reads at or past the end give nothing.
TYPED_TEST_P(FileBehaviour, ReadsAndWritesAtOffsets) {
  auto writer = this->fs().Open(this->P("f.bin"), OpenMode::kReplace);
  auto reader = this->fs().Open(this->P("F.BIN"), OpenMode::kRead);
  writer->WriteAt(0, Bytes("hello"));
  writer->WriteAt(8, Bytes("!"));  // the gap reads as zeros
  writer->Append(Bytes("ab"));
  writer->Flush();
  EXPECT_EQ(reader->Size(), 11);
  EXPECT_EQ(ReadAll(*reader, 3, 100), std::string("lo\0\0\0!ab", 8));
  EXPECT_EQ(ReadAll(*reader, 11, 5), "");
  EXPECT_EQ(ReadAll(*reader, 50, 5), "");
  writer->WriteAt(1, Bytes("EL"));
  EXPECT_EQ(ReadAll(*reader, 0, 4), "hELl");
}

TYPED_TEST_P(FileBehaviour, AppendCreatesThenAppends) {
  AppendTextLine(this->fs(), this->P("log.txt"), "one");
  // The second call, spelled in capitals, finds log.txt and appends to it; each line ends with CR
  // LF.
  AppendTextLine(this->fs(), this->P("LOG.TXT"), "two");
  EXPECT_THAT(this->world_.Names(), ElementsAre("log.txt"));
  EXPECT_EQ(this->world_.Stored("log.txt"), "one\r\ntwo\r\n");
}

TYPED_TEST_P(FileBehaviour, WritesTextLinesWithCrLfAndLeavesNoTemporaryFile) {
  WriteTextLines(this->fs(), this->P("list.txt"), {"x", "y"});
  EXPECT_EQ(this->world_.Stored("list.txt"), "x\r\ny\r\n");
  EXPECT_THAT(ReadTextLines(this->fs(), this->P("list.txt")), ElementsAre("x", "y"));

  // A second write replaces the whole file under its stored spelling, USERS.LST.
  this->world_.Put("USERS.LST", "old 1\r\nold 2\r\n");
  WriteTextLines(this->fs(), this->P("users.lst"), {"new"});
  EXPECT_EQ(this->world_.Stored("USERS.LST"), "new\r\n");
  EXPECT_THAT(this->world_.Names(), ElementsAre("USERS.LST", "list.txt"));
}

// Renaming onto CARD.DAT replaces the existing card.dat and keeps that spelling with the new
// bytes. Removing or renaming a file that is not there reports ENOENT.
TYPED_TEST_P(FileBehaviour, RemovesAndRenamesWhateverTheCase) {
  this->world_.Put("CARD.$$$", "kept");
  this->world_.Put("card.dat", "old");
  this->fs().Rename(this->P("card.$$$"), this->P("CARD.DAT"));
  EXPECT_THAT(this->world_.Names(), ElementsAre("card.dat"));
  EXPECT_EQ(this->world_.Stored("card.dat"), "kept");
  this->fs().Rename(this->P("Card.Dat"), this->P("new.dat"));
  EXPECT_THAT(this->world_.Names(), ElementsAre("new.dat"));
  this->fs().Remove(this->P("NEW.DAT"));
  EXPECT_THAT(this->world_.Names(), IsEmpty());
  EXPECT_EQ(ErrnoOf([&] { this->fs().Remove(this->P("new.dat")); }), ENOENT);
  EXPECT_EQ(ErrnoOf([&] { this->fs().Rename(this->P("new.dat"), this->P("x")); }), ENOENT);
}

// Three full records of A, B and C, then 100 bytes of D. Record n starts at (n - 1) * 288, so
// record 4 is the 100 D's zero-filled to 288. AtEnd follows the last read: it is true once a read
// reaches the end of the file and false again after a full record before it.
TYPED_TEST_P(FileBehaviour, ReadsRecordsPastTheEndAsZeros) {
  std::string bytes;
  for (int i = 0; i < 288 * 3 + 100; ++i) bytes += static_cast<char>('A' + i / 288);
  this->world_.Put("card.dat", bytes);
  auto file = this->fs().Open(this->P("card.dat"), OpenMode::kRead);
  RecordFile records(*file, 288);
  EXPECT_FALSE(records.AtEnd());
  EXPECT_EQ(records.ByteSize(), 288 * 3 + 100);
  const struct {
    std::int64_t n;
    std::string record;
    bool at_end;
  } cases[] = {
      {1, std::string(288, 'A'), false}, {4, std::string(100, 'D') + std::string(188, '\0'), true},
      {3, std::string(288, 'C'), false}, {10, std::string(288, '\0'), true},
      {5, std::string(288, '\0'), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(records.Read(c.n), c.record) << c.n;
    EXPECT_EQ(records.AtEnd(), c.at_end) << c.n;
  }
}

// Record 3 starts at byte 8. Writing it cuts "abcdef" to "abcd" and leaves bytes 0 to 7 as zeros;
// record 1 then gets "xy" and two zeros, 12 bytes in all.
TYPED_TEST_P(FileBehaviour, WritesRecordsOfExactlyTheRecordLength) {
  auto file = this->fs().Open(this->P("card.idx"), OpenMode::kReplace);
  RecordFile records(*file, 4);
  records.Write(3, "abcdef");  // cut; records 1 and 2 become zeros
  records.Write(1, "xy");      // zero-filled
  EXPECT_EQ(this->world_.Stored("card.idx"), std::string("xy\0\0\0\0\0\0abcd", 12));
  EXPECT_EQ(records.Read(2), std::string(4, '\0'));
  EXPECT_FALSE(records.AtEnd());
}

// FileNames lists only the files directly in the folder, in no set order, hence the sort.
// MoveToFreeName returns false and moves nothing when the target name is taken, and it reports
// ENOENT for a source that is not there.
TYPED_TEST_P(FileBehaviour, ListsMakesFoldersAndMovesOnlyToAFreeName) {
  this->world_.Put("Inbound/B.CMP", "b");
  this->world_.Put("Inbound/a.cmp", "a");
  this->world_.Put("Inbound/deeper/c.cmp", "c");
  FileSystem& fs = this->fs();
  EXPECT_TRUE(fs.IsFolder(this->P("inbound")));
  EXPECT_FALSE(fs.IsFolder(this->P("Inbound/a.cmp")));
  EXPECT_FALSE(fs.IsFolder(this->P("outbound")));
  std::vector<std::string> names = fs.FileNames(this->P("inbound"));
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("B.CMP", "a.cmp"));

  fs.MakeFolder(this->P("Inbound/imported"));
  fs.MakeFolder(this->P("Inbound/imported"));  // already there: nothing happens
  EXPECT_TRUE(fs.IsFolder(this->P("Inbound/imported")));
  EXPECT_THAT(fs.FileNames(this->P("Inbound/imported")), IsEmpty());

  EXPECT_TRUE(fs.MoveToFreeName(this->P("inbound/A.CMP"), this->P("Inbound/imported/a.cmp")));
  this->world_.Put("Inbound/a.cmp", "second a");
  EXPECT_FALSE(fs.MoveToFreeName(this->P("Inbound/a.cmp"), this->P("Inbound/imported/a.cmp")));
  EXPECT_EQ(this->world_.Stored("Inbound/imported/a.cmp"), "a");
  EXPECT_EQ(this->world_.Stored("Inbound/a.cmp"), "second a");
  EXPECT_EQ(ErrnoOf([&] { fs.MoveToFreeName(this->P("Inbound/none"), this->P("x")); }), ENOENT);
}

// A claim on a name: made only when no file has it, in any case.
TYPED_TEST_P(FileBehaviour, CreatesANewFileOnlyWhenTheNameIsFree) {
  this->world_.Put("14050906.ccc", "earlier");
  EXPECT_EQ(ErrnoOf([&] { this->fs().Open(this->P("14050906.CCC"), OpenMode::kCreateNew); }),
            EEXIST);
  // A different name can still be claimed, and the new file is empty.
  this->fs().Open(this->P("14051006.CCC"), OpenMode::kCreateNew);
  EXPECT_EQ(this->world_.Stored("14050906.ccc"), "earlier");
  EXPECT_EQ(this->world_.Stored("14051006.CCC"), "");
}

// One file, whatever name reaches it; another file is another.
TYPED_TEST_P(FileBehaviour, TellsFilesApartByIdentityNotName) {
  this->world_.Put("in/a.CMP", "one");
  this->world_.Put("in/b.cmp", "two");
  // The identity of a name that reaches no file is nullopt.
  const auto a = this->fs().Identity(this->P("in/a.CMP"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(this->fs().Identity(this->P("IN/A.cmp")), a);
  EXPECT_NE(this->fs().Identity(this->P("in/b.cmp")), a);
  EXPECT_EQ(this->fs().Identity(this->P("in/none")), std::nullopt);
}

// Every test defined for the suite must be listed here, or gtest reports the suite as incomplete.
REGISTER_TYPED_TEST_SUITE_P(FileBehaviour, FindsNamesWhateverTheirCase, PrefersTheExactSpelling,
                            CreatesANewFileOnlyWhenTheNameIsFree, TellsFilesApartByIdentityNotName,
                            NewFileTakesTheNameAsGivenInTheFolderFound,
                            OpensTheExistingFileWhateverItsCase, OpeningAMissingFileToReadFails,
                            ReadsAndWritesAtOffsets, AppendCreatesThenAppends,
                            WritesTextLinesWithCrLfAndLeavesNoTemporaryFile,
                            RemovesAndRenamesWhateverTheCase, ReadsRecordsPastTheEndAsZeros,
                            WritesRecordsOfExactlyTheRecordLength,
                            ListsMakesFoldersAndMovesOnlyToAFreeName);
// Each test runs once on the real file system under /tmp and once on the in-memory double.
INSTANTIATE_TYPED_TEST_SUITE_P(PosixFiles, FileBehaviour, PosixWorld);
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryFiles, FileBehaviour, MemoryWorld);

// Changes the current folder for one test.
class CurrentFolder {
 public:
  // The old current folder is restored on destruction, so later tests are unaffected.
  explicit CurrentFolder(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Relative names resolve against the current folder and come back in the form given, "./"
// included, with each part spelled as stored.
TEST(PosixFiles, RelativePathsStartAtTheCurrentFolder) {
  PosixWorld world;
  world.Put("NODE1/CARD.DAT", "x");
  CurrentFolder here(world.root());
  PosixFileSystem fs;
  EXPECT_EQ(fs.Find("node1/card.dat"), "NODE1/CARD.DAT");
  EXPECT_EQ(fs.Find("./Node1/card.dat"), "./NODE1/CARD.DAT");
  AppendTextLine(fs, "node1/New.Txt", "y");
  EXPECT_EQ(world.Stored("NODE1/New.Txt"), "y\r\n");
}

// The symbolic link is left out even though it leads to a regular file, and so is the subfolder.
TEST(PosixFiles, AFolderListsNeitherLinksNorFolders) {
  PosixWorld world;
  world.Put("inbound/a.cmp", "a");
  world.Put("inbound/sub/b.cmp", "b");
  ASSERT_EQ(::symlink("/etc/passwd", world.Path("inbound/c.cmp").c_str()), 0);
  EXPECT_THAT(world.fs().FileNames(world.Path("inbound")), ElementsAre("a.cmp"));
}

// New files get mode 0666 less the umask: 0666 & ~027 is 0640. The umask is put back at once so
// that later tests see the old one.
TEST(PosixFiles, NewFilesTakeTheUsualModeLessTheUmask) {
  PosixWorld world;
  const mode_t old = ::umask(027);
  world.fs().Open(world.Path("new.dat"), OpenMode::kCreate);
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(world.Path("new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Replaced turns true when the name is given to another file by a rename, and it stays true once
// the name is removed.
TEST(PosixFiles, AnOpenFileKnowsWhenItsNameIsGivenToAnother) {
  PosixWorld world;
  world.Put("card.dat", "old");
  std::unique_ptr<File> open = world.fs().Open(world.Path("card.dat"), OpenMode::kReadWrite);
  EXPECT_FALSE(open->Replaced());
  world.Put("card.$$$", "new");
  world.fs().Rename(world.Path("card.$$$"), world.Path("card.dat"));
  EXPECT_TRUE(open->Replaced());
  world.fs().Remove(world.Path("card.dat"));
  EXPECT_TRUE(open->Replaced());
}

// A new file would get 0644 under umask 022, yet the replaced file keeps its 0640.
TEST(PosixFiles, AReplacedFileKeepsThePermissionsOfTheOldOne) {
  PosixWorld world;
  world.Put("DOOR.SYS", "old\r\n");
  ASSERT_EQ(::chmod(world.Path("DOOR.SYS").c_str(), 0640), 0);
  const mode_t old = ::umask(022);
  WriteTextLines(world.fs(), world.Path("door.sys"), {"new"});
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(world.Path("DOOR.SYS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(world.Stored("DOOR.SYS"), "new\r\n");
}

// What a rewrite in place leaves unchanged. A file replaced by a rename would get a new inode.
struct FileIdentity {
  ino_t inode;
  nlink_t links;
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool operator==(const FileIdentity&) const = default;
};

// stat follows symbolic links; the function throws when the path cannot be examined.
FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("no " + path);
  return {st.st_ino, st.st_nlink, st.st_uid, st.st_gid, st.st_mode};
}

// The write reaches board/DOOR.SYS through the link spelled door/door.sys, and the link itself
// stays a link instead of becoming a plain file.
TEST(PosixFiles, WritingThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  PosixWorld world;
  world.Put("board/DOOR.SYS", "old\r\n");
  std::filesystem::create_directories(world.Path("door"));
  std::filesystem::create_symlink("../board/DOOR.SYS", world.Path("door/DOOR.SYS"));
  WriteTextLines(world.fs(), world.Path("door/door.sys"), {"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(world.Path("door/DOOR.SYS")));
  EXPECT_EQ(world.Stored("board/DOOR.SYS"), "new\r\n");
  // No temporary file is left in either folder.
  for (const char* folder : {"board", "door"}) {
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.Path(folder)), {}), 1)
        << folder;
  }
}

// The file keeps its inode, link count, owner, group and mode, so the other hard link sees the new
// text; nothing of the longer old text survives past the new end.
TEST(PosixFiles, AFileWithAnotherHardLinkIsRewrittenInPlace) {
  PosixWorld world;
  world.Put("DOOR.SYS", "a longer old text\r\n");
  ASSERT_EQ(::link(world.Path("DOOR.SYS").c_str(), world.Path("board.sys").c_str()), 0);
  const FileIdentity before = IdentityOf(world.Path("DOOR.SYS"));
  WriteTextLines(world.fs(), world.Path("DOOR.SYS"), {"new"});
  EXPECT_EQ(IdentityOf(world.Path("DOOR.SYS")), before);
  EXPECT_EQ(world.Stored("board.sys"), "new\r\n");
  EXPECT_THAT(world.Names(), ElementsAre("DOOR.SYS", "board.sys"));
}

TEST(PosixFiles, AFileOfAnotherOwnerKeepsItsOwnerGroupAndMode) {
  // Only root can chown the file to uid 65534, so the test skips for anyone else.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  PosixWorld world;
  world.Put("DOOR.SYS", "old\r\n");
  ASSERT_EQ(::chown(world.Path("DOOR.SYS").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(world.Path("DOOR.SYS").c_str(), 0664), 0);
  const FileIdentity before = IdentityOf(world.Path("DOOR.SYS"));
  WriteTextLines(world.fs(), world.Path("DOOR.SYS"), {"new"});
  EXPECT_EQ(IdentityOf(world.Path("DOOR.SYS")), before);
  EXPECT_EQ(world.Stored("DOOR.SYS"), "new\r\n");
}

// The BBS's folder is not the door's to write, but its drop file is.
TEST(PosixFiles, AWritableFileInAFolderTheDoorMayNotWriteIsRewrittenInPlace) {
  PosixWorld world;
  world.Put("node/DOOR.SYS", "old\r\n");
  const std::string folder = world.Path("node");
  const std::string drop = world.Path("node/DOOR.SYS");
  const bool root = ::geteuid() == 0;
  // As root, the door runs as another user in a child: root may write any folder.
  constexpr uid_t kDoorUser = 65534;
  if (root) {
    // The door user must be able to pass through the root folder to reach the drop file.
    ASSERT_EQ(::chmod(world.root().c_str(), 0755), 0);
    ASSERT_EQ(::chown(drop.c_str(), kDoorUser, kDoorUser), 0);
  }
  // With the folder at 0555, no new file can be made beside the drop file, so only a rewrite in
  // place can succeed.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  int failure = 0;
  if (root) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The group is set first, because after setuid the process could no longer change it; exit
      // code 100 marks that step failing. The exit status otherwise carries the errno of the
      // write, 0 on success.
      if (::setgid(kDoorUser) != 0 || ::setuid(kDoorUser) != 0) ::_exit(100);
      PosixFileSystem fs;
      ::_exit(ErrnoOf([&] { WriteTextLines(fs, drop, {"new"}); }));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    failure = WEXITSTATUS(status);
  } else {
    failure = ErrnoOf([&] { WriteTextLines(world.fs(), drop, {"new"}); });
  }
  ::chmod(folder.c_str(), 0755);
  // The folder was made writable again before these checks, so the world can still remove it.
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(world.Stored("node/DOOR.SYS"), "new\r\n");
}

// The double never rewrites in place. It replaces under the stored spelling, or under the name
// given when no file has it.
TEST(MemoryFiles, ReplacingIsAlwaysByRename) {
  MemoryFileSystem fs;
  fs.SetFile("/bbs/DOOR.SYS", "old");
  EXPECT_EQ(fs.WhereToReplace("/bbs/door.sys").path, "/bbs/DOOR.SYS");
  EXPECT_FALSE(fs.WhereToReplace("/bbs/door.sys").in_place);
  EXPECT_EQ(fs.WhereToReplace("/bbs/NEW.SYS").path, "/bbs/NEW.SYS");
}

// What another process sees of our lock over the file: F_UNLCK or F_WRLCK.
int LockSeenByAnotherProcess(const std::string& path) {
  // fcntl locks belong to a process, so only another process sees ours as a conflict. F_GETLK
  // reports F_UNLCK when nothing conflicts, or else the type of the lock in the way, and the child
  // passes that value back as its exit status.
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 1000;  // far past the end: the lock covers the whole file
    probe.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_GETLK, &probe) != 0) ::_exit(100);
    ::_exit(probe.l_type);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit code 100 marks a failed open or query in the child; a child that does not exit normally
  // gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PosixFiles, LockIsExclusiveOverTheWholeFileAcrossProcesses) {
  PosixWorld world;
  auto file = world.fs().Open(world.Path("card.dat"), OpenMode::kCreate);
  EXPECT_EQ(LockSeenByAnotherProcess(world.Path("card.dat")), F_UNLCK);
  file->Lock();
  EXPECT_EQ(LockSeenByAnotherProcess(world.Path("card.dat")), F_WRLCK);
  file->Unlock();
  EXPECT_EQ(LockSeenByAnotherProcess(world.Path("card.dat")), F_UNLCK);
}

TEST(PosixFiles, LockingNeedsAHandleOpenForWriting) {
  PosixWorld world;
  world.Put("card.dat", "");
  auto file = world.fs().Open(world.Path("card.dat"), OpenMode::kRead);
  // A write lock needs a handle open for writing, so Lock on a read-only handle reports EBADF.
  EXPECT_EQ(ErrnoOf([&] { file->Lock(); }), EBADF);
}

TEST(PosixFiles, FailuresNameTheFile) {
  PosixWorld world;
  try {
    world.fs().Open(world.Path("none/card.dat"), OpenMode::kCreate);
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    // The error carries both the errno and the full path it concerns.
    EXPECT_EQ(error.errnum(), ENOENT);
    EXPECT_EQ(error.path(), world.Path("none/card.dat"));
  }
}

// Files may grow no further than `bytes` while it lives: a write crossing
// the limit is cut short and the next fails with EFBIG, as on a disk that fills.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered, and SIGXFSZ is ignored so that crossing the limit gives EFBIG
  // instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the old limit and the old signal handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_signal_);
  }
  // Not copyable, so the limit is restored exactly once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_signal_ = SIG_DFL;
};

TEST(PosixFiles, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
  // The file holds 3 * 288 + 100 = 964 bytes, and the limit below is 1064. Each write crosses it:
  // an append would reach 1252, a record over the tail 1152, and a record after the tail 1440.
  const std::string old = std::string(3 * 288, 'a') + std::string(100, 't');  // 3 cards and a tail
  const std::string record(288, 'n');
  // A record after the tail starts at 4 * 288 = 1152, leaving 1152 - 964 = 188 zero bytes after
  // the tail.
  const struct {
    const char* case_name;
    std::function<void(File&)> write;
    std::string written;  // the file once there is room
  } cases[] = {
      {"append", [&](File& f) { f.Append(Bytes(record)); }, old + record},
      {"record over the tail", [&](File& f) { f.WriteAt(3 * 288, Bytes(record)); },
       old.substr(0, 3 * 288) + record},
      {"record after the tail", [&](File& f) { f.WriteAt(4 * 288, Bytes(record)); },
       old + std::string(188, '\0') + record},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_name);
    PosixWorld world;
    world.Put("card.dat", old);
    std::unique_ptr<File> file = world.fs().Open(world.Path("card.dat"), OpenMode::kReadWrite);
    {
      FileSizeLimit full(old.size() + 100);
      EXPECT_EQ(ErrnoOf([&] { c.write(*file); }), EFBIG);
    }
    // Nothing of the failed write may remain, not even the bytes that fitted under the limit.
    EXPECT_EQ(world.Stored("card.dat"), old);
    c.write(*file);  // with room again it is written whole
    EXPECT_EQ(world.Stored("card.dat"), c.written);
  }
}

// FailWritesWith makes every later write fail with the given errno until it is called again with
// 0. Neither the replace nor the append may change the old file or leave a temporary file behind.
TEST(MemoryFiles, ReplaceKeepsTheOldFileWholeWhenTheDiskIsFull) {
  MemoryFileSystem fs;
  fs.SetFile("/bbs/card.dat", "old");
  fs.FailWritesWith(ENOSPC);
  EXPECT_EQ(ErrnoOf([&] { ReplaceFile(fs, "/bbs/CARD.DAT", "new"); }), ENOSPC);
  EXPECT_EQ(ErrnoOf([&] { AppendTextLine(fs, "/bbs/card.dat", "more"); }), ENOSPC);
  EXPECT_EQ(fs.FileBytes("/bbs/card.dat"), "old");
  EXPECT_THAT(fs.Names(), ElementsAre("/bbs/card.dat"));
  fs.FailWritesWith(0);
  ReplaceFile(fs, "/bbs/CARD.DAT", "new");
  EXPECT_EQ(fs.FileBytes("/bbs/card.dat"), "new");
  EXPECT_THAT(fs.Names(), ElementsAre("/bbs/card.dat"));
}

// The double stores "./DOOR.SYS" as DOOR.SYS, and SetFile on the same name overwrites it under a
// handle already open. FileBytes wants the exact spelling, while Find folds case and resolves
// "..". A handle opened to read refuses writes with EBADF.
TEST(MemoryFiles, StoredNamesAreExactAndOpenFilesSeeLaterChanges) {
  MemoryFileSystem fs;
  fs.SetFile("./DOOR.SYS", "one");
  auto file = fs.Open("door.sys", OpenMode::kRead);
  fs.SetFile("DOOR.SYS", "three");
  EXPECT_EQ(ReadAll(*file, 0, 10), "three");
  EXPECT_EQ(fs.FileBytes("DOOR.SYS"), "three");
  EXPECT_EQ(fs.FileBytes("door.sys"), std::nullopt);
  EXPECT_EQ(fs.Find("a/../Door.sys"), "DOOR.SYS");
  EXPECT_EQ(fs.Find("/DOOR.SYS"), std::nullopt);  // absolute and relative names differ
  EXPECT_EQ(ErrnoOf([&] { file->WriteAt(0, Bytes("x")); }), EBADF);
}

// A folder's name is not found as a file, and opening it with kCreate gives EISDIR.
TEST(MemoryFiles, AFolderIsNotAFile) {
  MemoryFileSystem fs;
  fs.SetFile("/bbs/NODE1/door.sys", "");
  EXPECT_EQ(fs.Find("/bbs/node1"), std::nullopt);
  EXPECT_EQ(ErrnoOf([&] { fs.Open("/bbs/node1", OpenMode::kCreate); }), EISDIR);
}

// Ctrl-Z ends the text, and everything after it is ignored. A lone CR inside a line is kept, a CR
// at the very end is dropped, a last line without an ending still counts, and NUL bytes stay in
// the line.
TEST(TextFiles, SplitsLinesEndingInCrLfOrLfUpToCtrlZ) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\x1A", {"a"}},
      {"a\r\nb\x1A"
       "c\r\n",
       {"a", "b"}},
      {"\x1A"
       "a\r\n",
       {}},
      {"a\rb\r\n", {"a\rb"}},
      {"a\r", {"a"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
}

// Every line ends in CR LF, the last one included, and an empty list gives no bytes.
TEST(TextFiles, JoinsLinesWithCrLf) {
  EXPECT_EQ(JoinTextLines({"x", "y"}), "x\r\ny\r\n");
  EXPECT_EQ(JoinTextLines({""}), "\r\n");
  EXPECT_EQ(JoinTextLines({}), "");
}

TEST(TextFiles, ReadingAMissingFileFails) {
  MemoryFileSystem fs;
  EXPECT_EQ(ErrnoOf([&] { ReadTextLines(fs, "none.txt"); }), ENOENT);
}

// Record 0, negative numbers and numbers whose offset would overflow throw out_of_range and write
// nothing. A record length of 0 is refused when the RecordFile is built.
TEST(RecordFile, RecordNumbersStartAtOne) {
  MemoryFileSystem fs;
  auto file = fs.Open("card.dat", OpenMode::kReplace);
  RecordFile records(*file, 288);
  EXPECT_THROW(records.Read(0), std::out_of_range);
  EXPECT_THROW(records.Write(-1, "x"), std::out_of_range);
  EXPECT_THROW(records.Read(INT64_MAX), std::out_of_range);
  EXPECT_EQ(fs.FileBytes("card.dat"), "");
  EXPECT_THROW(RecordFile(*file, 0), std::invalid_argument);
}

// An exact spelling wins. Otherwise the first entry in byte order that matches with ASCII letters
// folded is taken, so "cARD.DAT" picks CARD.DAT over Card.Dat and card.dat. Trailing blanks count
// as part of the name.
TEST(DosNames, MatchesExactlyFirstThenIgnoringCaseInByteOrder) {
  const std::vector<std::string> entries = {"card.dat", "Card.Dat", "CARD.DAT", "\xC9t\xE9"};
  const struct {
    const char* wanted;
    std::optional<std::string> match;
  } cases[] = {
      {"card.dat", "card.dat"},    {"Card.Dat", "Card.Dat"},  {"CARD.DAT", "CARD.DAT"},
      {"cARD.DAT", "CARD.DAT"},    {"card.da", std::nullopt}, {"card.dat ", std::nullopt},
      {"\xC9T\xE9", "\xC9t\xE9"},  // only ASCII letters fold
      {"\xE9t\xE9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchDosName(c.wanted, entries), c.match) << c.wanted;
  EXPECT_EQ(MatchDosName("x", {}), std::nullopt);
}

// The folder part keeps "/" for an entry at the root and is empty for a bare name, so JoinPath
// gives back each path exactly.
TEST(DosNames, SplitsAndJoinsPaths) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"card.dat", "", "card.dat"},
      {"/card.dat", "/", "card.dat"},
      {"bbs/node1/door.sys", "bbs/node1", "door.sys"},
      {"/bbs/door.sys", "/bbs", "door.sys"},
      {"./x", ".", "x"},
  };
  for (const auto& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(JoinPath(parts.folder, parts.name), c.path);
  }
}

// Several errno values share one code, and both EINVAL and 0 give 57.
TEST(FailureCodes, MapsErrnoToTheDoorsCodes) {
  const struct {
    int errnum;
    int code;
  } cases[] = {
      {EBADF, 52},   {ENOENT, 53},  {EIO, 57},    {EEXIST, 58}, {ENOSPC, 61},       {EDQUOT, 61},
      {EFBIG, 61},   {EACCES, 70},  {EPERM, 70},  {EROFS, 70},  {EISDIR, 75},       {EBUSY, 75},
      {ETXTBSY, 75}, {EAGAIN, 75},  {EMFILE, 75}, {ENFILE, 75}, {ENAMETOOLONG, 64}, {ENODEV, 68},
      {ENXIO, 68},   {ENOTDIR, 76}, {EINVAL, 57}, {0, 57},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureCodeForErrno(c.errnum), c.code) << c.errnum;
}

// The message is "cannot", the action, the path when one is given, then the system's text for the
// errno; Retold puts a description before the path. ThrowErrno takes whatever errno holds when it
// is called.
TEST(FailureCodes, ErrorsSayWhatFailedWhereAndWhy) {
  EXPECT_STREQ(PlatformError(ENOENT, "open", "/bbs/DOOR.SYS").what(),
               "cannot open /bbs/DOOR.SYS: No such file or directory");
  EXPECT_STREQ(PlatformError(EIO, "read").what(), "cannot read: Input/output error");
  EXPECT_STREQ(
      PlatformError(ENOENT, "open", "/bbs/node1.cfg").Retold("the configuration file").what(),
      "cannot open the configuration file /bbs/node1.cfg: No such file or directory");
  errno = ENOSPC;
  try {
    ThrowErrno("write", "card.dat");
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.errnum(), ENOSPC);
    EXPECT_EQ(error.path(), "card.dat");
  }
}

}  // namespace
}  // namespace tessaly
