/*
 * Encodes and decodes the frames a node and its consoles exchange, and the payloads inside them:
 * summaries, screen changes, keys and session endings. DecodeFrame judges a frame by its type byte
 * and declared length before its payload arrives, and FrameReader uses it to peel whole frames off
 * a stream, staying bad once garbage is seen. On the node side DiffScreens compares two screen
 * copies into runs that EncodeScreenChange packs. On the console side DecodeScreenChange checks
 * those runs, and ApplyScreenChange or TakeNodeMessage writes them into the console's ScreenModel.
 * Payload integers are little-endian, and texts carry a one-byte length.
 */
#include "tessaly/platform/consoles/console_protocol.hpp"

#include <algorithm>

namespace tessaly::console {
namespace {

// The most payload of each type; nullopt: not a type of ours.
std::optional<std::size_t> MostPayload(std::uint8_t type) {
  // Any byte is cast to Type, and a byte matching no enumerator falls past the switch to nullopt.
  // The kSummary limit is two 16-bit fields, one 32-bit field and three texts of a length byte
  // plus up to 255 bytes: 2+2+4+768 = 776. kKey allows 2 for NUL plus a scan code.
  switch (static_cast<Type>(type)) {
    case Type::kSummary:
      return 2 + 2 + 4 + 3 * (1 + 255);
    case Type::kScreen:
      return kMostPayload;
    case Type::kKey:
      return 2;
    case Type::kEnded:
      return 1;
    case Type::kBell:
    case Type::kRunShell:
    case Type::kRefused:
    case Type::kList:
    case Type::kAttach:
    case Type::kShellEnded:
    case Type::kDetach:
      return 0;
  }
  return std::nullopt;
}

// Low byte first: 0x1234 goes out as 0x34, 0x12. Bits above 16 are dropped.
void PutU16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half is written first, so the whole value is little-endian.
void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// A text of at most 255 bytes, its length first.
void PutText(std::string& out, std::string_view text) {
  // The text is cut to 255 bytes so that its length fits the single leading byte.
  text = text.substr(0, 255);
  out += static_cast<char>(text.size());
  out += text;
}

// Reads fields off a payload; once anything is missing it stays failed.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}
  unsigned U8() {
    if (bytes_.empty()) return Fail();
    const unsigned value = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
  }
  unsigned U16() { return U8() | (U8() << 8); }
  std::uint32_t U32() { return U16() | (std::uint32_t{U16()} << 16); }
  std::string Text() {
    const std::size_t length = U8();
    // A length byte that promises more than is left fails the reader rather than returning a short
    // text.
    if (bytes_.size() < length) return Fail(), std::string{};
    std::string text(bytes_.substr(0, length));
    bytes_.remove_prefix(length);
    return text;
  }
  bool Ok() const { return ok_; }
  // Decoders use this to refuse trailing bytes as well as missing ones.
  bool Done() const { return ok_ && bytes_.empty(); }

 private:
  // Emptying the view makes every later read fail too.
  unsigned Fail() {
    ok_ = false;
    bytes_ = {};
    return 0;
  }
  std::string_view bytes_;
  bool ok_ = true;
};

// Unchanged cells between two runs that are cheaper sent than a new run's header.
constexpr int kJoinGap = 2;

}  // namespace

// A frame is rejected on its type byte alone, and then on its header length before any payload is
// buffered. A peer therefore cannot make the reader hold more than the type allows. For example,
// 'K' with length 3 is kBad at once, while 'K' with length 2 and only 4 bytes stays kPartial until
// the fifth byte arrives.
FrameStep DecodeFrame(std::span<const std::uint8_t> bytes) {
  FrameStep step;
  if (bytes.empty()) return step;
  const auto most = MostPayload(bytes[0]);
  if (!most) return {FrameStep::Status::kBad, 0, {}};
  if (bytes.size() < kHeaderBytes) return step;
  const std::size_t length = bytes[1] | (std::size_t{bytes[2]} << 8);
  if (length > *most) return {FrameStep::Status::kBad, 0, {}};
  if (bytes.size() < kHeaderBytes + length) return step;
  step.status = FrameStep::Status::kComplete;
  step.consumed = kHeaderBytes + length;
  step.frame.type = static_cast<Type>(bytes[0]);
  // Only the header and payload are taken; bytes after them are left for the next call.
  step.frame.payload.assign(reinterpret_cast<const char*>(bytes.data()) + kHeaderBytes, length);
  return step;
}

