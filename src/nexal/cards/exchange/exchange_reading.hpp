#pragma once
// The exchange files of another board read back: packets of fourteen "+" lines
// per card and card.tmp-style record files, exactly in the form
// exchange_files writes them. Reading streams: memory stays the same however
// many cards a file holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nexal/cards/store/card_record.hpp"
#include "tessaly/platform/files/files.hpp"

namespace nexal {

enum class ExchangeKind { kPacket, kRecordFile };

// What a file found in an inbound folder holds, by its name: ".CMP" a packet,
// ".TMP" a record file, in any case, also with the ".1", ".2" ... a mailer adds
// when the name was taken. Anything else is no exchange file.
std::optional<ExchangeKind> KindInFolder(std::string_view name);
// A file named on the command line: a packet when its name says so, else a record file.
ExchangeKind KindOfNamedFile(std::string_view name);

// One card from its fourteen packet lines (line ends off) into `card`. Returns
// what is wrong with the lines' form, empty when nothing; the card's values
// are not checked here (see CardProblem).
std::string ParsePacketCard(std::span<const std::string> lines, CardRecord& card);

class ExchangeReader {
 public:
  ExchangeReader(tessaly::File& file, ExchangeKind kind);

  // The next card into `card`: true when there is one and it is good; false at
  // the end of the file, or at the first bad card, when Problem() says which
  // card and why ("card 2: layout 9 is not 1-6").
  bool Next(CardRecord& card);
  const std::string& Problem() const { return problem_; }

 private:
  enum class LineRead { kLine, kEnd, kBad };
  bool NextPacketCard(CardRecord& card);
  bool NextRecord(CardRecord& card);
  LineRead NextLine(std::string& line);
  // The next `n` bytes, fewer at the end of the file.
  std::string_view Take(std::size_t n);
  bool Fail(std::string why);

  tessaly::File& file_;
  ExchangeKind kind_;
  std::int64_t file_size_;
  std::int64_t read_at_ = 0;  // file offset of the next chunk
  std::string buffer_;
  std::size_t used_ = 0;  // bytes of buffer_ already taken
  std::int64_t cards_ = 0;
  int line_in_card_ = 0;
  std::string problem_;
};

}  // namespace nexal
