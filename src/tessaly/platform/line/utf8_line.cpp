#include "tessaly/platform/line/utf8_line.hpp"

#include <string>
#include <utility>

#include "tessaly/platform/local_screen/cp437.hpp"

namespace tessaly {
namespace {

constexpr char kUnknown = '?';

// Takes the caller's bytes one at a time and gives CP437 bytes; a character
// split across reads waits for its remaining bytes.
class Utf8Decoder {
 public:
  void Reset() {
    needed_ = 0;
    code_ = 0;
  }

  // Appends what `byte` completes to `out`.
  void Take(std::uint8_t byte, std::string& out) {
    if (needed_ > 0) {
      if (byte >= low_ && byte <= high_) {
        code_ = (code_ << 6) | (byte & 0x3F);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ == 0) out.push_back(ToCp437(code_));
        return;
      }
      // A character cut short is one unknown; the byte that cut it stands on its own.
      Reset();
      out.push_back(kUnknown);
    }
    Start(byte, out);
  }

 private:
  void Start(std::uint8_t byte, std::string& out) {
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      Begin(1, byte & 0x1F);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      // No overlong forms, no surrogates.
      if (byte == 0xE0) low_ = 0xA0;
      if (byte == 0xED) high_ = 0x9F;
      Begin(2, byte & 0x0F);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      // No overlong forms, nothing past U+10FFFF.
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;
      Begin(3, byte & 0x07);
    } else {
      out.push_back(kUnknown);
    }
  }
  void Begin(int needed, char32_t bits) {
    needed_ = needed;
    code_ = bits;
  }
  static char ToCp437(char32_t code) {
    const std::uint8_t byte = UnicodeToCp437Upper(code);
    return byte == 0 ? kUnknown : static_cast<char>(byte);
  }

  int needed_ = 0;
  char32_t code_ = 0;
  // The range the next continuation byte must fall in.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
};

class Utf8Line final : public Comm {
 public:
  explicit Utf8Line(std::unique_ptr<Comm> inner) : inner_(std::move(inner)) {}

  std::int16_t Open(const PortSettings& settings) override {
    Forget();
    return inner_->Open(settings);
  }
  std::int16_t Reopen(const PortSettings& settings) override {
    // The same connection goes on: a character half received stays half received.
    return inner_->Reopen(settings);
  }
  void Close() override {
    inner_->Close();
    Forget();
  }
  void DiscardInput() override {
    inner_->DiscardInput();
    Forget();
  }
  bool CharactersWaiting() override {
    while (Unread() == 0 && inner_->CharactersWaiting()) {
      if (read_pos_ == input_.size()) Clear();
      decoder_.Take(inner_->ReadChar(), input_);
    }
    return Unread() > 0;
  }
  std::uint8_t ReadChar() override {
    if (!CharactersWaiting()) return 0;
    return static_cast<std::uint8_t>(input_[read_pos_++]);
  }
  bool CarrierLost() override { return inner_->CarrierLost(); }
  void Send(std::string_view bytes) override {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (byte < 0x80)
        out.push_back(c);
      else
        AppendUtf8(out, Cp437ToUnicode(byte));
    }
    inner_->Send(out);
  }
  int WaitHandle() const override { return inner_->WaitHandle(); }
  bool CarrierOnlyByLooking() const override { return inner_->CarrierOnlyByLooking(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  bool DecodesCallersCharacters() const override { return true; }
  int CallerRows() const override { return inner_->CallerRows(); }
  int TransferInput() const override { return inner_->TransferInput(); }
  int TransferOutput() const override { return inner_->TransferOutput(); }
  int RunTransfer(const std::function<int(int in, int out)>& run) override {
    return inner_->RunTransfer(run);
  }

 private:
  std::size_t Unread() const { return input_.size() - read_pos_; }
  void Clear() {
    input_.clear();
    read_pos_ = 0;
  }
  void Forget() {
    decoder_.Reset();
    Clear();
  }

  std::unique_ptr<Comm> inner_;
  Utf8Decoder decoder_;
  std::string input_;
  std::size_t read_pos_ = 0;
};

}  // namespace

std::unique_ptr<Comm> MakeUtf8Line(std::unique_ptr<Comm> inner) {
  return std::make_unique<Utf8Line>(std::move(inner));
}

}  // namespace tessaly
