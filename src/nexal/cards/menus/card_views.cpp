/*
 * Shows one card with its heading and asks for a single key, for three listings. ShowCard prints
 * the heading, the attachment note and the card itself. Each view then moves CardPosition's
 * CardNumber according to the key and returns. The calling loop reads and shows the card at the
 * new number and stops once CardNumber runs past CardCount. Q closes the card file through Quit.
 */
#include "nexal/cards/menus/card_views.hpp"

#include <optional>
#include <string_view>

#include "nexal/cards/menus/attachments.hpp"
#include "nexal/cards/menus/layouts.hpp"
#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::NumberText;
using tessaly::Session;
using tessaly::TrimmedNumber;

namespace {

// The prompts differ only in the keys offered; every view reads its one key through AskKey.
constexpr std::string_view kRecordPrompt =
    "                [@P@]revious [@N@]ext [@D@]ownload or [^Q^]uit : ";
constexpr std::string_view kFoundPrompt =
    "                    [@N@]ext [@D@]ownload or [^Q^]uit : ";
constexpr std::string_view kNewPrompt =
    "          [@P@]revious [@N@]ext [@D@]ownload Extended Info [^Q^]uit:";

// The record view numbers the card in plain form, the other two views trimmed.
enum class Heading { kRecord, kListed };

void ShowCard(Session& s, CardState& cards, const CardPosition& at, Heading heading) {
  const CardRecord& card = cards.Card;
  const std::string date = EntryDate(card.EnteredOn);
  // The record heading writes numbers in plain form with the sign place; the listed heading trims
  // them.
  if (heading == Heading::kRecord) {
    PrintMessage(s,
                 "| Business Card # ^" + NumberText(at.CardNumber) + "^ of ^" +
                     NumberText(at.CardCount) + "^ Entered On " + date,
                 7);
  } else {
    PrintMessage(s,
                 "||| Business Card # ^" + TrimmedNumber(at.CardNumber) + "^ of ^" +
                     TrimmedNumber(at.CardCount) + "^ Entered On " + date,
                 7);
  }
  if (HasAttachment(card)) {
    PrintMessage(s, "*There is Extended Information Available for Download.", 14);
  }
  DrawCard(s, cards);
}

std::string AskKey(Session& s, std::string_view prompt) {
  PrintMessageAt(s, prompt, 3, 0, 23, 3, false);
  // Upper-casing the one-key reply makes "q" and "Q" act alike.
  return tessaly::Upper(ReadReply(s, 1));
}

ViewEnd Quit(CardPosition& at) {
  at.file.Close();
  return ViewEnd::kQuit;
}

void Previous(CardPosition& at) {
  // P on card 1 stays on card 1, so the same card is shown again.
  if (--at.CardNumber < 1) at.CardNumber = 1;
}

}  // namespace

std::string EntryDate(double entered_on) {
  const CalendarDate date = DayToDate(entered_on);
  return "`" + NumberText(date.month) + "`/`" + NumberText(date.day) + "`/`" +
         NumberText(date.year) + "`";
}

bool HasAttachment(const CardRecord& card) {
  return AttachmentFileName(card.Attachment).has_value();
}

ViewEnd ShowRecordCard(Session& s, CardState& cards, CardPosition& at) {
  tessaly::ClearScreen(s, 0);
  ShowCard(s, cards, at, Heading::kRecord);
  const std::string key = AskKey(s, kRecordPrompt);
  if (key == "Q") return Quit(at);
  if (key == "P") Previous(at);
  if (key == "N") ++at.CardNumber;
  // D on a card without an attachment does nothing; like any other key, it leaves the position
  // unchanged, and the same card comes back.
  if (key == "D" && HasAttachment(cards.Card)) DownloadAttachment(s, cards, at.CardNumber);
  return ViewEnd::kGoOn;
}

ViewEnd ShowNewCard(Session& s, CardState& cards, CardPosition& at) {
  tessaly::ClearScreen(s, 0);
  ShowCard(s, cards, at, Heading::kListed);
  tessaly::LineFeed(s, 1);
  const std::string key = AskKey(s, kNewPrompt);
  if (key == "Q") return Quit(at);
  // Unlike the other views, D here does not download: the named file is displayed through
  // ShowFile.
  if (key == "D") {
    if (std::optional<std::string> name = AttachmentFileName(cards.Card.Attachment)) {
      tessaly::ShowFile(s, *name);
    } else {
      tessaly::ClearScreen(s, 0);
      PrintMessage(s, "No Attachment.", 12);
      tessaly::PressEnter(s);
    }
  }
  if (key == "P") Previous(at);
  if (key == "N") ++at.CardNumber;
  return ViewEnd::kGoOn;
}

ViewEnd ShowFoundCard(Session& s, CardState& cards, CardPosition& at) {
  ShowCard(s, cards, at, Heading::kListed);
  const std::string key = AskKey(s, kFoundPrompt);
  if (key == "Q") return Quit(at);
  // There is no P here: the search only moves forward.
  if (key == "N") ++at.CardNumber;
  if (key == "D" && HasAttachment(cards.Card)) DownloadAttachment(s, cards, at.CardNumber);
  return ViewEnd::kGoOn;
}

}  // namespace nexal