std::string EncodeFrame(Type type, std::string_view payload) {
  std::string frame;
  frame.reserve(kHeaderBytes + payload.size());
  frame += static_cast<char>(type);
  PutU16(frame, static_cast<unsigned>(payload.size()));
  frame += payload;
  return frame;
}

// After garbage, further bytes are discarded rather than buffered.
void FrameReader::Add(std::string_view bytes) {
  if (!bad_) buffer_ += bytes;
}

// One frame per call; callers loop until nullopt to drain the buffer. On kBad the buffer is
// cleared, so Pending turns false.
std::optional<Frame> FrameReader::Next() {
  if (bad_) return std::nullopt;
  const FrameStep step = DecodeFrame(
      {reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size()});
  switch (step.status) {
    case FrameStep::Status::kPartial:
      return std::nullopt;
    case FrameStep::Status::kBad:
      bad_ = true;
      buffer_.clear();
      return std::nullopt;
    case FrameStep::Status::kComplete:
      break;
  }
  // Only this frame's bytes are erased; the start of the next frame stays.
  buffer_.erase(0, step.consumed);
  return step.frame;
}

// A value outside the enumerators reaches "unknown".
std::string_view SessionEndText(SessionEnd how) {
  switch (how) {
    case SessionEnd::kCallerLeft:
      return "the caller left";
    case SessionEnd::kCarrierLost:
      return "carrier lost";
    case SessionEnd::kTimeExpired:
      return "the caller's time expired";
    case SessionEnd::kIdle:
      return "keyboard timeout";
    case SessionEnd::kSysopLogOff:
      return "the sysop logged the caller off";
    case SessionEnd::kStopped:
      return "stopped by a signal";
    case SessionEnd::kError:
      return "a run-time error (see TESSALY.ERR)";
  }
  return "unknown";
}

// Out-of-range values are clamped, not wrapped: a negative time left becomes 0, and an idle time
// above 0xFFFFFFFF becomes that maximum.
std::string EncodeSummary(const Summary& summary) {
  std::string out;
  PutU16(out, static_cast<unsigned>(std::clamp(summary.node, 0, 0xFFFF)));
  PutU16(out, static_cast<unsigned>(std::clamp(summary.time_left, 0, 0xFFFF)));
  PutU32(out, static_cast<std::uint32_t>(std::clamp<std::int64_t>(summary.idle, 0, 0xFFFFFFFF)));
  PutText(out, summary.caller);
  PutText(out, summary.line);
  PutText(out, summary.top);
  return out;
}

// Every field is read, then Done rejects a payload that is short or has bytes left over.
std::optional<Summary> DecodeSummary(std::string_view payload) {
  Fields in(payload);
  Summary summary;
  summary.node = static_cast<int>(in.U16());
  summary.time_left = static_cast<int>(in.U16());
  summary.idle = in.U32();
  summary.caller = in.Text();
  summary.line = in.Text();
  summary.top = in.Text();
  if (!in.Done()) return std::nullopt;
  return summary;
}

