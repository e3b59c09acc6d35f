/*
 * Drives DownloadAttachment through a test door and checks which transfer script, if any, it
 * starts and what it sends to the caller. The fixture prepares a caller, seeds download scripts
 * and an upload script, gives the card an attachment name, and starts the cursor on row 5. Run
 * returns true when the function returns on its own. Tests cover how the protocol reply maps to a
 * script and its arguments, the exact dialogue bytes, a reply timeout, and attachment names that
 * are never sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nexal/cards/menus/attachments.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::MakeCard;
using testing::PrepareCaller;
using testing::Type;
using testing::Visible;

class DownloadAttachmentTest : public ::testing::Test {
 protected:
  DownloadAttachmentTest() {
    PrepareCaller(door);
    // xup.bat sits beside the download scripts; only the download ones are expected to run.
    for (const char* script : {"xdown.bat", "YDOWN.BAT", "zdown.bat", "xup.bat"})
      door.files.SetFile(script, "#!/bin/sh\n");
    cards.Card = MakeCard("Ann Example");
    cards.Card.Attachment = "14050906.CCC";
    // With the cursor on row 5, the dialogue's first line lands on row 5, as TheDialogue checks.
    s.display.CursorRow = 5;
  }
  bool Run(std::int64_t card_number) {
    return !door.RunUntilEnd([&] { DownloadAttachment(s, cards, card_number); }).has_value();
  }

  TestDoor door;
  tessaly::Session& s = door.session;
  CardState cards;
};

TEST_F(DownloadAttachmentTest, TheChosenProtocolsScriptGetsPortAndName) {
  const struct {
    const char* reply;
    std::optional<std::string> program;
    bool cleared;
  } cases[] = {
      {"x\r", "./xdown.bat", true}, {"Y\r", "./YDOWN.BAT", true}, {"z\r", "./zdown.bat", true},
      {"A\r", std::nullopt, false}, {"a\r", std::nullopt, false}, {"Q\r", std::nullopt, true},
      {"\r", std::nullopt, true},
  };
  // Each case gets a fresh door so Runs() holds only that case's launches.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    TestDoor fresh;
    PrepareCaller(fresh);
    for (const char* script : {"xdown.bat", "YDOWN.BAT", "zdown.bat"})
      fresh.files.SetFile(script, "#!/bin/sh\n");
    CardState one;
    one.Card = cards.Card;
    // Type queues the whole reply line; with no reply queued the prompt times out, as in
    // ATimeOutRunsNothing.
    Type(fresh, {c.reply});
    // The function must return by itself rather than being ended by the door.
    ASSERT_FALSE(fresh.RunUntilEnd([&] { DownloadAttachment(fresh.session, one, 7); }));

    const std::vector<tessaly::ProgramRun>& runs = fresh.processes.Runs();
    if (c.program) {
      ASSERT_EQ(runs.size(), 1u);
      // x, Y and z each run the script named after that letter, spelled exactly as seeded,
      // including YDOWN.BAT in capitals.
      EXPECT_EQ(runs[0].program, *c.program);
      // The arguments are "1" and the attachment name; the card number 7 does not appear among
      // them.
      EXPECT_EQ(runs[0].args, (std::vector<std::string>{"1", "14050906.CCC"}));
      EXPECT_EQ(runs[0].stdin_fd, -1);
      EXPECT_EQ(runs[0].stdout_fd, -1);
    } else {
      // A in either case, Q and an empty reply run nothing; of these, only A leaves the screen
      // uncleared.
      EXPECT_THAT(runs, IsEmpty());
    }
    // Every reply but "A" clears the screen afterwards.
    EXPECT_EQ(fresh.ScreenRow(1).empty(), c.cleared);
  }
}

TEST_F(DownloadAttachmentTest, TheDialogue) {
  Type(door, {"a\r"});
  ASSERT_TRUE(Run(5));
  // Card number 5 shows as "5.CRD", each option line is placed on its own row from 10 to 13, and
  // the empty grey prompt on row 14 is then written over by the echoed reply.
  EXPECT_EQ(door.comm.sent(),
            "\x1b[5;1f\x1b[1;33;40mDownload File Attach:  5.CRD\x1b[0m\r\n"
            "\r\n\r\n"
            "\x1b[8;1f\x1b[1;37;40m File Transfer Protocol :\x1b[0m\r\n"
            "\r\n"
            "\x1b[10;1f\x1b[0;36;40m [\x1b[0m\x1b[1;31;40mX\x1b[0m\x1b[0;36;40m]modem\x1b[0m\r\n"
            "\x1b[11;1f\x1b[0;36;40m [\x1b[0m\x1b[1;31;40mY\x1b[0m\x1b[0;36;40m]modem\x1b[0m\r\n"
            "\x1b[12;1f\x1b[0;36;40m [\x1b[0m\x1b[1;31;40mZ\x1b[0m\x1b[0;36;40m]modem\x1b[0m\r\n"
            "\x1b[13;1f\x1b[0;36;40m [\x1b[0m\x1b[1;31;40mA\x1b[0m\x1b[0;36;40m]bort\x1b[0m\r\n"
            "\x1b[14;1f\x1b[1;30;47m\x1b[0m"         // the empty prompt, grey
            "\x1b[14;1f\x1b[1;31;40ma\x1b[0m\r\n");  // the echo, light red, then Enter
  EXPECT_EQ(door.ScreenRow(5), "Download File Attach:  5.CRD");
  EXPECT_EQ(door.ScreenRow(13), " [A]bort");
  EXPECT_THAT(door.processes.Runs(), IsEmpty());
}

TEST_F(DownloadAttachmentTest, ATimeOutRunsNothing) {
  // No keys are queued, so the prompt times out; nothing runs, and a blank row 5 shows the screen
  // was cleared afterwards.
  ASSERT_TRUE(Run(5));
  EXPECT_THAT(door.processes.Runs(), IsEmpty());
  EXPECT_EQ(door.ScreenRow(5), "");
}

TEST_F(DownloadAttachmentTest, OnlyANameOfTheUploadFormIsSent) {
  // Every name is seeded as an existing file, so any refusal comes from the name itself: paths,
  // hidden names, door files, scripts and names off the attachment's length or extension are all
  // turned away.
  for (const char* field : {"/etc/passwd", "../x", ".hidden", "NONE", "none", "", "door.cfg",
                            "TESSALY.ERR", "DOOR.SYS", "2.asc", "zdown.bat", "a.ccc", "1405090.CCC",
                            "14050906.CC", "14050906.CMP", "1405090x.ccc"}) {
    SCOPED_TRACE(field);
    door.files.SetFile(field, "private");
    cards.Card.Attachment = field;
    Type(door, {"x\r"});
    ASSERT_TRUE(Run(5));
    EXPECT_THAT(door.processes.Runs(), IsEmpty());
    // Nothing at all reaches the caller, not even the dialogue.
    EXPECT_EQ(door.comm.sent(), "");
  }
}

}  // namespace
}  // namespace nexal
