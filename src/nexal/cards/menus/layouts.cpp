#include "nexal/cards/menus/layouts.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/boxit.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/proper_case.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

using tessaly::Session;

enum class Piece { kName, kTitle, kCompany, kStreet, kCityStateZip, kSlogan, kPhone, kFax, kFeed };

enum class Place { kColumn, kZone, kCentred };

struct Placement {
  int row;
  Piece piece;
  Place place;
  int column = 0;  // kColumn: where the text starts; kZone: where the zone starts
  int width = 0;   // kZone only
};

constexpr Placement Zone(int row, Piece piece, int start, int width) {
  return {row, piece, Place::kZone, start, width};
}
constexpr Placement At(int row, Piece piece, int column) {
  return {row, piece, Place::kColumn, column, 0};
}
constexpr Placement Centred(int row, Piece piece) {
  return {row, piece, Place::kCentred};
}

using P = Piece;

// Layout 2's two line feeds between the address and the slogan (a caller
// without ANSI sees the slogan apart from the rest).
constexpr Placement kTwoLineFeeds{0, P::kFeed, Place::kColumn};

// Each layout's texts in the order they are shown (the order matters where
// two texts share a row, and to a caller without ANSI, who gets them in turn).
// clang-format off
constexpr std::array kLayout1 = {
    Zone(7, P::kName, 4, 30),
    Zone(8, P::kTitle, 4, 30),
    Zone(8, P::kCompany, 49, 30),
    Centred(13, P::kSlogan),
    Zone(17, P::kStreet, 4, 40),
    Zone(18, P::kCityStateZip, 4, 40),
    At(17, P::kPhone, 50),
    At(18, P::kFax, 50),
};
constexpr std::array kLayout2 = {
    Centred(7, P::kName),
    Centred(8, P::kTitle),
    Centred(10, P::kCompany),
    Centred(11, P::kPhone),
    Centred(12, P::kFax),
    Centred(14, P::kStreet),
    Centred(15, P::kCityStateZip),
    kTwoLineFeeds,
    Centred(17, P::kSlogan),
};
constexpr std::array kLayout3 = {
    Centred(7, P::kSlogan),
    Centred(9, P::kName),
    Centred(10, P::kTitle),
    Centred(11, P::kStreet),
    Centred(12, P::kCityStateZip),
    Centred(13, P::kPhone),
    Centred(14, P::kFax),
    Centred(16, P::kCompany),
};
constexpr std::array kLayout4 = {
    At(7, P::kPhone, 5),
    At(7, P::kFax, 50),
    Centred(9, P::kName),
    Centred(10, P::kTitle),
    Centred(12, P::kSlogan),
    Zone(16, P::kStreet, 4, 40),
    Zone(17, P::kCityStateZip, 4, 40),
    Zone(17, P::kCompany, 40, 30),
};
constexpr std::array kLayout5 = {
    Zone(7, P::kStreet, 4, 40),
    Zone(8, P::kCityStateZip, 4, 40),
    At(7, P::kPhone, 55),
    At(8, P::kFax, 55),
    Centred(10, P::kName),
    Centred(11, P::kTitle),
    Centred(13, P::kCompany),
    Centred(16, P::kSlogan),
};
constexpr std::array kLayout6 = {
    Centred(8, P::kSlogan),
    Zone(10, P::kStreet, 4, 40),
    Zone(11, P::kCityStateZip, 4, 40),
    Centred(13, P::kName),
    Centred(14, P::kPhone),
    Centred(15, P::kFax),
    Zone(17, P::kTitle, 50, 30),
    Zone(17, P::kCompany, 4, 40),
};
// clang-format on

std::span<const Placement> LayoutOf(int card_type) {
  switch (card_type) {
    case 1:
      return kLayout1;
    case 2:
      return kLayout2;
    case 3:
      return kLayout3;
    case 4:
      return kLayout4;
    case 5:
      return kLayout5;
    case 6:
      return kLayout6;
    default:
      return {};
  }
}

