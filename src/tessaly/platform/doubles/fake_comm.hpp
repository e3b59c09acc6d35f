#pragma once
// A caller's line for tests: bytes the caller "types" at given virtual times,
// every byte the door sends captured, carrier loss on cue.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "tessaly/platform/line/comm.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class FakeComm final : public Comm {
 public:
  explicit FakeComm(const Clock& clock) : clock_(clock) {}

  // The caller sends `bytes`, arriving at tick `at` (now when omitted).
  void Receive(const std::string& bytes, std::optional<Millis> at = std::nullopt);
  // The carrier drops at tick `at` (now when omitted).
  void LoseCarrier(std::optional<Millis> at = std::nullopt) { carrier_lost_at_ = at.value_or(clock_.Ticks()); }
  // Everything sent so far, emptied.
  std::string TakeSent() {
    flushed_ = 0;
    return std::exchange(sent_, {});
  }
  // What had been pushed out (FlushOutput) by now: the rest still waits in the buffer.
  std::string_view flushed() const { return std::string_view(sent_).substr(0, flushed_); }
  void FlushOutput() override { flushed_ = sent_.size(); }
  const std::string& sent() const { return sent_; }
  // Bytes the caller sent that the door has not read yet.
  std::size_t unread() const { return incoming_.size(); }

  bool is_open() const { return open_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  const PortSettings& last_settings() const { return last_settings_; }
  // The descriptors a transfer program gets as its standard input and output.
  void set_transfer_descriptors(int in, int out) { transfer_in_ = in, transfer_out_ = out; }
  int TransferInput() const override { return transfer_in_; }
  int TransferOutput() const override { return transfer_out_; }
  // The rows the line reports for the caller's screen (0: unknown).
  void set_caller_rows(int rows) { caller_rows_ = rows; }
  int CallerRows() const override { return caller_rows_; }
  // What a FOSSIL open answers (6484 when a driver is there).
  void set_fossil_answer(std::int16_t answer) { fossil_answer_ = answer; }

  // The next moment something happens on the line, for the virtual waiter.
  std::optional<Millis> NextEventAt() const;

  std::int16_t Open(const PortSettings& settings) override;
  void Close() override;
  void DiscardInput() override;
  bool CharactersWaiting() override;
  std::uint8_t ReadChar() override;
  bool CarrierLost() override;
  void Send(std::string_view bytes) override;
  int WaitHandle() const override { return open_ ? kLineHandle : -1; }
  // A line like a modem's: its carrier loss wakes no wait, only CarrierLost() sees it.
  void set_carrier_only_by_looking(bool only) { carrier_only_by_looking_ = only; }
  bool CarrierOnlyByLooking() const override { return carrier_only_by_looking_; }
  // A line like the UTF-8 layer: what it delivers above 127 are decoded characters.
  void set_decodes_callers_characters(bool decodes) { decodes_ = decodes; }
  bool DecodesCallersCharacters() const override { return decodes_; }

  static constexpr int kLineHandle = 1000;

 private:
  bool Ready() const;
  const Clock& clock_;
  std::deque<std::pair<Millis, std::uint8_t>> incoming_;
  std::optional<Millis> carrier_lost_at_;
  std::string sent_;
  std::size_t flushed_ = 0;
  bool open_ = false;
  int opens_ = 0;
  int closes_ = 0;
  PortSettings last_settings_;
  std::int16_t fossil_answer_ = 6484;
  int transfer_in_ = -1;
  int transfer_out_ = -1;
  bool carrier_only_by_looking_ = false;
  bool decodes_ = false;
  int caller_rows_ = 0;
};

}  // namespace tessaly
