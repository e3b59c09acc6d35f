#pragma once
// Room platform/line: the caller's line behind Comm: a serial device, the
// standard streams (/FD), a handed descriptor (DOOR32.SYS), with telnet and
// UTF-8 as layers over any of them. Re-opening the port opens the new handle
// before closing the old one, so the other end never sees a hang-up; the door
// never hangs up a line itself, nor shuts down a socket the BBS handed over.
//
// The caller's line: the seven operations the door needs of a serial port.

#include <cstdint>
#include <functional>
#include <string_view>

namespace tessaly {

struct PortSettings {
  int port = 0;             // 1-15 for COM1-COM15
  std::int16_t irq = 0;     // interrupt line for a direct UART; 0 = the usual one
  int data_bits_parity = 0;
  std::int32_t speed = 0;   // 0 = leave the line as the BBS set it
  int flow_control = 3;     // 1 XON/XOFF, 2 RTS/CTS, 3 both
  bool fossil = false;      // go through the driver (here: the line handed over on stdin/stdout)
};

class Comm {
 public:
  virtual ~Comm() = default;
  // Opens the port. Returns the driver's answer for a FOSSIL open (6484 when
  // present); for a direct open, the irq given. Carrier watching is on afterwards.
  virtual std::int16_t Open(const PortSettings& settings) = 0;
  virtual void Close() = 0;
  virtual void DiscardInput() = 0;
  virtual bool CharactersWaiting() = 0;
  // The next received byte, or 0 when none is waiting; never blocks.
  virtual std::uint8_t ReadChar() = 0;
  // True when carrier detect is low; false when no port is open.
  virtual bool CarrierLost() = 0;
  // Sends every byte in order, as flow control allows; returns early when the carrier is lost.
  virtual void Send(std::string_view bytes) = 0;

  // Closes and opens the port again. A backend on a pty or socket opens the
  // new handle before closing the old one, so the other end never sees a hang-up.
  virtual std::int16_t Reopen(const PortSettings& settings) {
    Close();
    return Open(settings);
  }

  // For the event wait: a descriptor that becomes readable when a byte (or a
  // hang-up) arrives; -1 when there is none to watch.
  virtual int WaitHandle() const { return -1; }
  // True when a lost carrier shows only when CarrierLost() looks (a modem's
  // DCD line), not as a wake-up of WaitHandle(); the door then looks every second.
  virtual bool CarrierOnlyByLooking() const { return false; }
  // Pushes out anything buffered; the door calls it before every wait.
  virtual void FlushOutput() {}
  // True when the line decodes what the caller types (UTF-8): a byte above
  // 127 it delivers is then a character the caller meant, not line noise.
  virtual bool DecodesCallersCharacters() const { return false; }

  // The descriptors a protocol transfer program gets as its standard input
  // and output; -1 when the line has none. The door flushes output and
  // discards input before handing them over.
  virtual int TransferInput() const { return -1; }
  virtual int TransferOutput() const { return -1; }
  // Runs a transfer program through `run`, which gets the descriptors for its
  // standard input and output and returns its exit status. A line that speaks
  // a protocol of its own (telnet) relays between the program and the caller
  // until `run` returns.
  virtual int RunTransfer(const std::function<int(int in, int out)>& run) {
    return run(TransferInput(), TransferOutput());
  }

  // The rows of the caller's screen as the line itself reported them (a
  // telnet window-size report); 0 when unknown.
  virtual int CallerRows() const { return 0; }
};

// No port: what a local session has.
class NoComm final : public Comm {
 public:
  std::int16_t Open(const PortSettings& s) override { return s.irq; }
  void Close() override {}
  void DiscardInput() override {}
  bool CharactersWaiting() override { return false; }
  std::uint8_t ReadChar() override { return 0; }
  bool CarrierLost() override { return false; }
  void Send(std::string_view) override {}
};

}  // namespace tessaly