// Cursor fields take one byte each, and each run takes a 16-bit start and count. For example, one
// run of two cells gives 3 + 4 + 2×2 = 11 bytes.
std::string EncodeScreenChange(const ScreenChange& change) {
  std::string out;
  out += static_cast<char>(change.cursor_row);
  out += static_cast<char>(change.cursor_column);
  out += static_cast<char>(change.cursor_visible ? 1 : 0);
  for (const CellRun& run : change.runs) {
    PutU16(out, static_cast<unsigned>(run.start));
    PutU16(out, static_cast<unsigned>(run.cells.size()));
    for (const Cell& cell : run.cells) {
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  return out;
}

// The cursor must be 1-based within kScreenRows and kScreenColumns, and the visibility byte must
// be 0 or 1.
std::optional<ScreenChange> DecodeScreenChange(std::string_view payload) {
  Fields in(payload);
  ScreenChange change;
  change.cursor_row = static_cast<int>(in.U8());
  change.cursor_column = static_cast<int>(in.U8());
  const unsigned visible = in.U8();
  if (!in.Ok() || visible > 1 || change.cursor_row < 1 || change.cursor_row > kScreenRows ||
      change.cursor_column < 1 || change.cursor_column > kScreenColumns)
    return std::nullopt;
  change.cursor_visible = visible == 1;
  // Each run needs at least one cell and must end within kScreenCells; a start of kScreenCells−1
  // with a count of 2 is refused. A run cut short midway fails the whole change.
  while (in.Ok() && !in.Done()) {
    CellRun run;
    run.start = static_cast<int>(in.U16());
    const int count = static_cast<int>(in.U16());
    if (!in.Ok() || count < 1 || run.start + count > kScreenCells) return std::nullopt;
    run.cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const auto ch = static_cast<std::uint8_t>(in.U8());
      const auto attr = static_cast<std::uint8_t>(in.U8());
      run.cells.push_back(Cell{ch, attr});
    }
    if (!in.Ok()) return std::nullopt;
    change.runs.push_back(std::move(run));
  }
  return change;
}

// With before null, every cell counts as changed, so one run covers the whole screen.
std::optional<ScreenChange> DiffScreens(const ScreenCopy* before, const ScreenCopy& after,
                                        int cursor_row, int cursor_column, bool cursor_visible,
                                        bool cursor_moved) {
  ScreenChange change{cursor_row, cursor_column, cursor_visible, {}};
  int i = 0;
  while (i < kScreenCells) {
    if (before != nullptr && (*before)[i] == after[i]) {
      ++i;
      continue;
    }
    // A run from i: take changed cells, and short stretches of unchanged ones
    // between them.
    CellRun run{i, {}};
    // end is one past the last changed cell. Scanning stops once kJoinGap unchanged cells follow
    // it. With changes at 10 and 13, the cells 11 and 12 are joined into one run. With changes at
    // 10 and 14, the scan breaks at j=13 (13−11=2), giving two runs.
    int end = i + 1;
    for (int j = i + 1; j < kScreenCells; ++j) {
      if (before == nullptr || (*before)[j] != after[j]) {
        end = j + 1;
      } else if (j - end >= kJoinGap) {
        break;
      }
    }
    for (int j = i; j < end; ++j) run.cells.push_back(UnpackCell(after[j]));
    change.runs.push_back(std::move(run));
    i = end;
  }
  // A change in cursor visibility alone produces nothing unless the caller also passes
  // cursor_moved.
  if (change.runs.empty() && !cursor_moved) return std::nullopt;
  return change;
}

// The cell index is row-major from 0. If kScreenColumns were 80, index 81 would land at row 2,
// column 2. The cursor is set after the cells.
void ApplyScreenChange(const ScreenChange& change, ScreenModel& screen) {
  for (const CellRun& run : change.runs) {
    for (std::size_t k = 0; k < run.cells.size(); ++k) {
      const int index = run.start + static_cast<int>(k);
      screen.Put(index / kScreenColumns + 1, index % kScreenColumns + 1, run.cells[k]);
    }
  }
  screen.MoveCursor(change.cursor_row, change.cursor_column);
  screen.ShowCursor(change.cursor_visible);
}

// A screen payload that fails to decode is ignored. An kEnded payload that is not a valid
// SessionEnd counts as kCallerLeft. kSummary and the console-to-node types give kNothing.
NodeMessage TakeNodeMessage(const Frame& frame, ScreenModel& screen) {
  switch (frame.type) {
    case Type::kScreen:
      if (auto change = DecodeScreenChange(frame.payload)) ApplyScreenChange(*change, screen);
      return {};
    case Type::kBell:
      screen.Beep();
      return {};
    case Type::kRunShell:
      return {NodeMessage::Kind::kRunShell};
    case Type::kEnded:
      return {NodeMessage::Kind::kEnded,
              DecodeSessionEnd(frame.payload).value_or(SessionEnd::kCallerLeft)};
    case Type::kRefused:
      return {NodeMessage::Kind::kRefused};
    default:
      return {};
  }
}

// A lone NUL, an empty payload, and anything longer than two bytes are all refused.
std::optional<std::string> DecodeKey(std::string_view payload) {
  if (payload.size() == 1 && payload[0] != '\0') return std::string(payload);
  if (payload.size() == 2 && payload[0] == '\0') return std::string(payload);
  return std::nullopt;
}

// Only the single bytes from 1 to kError are accepted; 0 or 8 give nullopt.
std::optional<SessionEnd> DecodeSessionEnd(std::string_view payload) {
  if (payload.size() != 1) return std::nullopt;
  const auto how = static_cast<std::uint8_t>(payload[0]);
  if (how < 1 || how > static_cast<std::uint8_t>(SessionEnd::kError)) return std::nullopt;
  return static_cast<SessionEnd>(how);
}

}  // namespace tessaly::console
