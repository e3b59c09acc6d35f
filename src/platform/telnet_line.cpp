#include "platform/telnet_line.hpp"

#include <libtelnet.h>

#include <string>
#include <utility>

namespace tessaly {
namespace {

// A chunk of raw input handed to the protocol at a time.
constexpr std::size_t kRawChunk = 4096;

// What the door agrees to. Options not listed are refused.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    // Agreed when asked again, so what the BBS set up stays; their reports are dropped.
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine final : public Comm {
 public:
  TelnetLine(std::unique_ptr<Comm> inner, TelnetStart start)
      : inner_(std::move(inner)), start_(start) {}
  ~TelnetLine() override { Forget(); }
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  std::int16_t Open(const PortSettings& settings) override {
    const std::int16_t answer = inner_->Open(settings);
    if (telnet_ == nullptr && inner_->WaitHandle() >= 0) Begin();
    return answer;
  }
  std::int16_t Reopen(const PortSettings& settings) override {
    // The same connection goes on: no fresh negotiation.
    const std::int16_t answer = inner_->Reopen(settings);
    if (telnet_ == nullptr && inner_->WaitHandle() >= 0) Begin();
    return answer;
  }
  void Close() override {
    inner_->Close();
    Forget();
  }
  void DiscardInput() override {
    // Through the protocol first, so that requests in it are still answered.
    std::size_t taken = 0;
    while (taken < 16 * kRawChunk && inner_->CharactersWaiting()) taken += PullChunk();
    Reset();
  }
  bool CharactersWaiting() override {
    while (Unread() == 0 && inner_->CharactersWaiting()) PullChunk();
    return Unread() > 0;
  }
  std::uint8_t ReadChar() override {
    if (!CharactersWaiting()) return 0;
    return static_cast<std::uint8_t>(input_[read_pos_++]);
  }
  bool CarrierLost() override { return inner_->CarrierLost(); }
  void Send(std::string_view bytes) override {
    if (telnet_ == nullptr) return;
    telnet_send(telnet_, bytes.data(), bytes.size());
  }
  int WaitHandle() const override { return inner_->WaitHandle(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  bool CarriesTransfers() const override { return false; }

 private:
  std::size_t Unread() const { return input_.size() - read_pos_; }
  void Reset() {
    input_.clear();
    read_pos_ = 0;
  }

  void Begin() {
    after_cr_ = false;
    Reset();
    telnet_ = telnet_init(kOptions, &TelnetLine::OnEvent, 0, this);
    if (telnet_ == nullptr || start_ != TelnetStart::kNegotiate) return;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    inner_->FlushOutput();
  }
  void Forget() {
    if (telnet_ != nullptr) telnet_free(telnet_);
    telnet_ = nullptr;
    Reset();
  }

  // Hands what the inner line has (up to a chunk) to the protocol; returns the raw count.
  std::size_t PullChunk() {
    char raw[kRawChunk];
    std::size_t count = 0;
    while (count < sizeof raw && inner_->CharactersWaiting())
      raw[count++] = static_cast<char>(inner_->ReadChar());
    if (read_pos_ == input_.size()) Reset();
    if (telnet_ != nullptr && count > 0) telnet_recv(telnet_, raw, count);
    return count;
  }

  // Caller's data: a NUL or LF right after a CR belongs to that CR.
  void TakeData(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const char ch = bytes[i];
      const bool pair = after_cr_ && (ch == '\0' || ch == '\n');
      after_cr_ = ch == '\r';
      if (!pair) input_.push_back(ch);
    }
  }

  static void OnEvent(telnet_t*, telnet_event_t* event, void* user) {
    auto* self = static_cast<TelnetLine*>(user);
    switch (event->type) {
      case TELNET_EV_DATA:
        self->TakeData(event->data.buffer, event->data.size);
        break;
      case TELNET_EV_SEND:
        self->inner_->Send(std::string_view(event->data.buffer, event->data.size));
        break;
      default:
        // Commands, negotiation and subnegotiation reports: nothing for the door.
        break;
    }
  }

  std::unique_ptr<Comm> inner_;
  TelnetStart start_;
  telnet_t* telnet_ = nullptr;
  bool after_cr_ = false;
  std::string input_;
  std::size_t read_pos_ = 0;
};

}  // namespace

std::unique_ptr<Comm> MakeTelnetLine(std::unique_ptr<Comm> inner, TelnetStart start) {
  return std::make_unique<TelnetLine>(std::move(inner), start);
}

}  // namespace tessaly
