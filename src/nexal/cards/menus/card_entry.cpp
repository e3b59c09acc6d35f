#include "nexal/cards/menus/card_entry.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nexal/cards/exchange/exchange_files.hpp"
#include "nexal/cards/menus/card_views.hpp"
#include "nexal/cards/menus/layouts.hpp"
#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/menus/upload.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace nexal {
namespace {

using tessaly::Session;

// One short text field of the dialogue: its prompt on the grey title bar and
// where the reply goes.
struct ShortField {
  std::string_view prompt;
  std::size_t width;
  std::string CardRecord::*field;
  bool line_feed_after = false;
};

constexpr std::array<ShortField, 7> kShortFields{{
    {"Enter Your Name [^30 Characters Max^] : ", kNameWidth, &CardRecord::Name, true},
    {"Enter Your Title [^30 Characters Max^] : ", kTitleWidth, &CardRecord::Title},
    {"Street Address [^40 Characters Max^]: ", kStreetWidth, &CardRecord::Street},
    {"City/State/Zip [^40 Characters Max^]: ", kCityStateZipWidth, &CardRecord::CityStateZip},
    {" Enter Your Phone # [^10 Characters Max^] : ", kPhoneWidth, &CardRecord::Phone},
    {" Enter Your Fax # [^10 Characters Max^] : ", kFaxWidth, &CardRecord::Fax},
    {" Enter Company Name [^30 Characters Max^] : ", kCompanyWidth, &CardRecord::Company},
}};

// The colour names as the caller sees them; GREEN and YELLOW end in a blank.
constexpr std::array<std::string_view, 16> kColourEntries{
    " 0 - BLACK", " 1 - BLUE",      " 2 - GREEN ",   " 3 - CYAN",
    " 4 - RED",   " 5 - MAGENTA",   " 6 - YELLOW ",  " 7 - WHITE",
    " 8 - GRAY",  " 9 - LBLUE",     " 10 - LGREEN",  " 11 - LCYAN",
    " 12 - LRED", " 13 - LMAGENTA", " 14 - LYELLOW", " 15 - LWHITE",
};

// One colour question: how many colours its table offers, its prompt and colour.
struct ColourQuestion {
  int colours;  // 16, or 8 for a background
  std::string_view prompt;
  int prompt_fore;
  int reply_length;
};

constexpr ColourQuestion kForeQuestion{
    16, " Please Enter the Color # for your Cards ForeGround Color : ", 13, 2};
constexpr ColourQuestion kBackQuestion{8, " Please Enter Background Color for your Card : ", 6, 1};
constexpr ColourQuestion kBorderQuestion{
    16, " Please Enter the Color # for your Card Border : ", 13, 2};

// A reply's number: the number it starts with (0 when none), rounded half to even.
std::int16_t ReplyNumber(const std::string& reply) {
  return tessaly::Int16Value(reply);
}

void ShowColourTable(Session& s, int colours) {
  tessaly::ClearScreen(s, 0);
  PrintMessage(s, "                             C O L O R  T A B L E", 8);
  PrintMessage(s, "                            ======================", 14);
  PrintMessage(s, "COLOR # - NAME", 15);
  PrintMessage(s, std::string(69, '-'), 7);
  for (int colour = 0; colour < colours; ++colour) {
    PrintMessage(s, kColourEntries[static_cast<std::size_t>(colour)], 10);
  }
}

// Asks until the reply is one of the table's colours.
std::int16_t AskColour(Session& s, const ColourQuestion& question) {
  for (;;) {
    ShowColourTable(s, question.colours);
    tessaly::LineFeed(s, 1);
    PrintMessage(s, question.prompt, question.prompt_fore, 0, false);
    const std::int16_t colour = ReplyNumber(ReadReply(s, question.reply_length));
    if (colour >= 0 && colour < question.colours) return colour;
  }
}

// Asks until the caller picks one of the six layouts, showing them each time.
std::int16_t AskCardType(Session& s, CardRecord& card) {
  for (;;) {
    tessaly::ClearScreen(s, 0);
    card.EnteredOn = TodayDayNumber(s);
    card.Attachment = tessaly::FixedField(kNoAttachment, kAttachmentWidth);
    PrintMessage(s, " The following type of Business Card type are available:", 2);
    tessaly::PressEnter(s);
    tessaly::ClearScreen(s, 0);
    std::string samples = s.caller.AnsiMode != 0 ? "2.ans" : "2.asc";
    tessaly::ShowFile(s, samples);
    PrintMessageAt(s, "Enter Business Card Type (1-6) : ", 15, 0, 23, 2, false);
    const std::int16_t type = ReplyNumber(ReadReply(s, 1));
    if (type >= 1 && type <= 6) return type;
  }
}

void AskShortFields(Session& s, CardRecord& card) {
  tessaly::ClearScreen(s, 0);
  DrawBlockBars(s);
  for (std::size_t i = 0; i < kShortFields.size(); ++i) {
    const ShortField& f = kShortFields[i];
    if (i > 0) {
      tessaly::ClearScreen(s, 0);
      DrawBlockBars(s);
    }
    PrintMessageAt(s, f.prompt, 0, 7, 2, 2, false);
    // Stored at the field's full width, as read from the file: the preview's
    // proper case treats a full-width text differently.
    card.*f.field = tessaly::FixedField(ReadReply(s, static_cast<int>(f.width)), f.width);
    if (f.line_feed_after) tessaly::LineFeed(s, 1);
  }
}

}  // namespace

void EnterCard(Session& s, CardState& cards) {
  CardRecord& card = cards.Card;
  card.CardType = AskCardType(s, card);
  AskShortFields(s, card);

  tessaly::ClearScreen(s, 0);
  PrintMessage(s, " Enter a 'Slogon' or Description to put on your card [70 Characters Max] : ", 2);
  card.Slogan = tessaly::FixedField(ReadReply(s, static_cast<int>(kSloganWidth)), kSloganWidth);

  card.ForeColor = AskColour(s, kForeQuestion);
  card.BackColor = AskColour(s, kBackQuestion);
  card.BorderColor = AskColour(s, kBorderQuestion);

  tessaly::ClearScreen(s, 0);
  PrintMessage(s, "Would you like to upload an Ascii/Ansi Display file for your Card [^Y^/^N^] ",
               11, 0, false);
  bool nothing_received = false;
  if (tessaly::Upper(ReadReply(s, 1)) == "Y") {
    UploadAttachment(s, cards);
    nothing_received = !HasAttachment(card);
  }

  // The preview leaves the texts in proper case, and so they are saved.
  tessaly::ClearScreen(s, 0);
  if (nothing_received) {
    tessaly::ShowText(s, "No file was received; the card is saved without an attachment.",
                      {.fore = 12, .row = 2, .column = 1, .newLine = 1, .center = 1});
  }
  DrawCard(s, cards);
  tessaly::ShowText(
      s, "Save: [^Y^/^N^] : ",
      {.fore = 3, .back = 0, .row = 22, .column = 2, .newLine = 0, .center = 1, .markup = 1});
  if (tessaly::Upper(ReadReply(s, 1)) == "N") return;
  AppendCard(s.platform.files, card);
  ++cards.CardsEntered;
  WriteExchangeFiles(s, card);
}

}  // namespace nexal
