#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nexal/cards/menus/upload.hpp"
#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/processes/process.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;
using ::testing::HasSubstr;
using testing::PrepareCaller;
using testing::Type;
using testing::Visible;

const std::string kNone = "NONE        ";

class UploadAttachmentTest : public ::testing::Test {
 protected:
  UploadAttachmentTest() {
    PrepareCaller(door);
    for (const char* script : {"xup.bat", "yup.bat", "ZUP.BAT"}) door.files.SetFile(script, "");
    cards.Card.Attachment = "<before>";
  }
  // The name the upload takes: the clock when it starts.
  std::string NewName() const { return NewAttachmentName(door.clock.Now()); }
  void Upload() {
    ASSERT_EQ(door.RunUntilEnd([&] { UploadAttachment(s, cards); }), std::nullopt);
  }

  TestDoor door;
  tessaly::Session& s = door.session;
  CardState cards;
};

TEST_F(UploadAttachmentTest, TheProtocolMenu) {
  Type(door, {"a\r"});
  Upload();
  EXPECT_EQ(Visible(door.comm.sent()),
            "\r\n\r\n File Transfer Protocol :\r\n\r\n [X]modem\r\n [Y]modem\r\n [Z]modem\r\n"
            " [A]bort\r\na\r\n");
  // Keys in light red, the rest cyan; the answer is echoed in light red.
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[0;36;40m [\x1b[0m\x1b[1;31;40mX\x1b[0m"));
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[1;31;40ma\x1b[0m"));
}

TEST_F(UploadAttachmentTest, OutcomeByReply) {
  const struct {
    const char* reply;
    bool script_receives;  // the script leaves the file in the door's folder
    bool already_there;    // a file of the new name was there before
    const char* script;    // the script that runs, "" for none
    bool attached;
  } cases[] = {
      {"A\r", true, false, "", false},            // abort: nothing runs
      {"a\r", true, true, "", false},             // abort wins even over a file already there
      {"z\r", true, false, "./ZUP.BAT", true},    // the script received the file
      {"X\r", false, false, "./xup.bat", false},  // it did not
      {"y\r", true, true, "./yup.bat", true},     // the clock's name is taken: the next is used
      {"y\r", false, true, "./yup.bat", false},   // and the earlier upload is not taken for it
      {"Q\r", true, false, "", false},            // no such protocol, no file
      {"Q\r", true, true, "", false},             // no such protocol; the file there is another's
      {"\r", true, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + (c.already_there ? " (file there)" : ""));
    TestDoor fresh;
    PrepareCaller(fresh);
    for (const char* script : {"xup.bat", "yup.bat", "ZUP.BAT"}) fresh.files.SetFile(script, "");
    const std::string clock_name = NewAttachmentName(fresh.clock.Now());
    if (c.already_there) fresh.files.SetFile(clock_name, "<earlier upload>");
    tessaly::CivilTime next = fresh.clock.Now();
    ++next.second;
    const std::string name = c.already_there ? NewAttachmentName(next) : clock_name;
    fresh.processes.OnRun([&](const tessaly::ProgramRun& run) {
      // The name is claimed by an empty file while the transfer runs.
      EXPECT_EQ(fresh.files.FileBytes(run.args.at(1)), "");
      if (c.script_receives) fresh.files.SetFile(run.args.at(1), "<received>");
    });
    CardState entered;
    entered.Card.Attachment = "<before>";
    Type(fresh, {c.reply});
    ASSERT_EQ(fresh.RunUntilEnd([&] { UploadAttachment(fresh.session, entered); }), std::nullopt);

    if (*c.script == '\0') {
      EXPECT_TRUE(fresh.processes.Runs().empty());
    } else {
      ASSERT_EQ(fresh.processes.Runs().size(), 1u);
      const tessaly::ProgramRun& run = fresh.processes.Runs()[0];
      EXPECT_EQ(run.program, c.script);
      EXPECT_EQ(run.args, (std::vector<std::string>{"1", name}));
      EXPECT_EQ(run.stdin_fd, -1);
      EXPECT_EQ(run.stdout_fd, -1);
    }
    EXPECT_EQ(entered.Card.Attachment, c.attached ? name : kNone);
    // A name the upload did not fill is free again.
    EXPECT_EQ(fresh.files.FileBytes(name), c.attached ? std::optional<std::string>("<received>")
                                                      : std::nullopt);
    if (c.already_there) {
      EXPECT_EQ(fresh.files.FileBytes(clock_name), "<earlier upload>");
    }
  }
}

TEST_F(UploadAttachmentTest, TheNameIsTheClockWhenTheUploadStarts) {
  TestDoor late(tessaly::CivilTime{1995, 6, 21, 14, 5, 9, 0});
  PrepareCaller(late);
  late.files.SetFile("zup.bat", "");
  late.processes.OnRun(
      [&](const tessaly::ProgramRun& run) { late.files.SetFile(run.args.at(1), "<received>"); });
  CardState entered;
  Type(late, {"Z\r"});  // ten seconds later: the name is already taken
  ASSERT_EQ(late.RunUntilEnd([&] { UploadAttachment(late.session, entered); }), std::nullopt);
  EXPECT_EQ(entered.Card.Attachment, "14050906.CCC");
  EXPECT_EQ(late.files.FileBytes("14050906.CCC"), "<received>");
}

TEST_F(UploadAttachmentTest, AHangUpDuringTheTransferFreesTheName) {
  door.processes.OnRun([&](const tessaly::ProgramRun&) { door.comm.LoseCarrier(); });
  Type(door, {"z\r"});
  door.RunUntilEnd([&] { UploadAttachment(s, cards); });
  EXPECT_EQ(door.files.FileBytes(NewName()), std::nullopt);
}

TEST_F(UploadAttachmentTest, AMissingScriptUploadsNothing) {
  door.files.Remove("ZUP.BAT");
  Type(door, {"z\r"});
  Upload();
  EXPECT_TRUE(door.processes.Runs().empty());
  EXPECT_EQ(cards.Card.Attachment, kNone);
}

TEST_F(UploadAttachmentTest, ALocalSessionHandsTheTerminalToTheScript) {
  door.StartLocal();
  bool suspended_during_run = false;
  door.processes.OnRun([&](const tessaly::ProgramRun& run) {
    suspended_during_run = door.terminal.suspended();
    door.files.SetFile(run.args.at(1), "<received>");
  });
  const std::string name = NewName();
  door.terminal.Press("x", 10'000);
  door.terminal.Press("\r", 10'000);
  Upload();
  EXPECT_TRUE(suspended_during_run);
  EXPECT_FALSE(door.terminal.suspended());
  EXPECT_EQ(cards.Card.Attachment, name);
}

}  // namespace
}  // namespace nexal
