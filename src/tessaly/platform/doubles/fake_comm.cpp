/*
 * Simulates a caller's line against a shared clock. Received bytes queue with their arrival ticks
 * and become readable only once the clock reaches them. Sends are recorded only while the port is
 * open and the carrier holds.
 */
#include "tessaly/platform/doubles/fake_comm.hpp"

namespace tessaly {

void FakeComm::Receive(const std::string& bytes, std::optional<Millis> at) {
  // Every byte of one call carries the same tick, so the whole string becomes readable at once.
  const Millis when = at.value_or(clock_.Ticks());
  for (char c : bytes) incoming_.emplace_back(when, static_cast<std::uint8_t>(c));
}

std::optional<Millis> FakeComm::NextEventAt() const {
  std::optional<Millis> next;
  if (!incoming_.empty()) next = incoming_.front().first;
  // Carrier loss counts as an event for the waiter only when it would wake a wait; with
  // carrier_only_by_looking_ set, it is left out.
  if (carrier_lost_at_ && !carrier_only_by_looking_ && (!next || *carrier_lost_at_ < *next))
    next = carrier_lost_at_;
  return next;
}

std::int16_t FakeComm::Open(const PortSettings& settings) {
  open_ = true;
  ++opens_;
  last_settings_ = settings;
  // A FOSSIL open answers with the scripted value; any other open echoes back the settings' IRQ.
  return settings.fossil ? fossil_answer_ : settings.irq;
}

void FakeComm::Close() {
  if (open_) ++closes_;
  open_ = false;
}

bool FakeComm::Ready() const {
  // A closed port delivers nothing, even with bytes queued.
  return open_ && !incoming_.empty() && incoming_.front().first <= clock_.Ticks();
}

// Only bytes already due are dropped; later ones stay queued.
void FakeComm::DiscardInput() {
  while (Ready()) incoming_.pop_front();
}

bool FakeComm::CharactersWaiting() { return Ready(); }

std::uint8_t FakeComm::ReadChar() {
  if (!Ready()) return 0;
  std::uint8_t byte = incoming_.front().second;
  incoming_.pop_front();
  return byte;
}

bool FakeComm::CarrierLost() {
  return open_ && carrier_lost_at_ && *carrier_lost_at_ <= clock_.Ticks();
}

void FakeComm::Send(std::string_view bytes) {
  // Bytes sent while closed or after the carrier drop are not recorded.
  if (!open_ || CarrierLost()) return;
  sent_.append(bytes);
}

}  // namespace tessaly
