#pragma once
// Card-directory session tests: a remote caller with time to spare, cards to
// put in card.dat, keys typed one by one, and what the caller saw.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "nexal/cards/store/card_record.hpp"
#include "support/test_door.hpp"
#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/session/session_time.hpp"

namespace nexal::testing {

using tessaly::Millis;

// The default test day, 12-10-1996.
inline constexpr double kTestDay = 2450428;

// A layout-1 card in yellow on blue with a light cyan frame, no attachment.
inline CardRecord MakeCard(std::string name, std::string company = "Acme Widgets",
                           double entered_on = kTestDay) {
  CardRecord card;
  card.BorderColor = 11;
  card.BackColor = 1;
  card.ForeColor = 14;
  card.CardType = 1;
  card.Name = std::move(name);
  card.Title = "Chief Tinkerer";
  card.Street = "12 Elm Street";
  card.CityStateZip = "Springfield Il 62701";
  card.Phone = "5551234567";
  card.Fax = "5559876543";
  card.Company = std::move(company);
  card.Slogan = "We Make Widgets Work";
  card.Attachment = kNoAttachment;
  card.EnteredOn = entered_on;
  return card;
}

inline std::string CardBytes(const std::vector<CardRecord>& cards) {
  std::string bytes;
  for (const CardRecord& card : cards) bytes += EncodeCardRecord(card);
  return bytes;
}

// A caller on line 1 with ANSI, an hour left, who came in at the door's start.
inline void PrepareCaller(tessaly::testing::TestDoor& door) {
  tessaly::Session& s = door.session;
  door.StartRemote();
  s.caller.DropFileType = tessaly::kDoorSys;
  s.caller.UserName = "ANN CALLER";
  s.caller.ComPort = 1;
  s.caller.TimeAllowed = 60;
  const tessaly::CivilTime now = door.clock.Now();
  s.caller.LogonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  s.time.DoorStartMinute = s.caller.LogonMinute;
  tessaly::ComputeTimeLeft(s);
}

// The caller types each entry ten seconds after the previous one, the first
// ten seconds from now: the door is waiting at a prompt by then, so no key is
// ever taken by something that merely peeks at the line (a display file).
// Returns when the last one arrives.
inline Millis Type(tessaly::testing::TestDoor& door, std::initializer_list<std::string_view> keys) {
  Millis at = door.clock.Ticks();
  for (const std::string_view key : keys) door.comm.Receive(std::string(key), at += 10'000);
  return at;
}

// Runs `body` until it waits for a key that never comes (from `last_key` on):
// the screens are left as the caller sees them at that prompt. True when it
// stopped there.
template <typename Body>
bool RunUntilWaiting(tessaly::testing::TestDoor& door, Millis last_key, Body body) {
  door.waiter.set_limit(last_key + 5'000);
  return door.RunUntilEnd(body) == tessaly::VirtualTimeExhausted::kExitCode;
}

// The caller's bytes without the ANSI sequences: what he reads, in order.
inline std::string Visible(std::string_view sent) {
  std::string text;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != '\x1b') {
      text += sent[i];
      continue;
    }
    if (i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
    }
  }
  return text;
}

// The numbers that follow each `label` in a text (blanks skipped), in order:
// which cards the caller was shown.
inline std::vector<int> NumbersAfter(std::string_view text, std::string_view label) {
  std::vector<int> numbers;
  for (std::size_t at = text.find(label); at != std::string_view::npos;
       at = text.find(label, at + 1)) {
    std::size_t i = at + label.size();
    while (i < text.size() && text[i] == ' ') ++i;
    int n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
    numbers.push_back(n);
  }
  return numbers;
}

inline std::size_t Occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace nexal::testing
