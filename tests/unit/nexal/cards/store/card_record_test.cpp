/*
 * Pins the byte layout of card and visit records. EncodeCardRecord writes the colours and type as
 * 16-bit values with the low byte first, then fixed-width text fields padded with blanks or cut,
 * and ends with an 8-byte day number. DecodeCardRecord returns the text fields at full width and
 * reads input that is too short as if zero-filled.
 */
#include "nexal/cards/store/card_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nexal {
namespace {

using namespace std::string_literals;

CardRecord SampleCard() {
  CardRecord card;
  card.BorderColor = 9;
  card.BackColor = 1;
  // A negative colour and a type above 255 show that both bytes are written, low byte first: -2 is
  // FE FF and 0x0306 is 06 03.
  card.ForeColor = -2;
  card.CardType = 0x0306;
  card.Name = "Abcdefghijklmnopqrstuvwxyz012345678";  // 35: cut to 30
  card.Title = "Chief";
  card.Street = "12 Elm Street";
  card.CityStateZip = "Springfield, ST 12345";
  card.Phone = "5551234567";
  card.Fax = "55598765432";  // 11: cut to 10
  card.Company = "Nexal Ltd";
  card.Slogan = "\x82t\xE9 \xB0\xB1";  // CP437 bytes pass through untouched
  // NONE is shorter than its 12-byte field, so it is padded with blanks.
  card.Attachment = "NONE";
  card.EnteredOn = 2449719;
  return card;
}

struct FieldBytes {
  const char* field;
  std::size_t offset;
  std::string bytes;
};

TEST(CardRecordEncoding, FieldByField) {
  const std::string record = EncodeCardRecord(SampleCard());
  ASSERT_EQ(record.size(), kCardRecordLength);
  const FieldBytes fields[] = {
      {"BorderColor", 0, "\x09\x00"s},
      {"BackColor", 2, "\x01\x00"s},
      {"ForeColor", 4, "\xFE\xFF"s},
      {"CardType", 6, "\x06\x03"s},
      {"Name", 8, "Abcdefghijklmnopqrstuvwxyz0123"},
      {"Title", 38, "Chief" + std::string(25, ' ')},
      {"Street", 68, "12 Elm Street" + std::string(27, ' ')},
      {"CityStateZip", 108, "Springfield, ST 12345" + std::string(19, ' ')},
      {"Phone", 148, "5551234567"},
      {"Fax", 158, "5559876543"},
      {"Company", 168, "Nexal Ltd" + std::string(21, ' ')},
      {"Slogan", 198, "\x82t\xE9 \xB0\xB1" + std::string(64, ' ')},
      {"Attachment", 268, "NONE        "},
      {"EnteredOn", 280, "\x00\x00\x00\x80\x9B\xB0\x42\x41"s},
  };
  // The fields lie end to end, the last ending at 280 + 8 bytes. The widths adding up to the
  // record length means no byte is left outside a listed field.
  std::size_t covered = 0;
  for (const FieldBytes& f : fields) {
    EXPECT_EQ(record.substr(f.offset, f.bytes.size()), f.bytes) << f.field;
    covered += f.bytes.size();
  }
  EXPECT_EQ(covered, kCardRecordLength);
}

TEST(CardRecordEncoding, DecodingGivesFieldsAtFullWidth) {
  const CardRecord card = DecodeCardRecord(EncodeCardRecord(SampleCard()));
  EXPECT_EQ(card.BorderColor, 9);
  EXPECT_EQ(card.ForeColor, -2);
  EXPECT_EQ(card.CardType, 0x0306);
  // Decoded text keeps its padding blanks and is cut to the field width; nothing is trimmed.
  EXPECT_EQ(card.Name, "Abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(card.Title, "Chief" + std::string(25, ' '));
  EXPECT_EQ(card.Fax, "5559876543");
  EXPECT_EQ(card.Attachment, "NONE        ");
  EXPECT_EQ(card.EnteredOn, 2449719);
  // A decoded card encodes to the same bytes.
  EXPECT_EQ(DecodeCardRecord(EncodeCardRecord(card)), card);
}

TEST(CardRecordEncoding, ShortBytesDecodeAsZeroFilled) {
  // The first 100 bytes end inside Street, which starts at 68. Of its 40 bytes, 32 are present: 13
  // characters and 19 blanks. The other 8 decode as zeros.
  const std::string head = EncodeCardRecord(SampleCard()).substr(0, 100);
  const CardRecord card = DecodeCardRecord(head);
  EXPECT_EQ(card.BorderColor, 9);
  EXPECT_EQ(card.Title, "Chief" + std::string(25, ' '));
  EXPECT_EQ(card.Street, "12 Elm Street" + std::string(19, ' ') + std::string(8, '\0'));
  EXPECT_EQ(card.Attachment, std::string(12, '\0'));
  EXPECT_EQ(card.EnteredOn, 0.0);
  // Even empty input decodes, with each field zero-filled.
  EXPECT_EQ(DecodeCardRecord("").Name, std::string(30, '\0'));
}

TEST(CardRecordEncoding, VisitRecordBytes) {
  // A visit record is a 40-byte name padded with blanks, followed by the visit time as an 8-byte
  // double; a 45-character name is cut to 40.
  const std::string record = EncodeVisitRecord(VisitRecord{"John Doe", 0.5});
  EXPECT_EQ(record, "John Doe" + std::string(32, ' ') + "\x00\x00\x00\x00\x00\x00\xE0\x3F"s);
  const std::string long_name(45, 'x');
  EXPECT_EQ(EncodeVisitRecord(VisitRecord{long_name, 0}),
            std::string(40, 'x') + std::string(8, '\0'));
  const VisitRecord back = DecodeVisitRecord(record);
  EXPECT_EQ(back.VisitorName, "John Doe" + std::string(32, ' '));
  EXPECT_EQ(back.LastVisit, 0.5);
}

}  // namespace
}  // namespace nexal