// Puts a text field into proper case in the card itself, at its full stored
// width (so the numeral rule only sees a text that fills the field), and
// gives the text to show.
std::string ProperField(std::string& field, std::size_t width) {
  field = tessaly::FixedField(field, width);
  tessaly::ProperCase(field);
  return tessaly::TrimRight(field);
}

std::string TextOf(CardRecord& card, Piece piece) {
  switch (piece) {
    case P::kName:
      return ProperField(card.Name, kNameWidth);
    case P::kTitle:
      return ProperField(card.Title, kTitleWidth);
    case P::kCompany:
      return ProperField(card.Company, kCompanyWidth);
    case P::kStreet:
      return ProperField(card.Street, kStreetWidth);
    case P::kCityStateZip:
      return ProperField(card.CityStateZip, kCityStateZipWidth);
    case P::kSlogan:
      return ProperField(card.Slogan, kSloganWidth);
    case P::kPhone:
      return PhoneLine(card.Phone);
    case P::kFax:
      return FaxLine(card.Fax);
    case P::kFeed:
      break;
  }
  return {};
}

std::string NumberLine(std::string_view label, std::string_view number) {
  const std::string field = tessaly::FixedField(number, kPhoneWidth);
  return std::string(label) + "(" + field.substr(0, 3) + ")" + field.substr(3, 3) + "-" +
         field.substr(6, 4);
}

}  // namespace

int ZoneColumn(int start, int width, std::string_view text) {
  const int length = static_cast<int>(tessaly::TrimRight(text).size());
  return start + tessaly::ToInt32((width - length) / 2.0);
}

std::string PhoneLine(std::string_view phone) {
  return NumberLine("Phone : ", phone);
}
std::string FaxLine(std::string_view fax) {
  return NumberLine("Fax   : ", fax);
}

namespace {

// The box and the texts in their places; gives the texts in the order shown.
std::vector<std::string> DrawLaidOut(Session& s, CardRecord& card,
                                     std::span<const Placement> layout) {
  tessaly::BoxShape box{.top = 5,
                        .left = 2,
                        .bottom = 20,
                        .right = 79,
                        .style = 1,
                        .borderFore = card.BorderColor,
                        .borderBack = 0,
                        .fillFore = card.BackColor,
                        .fillBack = card.BackColor,
                        .fillChar = 32,
                        .shadowBack = 1,
                        .title = "",
                        .titleFore = 0,
                        .titleBack = 0};
  tessaly::DrawBox(s, box);

  std::vector<std::string> texts;
  for (const Placement& at : layout) {
    if (at.piece == P::kFeed) {
      tessaly::LineFeed(s, 2);
      continue;
    }
    std::string text = TextOf(card, at.piece);
    int column = 0;
    if (at.place == Place::kColumn) column = at.column;
    if (at.place == Place::kZone) column = ZoneColumn(at.column, at.width, text);
    tessaly::ShowText(s, text,
                      {.fore = card.ForeColor,
                       .back = card.BackColor,
                       .row = at.row,
                       .column = column,
                       .center = at.place == Place::kCentred ? 1 : 0,
                       .markup = 1});
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

void DrawCard(Session& s, CardRecord& card) {
  const std::span<const Placement> layout = LayoutOf(card.CardType);
  if (layout.empty()) return;
  if (s.caller.AnsiMode != 0 || s.display.LocalMode != 0) {
    DrawLaidOut(s, card, layout);
    return;
  }
  // Without cursor positioning the frame and the texts would reach the caller
  // run together: the sysop sees the card laid out, the caller reads its texts
  // one to a line.
  std::vector<std::string> texts;
  {
    const tessaly::OutputOnly sysop(s, tessaly::OutputOnly::Side::kSysop);
    texts = DrawLaidOut(s, card, layout);
  }
  const tessaly::OutputOnly caller(s, tessaly::OutputOnly::Side::kCaller);
  for (const std::string& text : texts) {
    const std::string line = tessaly::TrimRight(text);
    if (line.empty()) continue;
    tessaly::ShowText(s, line,
                      {.fore = card.ForeColor, .back = card.BackColor, .newLine = 1, .markup = 1});
  }
}

void DrawCard(Session& s, CardState& cards) {
  DrawCard(s, cards.Card);
}

}  // namespace nexal
