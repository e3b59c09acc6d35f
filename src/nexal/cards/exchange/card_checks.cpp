/*
 * Checks an incoming card field by field in a fixed order and reports only the first problem, as a
 * short sentence for the sysop. An empty string means the field or the card passed. Numbers get
 * inclusive range checks, texts a width and control-byte check, and the entry day must be
 * plausible and whole.
 */
#include "nexal/cards/exchange/card_checks.hpp"

#include <cmath>
#include <cstdio>

#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/platform/conventions/numbers.hpp"

namespace nexal {
namespace {

// Both bounds pass: for layout 1-6, both 1 and 6 pass, while 9 gives "layout 9 is not 1-6".
std::string RangeProblem(const char* what, int value, int low, int high) {
  if (value >= low && value <= high) return {};
  return std::string(what) + " " + tessaly::TrimmedNumber(value) + " is not " +
         tessaly::TrimmedNumber(low) + "-" + tessaly::TrimmedNumber(high);
}

// A day with a fraction fails even when IsPlausibleDay accepts it.
std::string DayProblem(double day_number) {
  if (IsPlausibleDay(day_number) && day_number == std::floor(day_number)) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", day_number);
  return std::string("day number ") + text + " is no day of the years 1900-9999";
}

}  // namespace

std::string TextProblem(std::string_view what, std::string_view text, std::size_t width) {
  // Length is checked before content, so an overlong text reports its length even when it also
  // holds control bytes.
  if (text.size() > width) {
    return std::string(what) + " is " + std::to_string(text.size()) + " characters, more than " +
           std::to_string(width);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Below 32 and DEL move the caller's cursor or ring his bell instead of showing.
    if (byte < 32 || byte == 127) {
      // Columns count from 1: a tab as the third byte gives "holds control byte 9 at column 3".
      return std::string(what) + " holds control byte " + std::to_string(byte) + " at column " +
             std::to_string(i + 1);
    }
  }
  return {};
}

std::string CardProblem(const CardRecord& card) {
  // Every check runs before the loop; the list's order decides which problem is reported when
  // several apply.
  for (const std::string& problem : {
           RangeProblem("border colour", card.BorderColor, 0, 15),
           RangeProblem("background colour", card.BackColor, 0, 7),
           RangeProblem("text colour", card.ForeColor, 0, 15),
           RangeProblem("layout", card.CardType, 1, 6),
           TextProblem("name", card.Name, kNameWidth),
           TextProblem("title", card.Title, kTitleWidth),
           TextProblem("street", card.Street, kStreetWidth),
           TextProblem("city/state/zip", card.CityStateZip, kCityStateZipWidth),
           TextProblem("phone", card.Phone, kPhoneWidth),
           TextProblem("fax", card.Fax, kFaxWidth),
           TextProblem("company", card.Company, kCompanyWidth),
           TextProblem("slogan", card.Slogan, kSloganWidth),
           TextProblem("attachment", card.Attachment, kAttachmentWidth),
           DayProblem(card.EnteredOn),
       }) {
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace nexal
