/*
 * Converts card and visit records to and from their fixed byte layouts. RecordWriter appends each
 * field's bytes in call order, and RecordReader consumes them at a moving offset. Each Encode and
 * Decode pair must therefore name the same fields in the same order and widths. The static_asserts
 * tie those widths to the record lengths.
 */
#include "nexal/cards/store/card_record.hpp"

#include <bit>

#include "tessaly/platform/conventions/text.hpp"

namespace nexal {
namespace {

// Four 2-byte ints, 272 bytes of text (30+30+40+40+10+10+30+70+12) and one 8-byte double make 288.
static_assert(4 * 2 + kNameWidth + kTitleWidth + kStreetWidth + kCityStateZipWidth + kPhoneWidth +
                  kFaxWidth + kCompanyWidth + kSloganWidth + kAttachmentWidth + 8 ==
              kCardRecordLength);
static_assert(kVisitorNameWidth + 8 == kVisitRecordLength);

// Builds a record field by field, in order.
class RecordWriter {
 public:
  // Low byte first: -2 has the bits 0xFFFE and is written as FE then FF.
  void Int16(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes_ += static_cast<char>(bits & 0xFF);
    bytes_ += static_cast<char>(bits >> 8);
  }
  void Double(double value) {
    // bit_cast keeps the IEEE-754 bits. They are written least significant first, so 1.0 becomes
    // six zero bytes, then F0 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) bytes_ += static_cast<char>((bits >> shift) & 0xFF);
  }
  void Text(std::string_view text, std::size_t width) {
    bytes_ += tessaly::FixedField(text, width);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads a record field by field, in order; the record is zero-filled to `length` first.
class RecordReader {
 public:
  // Cutting to length and NUL-padding keeps every field read in range, so an empty input decodes
  // as zero numbers and NUL-filled texts.
  RecordReader(std::string_view bytes, std::size_t length) : bytes_(bytes.substr(0, length)) {
    bytes_.resize(length, '\0');
  }
  std::int16_t Int16() {
    const std::uint16_t bits = static_cast<std::uint16_t>(Byte(0) | (Byte(1) << 8));
    at_ += 2;
    return static_cast<std::int16_t>(bits);
  }
  double Double() {
    std::uint64_t bits = 0;
    // Bytes are taken from the highest down and shifted in, so byte 0 ends lowest, the reverse of
    // Double in the writer.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | Byte(static_cast<std::size_t>(i));
    at_ += 8;
    return std::bit_cast<double>(bits);
  }
  std::string Text(std::size_t width) {
    // The text comes back at its full width, fill blanks included; nothing is trimmed.
    std::string text = bytes_.substr(at_, width);
    at_ += width;
    return text;
  }

 private:
  // Going through uint8_t keeps bytes above 0x7F from sign-extending where char is signed.
  std::uint64_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[at_ + i]); }
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

// This call order is the file layout: the four ints at bytes 0 to 7, the texts from 8, and
// EnteredOn at bytes 280 to 287.
std::string EncodeCardRecord(const CardRecord& card) {
  RecordWriter out;
  out.Int16(card.BorderColor);
  out.Int16(card.BackColor);
  out.Int16(card.ForeColor);
  out.Int16(card.CardType);
  out.Text(card.Name, kNameWidth);
  out.Text(card.Title, kTitleWidth);
  out.Text(card.Street, kStreetWidth);
  out.Text(card.CityStateZip, kCityStateZipWidth);
  out.Text(card.Phone, kPhoneWidth);
  out.Text(card.Fax, kFaxWidth);
  out.Text(card.Company, kCompanyWidth);
  out.Text(card.Slogan, kSloganWidth);
  out.Text(card.Attachment, kAttachmentWidth);
  out.Double(card.EnteredOn);
  return out.Take();
}

CardRecord DecodeCardRecord(std::string_view bytes) {
  RecordReader in(bytes, kCardRecordLength);
  CardRecord card;
  card.BorderColor = in.Int16();
  card.BackColor = in.Int16();
  card.ForeColor = in.Int16();
  card.CardType = in.Int16();
  card.Name = in.Text(kNameWidth);
  card.Title = in.Text(kTitleWidth);
  card.Street = in.Text(kStreetWidth);
  card.CityStateZip = in.Text(kCityStateZipWidth);
  card.Phone = in.Text(kPhoneWidth);
  card.Fax = in.Text(kFaxWidth);
  card.Company = in.Text(kCompanyWidth);
  card.Slogan = in.Text(kSloganWidth);
  card.Attachment = in.Text(kAttachmentWidth);
  card.EnteredOn = in.Double();
  return card;
}

std::string EncodeVisitRecord(const VisitRecord& visit) {
  RecordWriter out;
  out.Text(visit.VisitorName, kVisitorNameWidth);
  // The name takes bytes 0 to 39, and LastVisit takes bytes 40 to 47.
  out.Double(visit.LastVisit);
  return out.Take();
}

VisitRecord DecodeVisitRecord(std::string_view bytes) {
  RecordReader in(bytes, kVisitRecordLength);
  VisitRecord visit;
  visit.VisitorName = in.Text(kVisitorNameWidth);
  visit.LastVisit = in.Double();
  return visit;
}

}  // namespace nexal
