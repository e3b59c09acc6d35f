#pragma once
// The real caller's lines: a serial device (COMn), and the line a BBS hands
// over on the door's standard input and output (/FD).

#include <memory>
#include <string>

#include "tessaly/platform/line/comm.hpp"
#include "tessaly/platform/processes/environment.hpp"

namespace tessaly {

// The device of COMn: the environment variable COMn when set (a USB modem, or
// a pty that socat or the BBS bridges to telnet), else /dev/ttyS(n-1). Empty
// for a port number below 1.
std::string SerialDevicePath(const Environment& environment, int port);

// A serial device in raw 8-bit mode; carrier from DCD, or from hang-up where
// the device has no modem lines. `environment` must outlive the line.
std::unique_ptr<Comm> MakeSerialComm(const Environment& environment);

// The line on standard input and output. Open answers 6484 when both are usable.
std::unique_ptr<Comm> MakeStdioComm();

// Names that lead to the door's own standard input and output, for telling
// the sysop's terminal that the caller's line is there (KeepOffLine).
inline constexpr const char* kStandardInputPath = "/dev/stdin";
inline constexpr const char* kStandardOutputPath = "/dev/stdout";

// The same on any two descriptors (which stay the caller's: the line works on
// copies of them).
std::unique_ptr<Comm> MakeFdComm(int in, int out);

// What a descriptor handed over by the BBS must be: an open serial line
// (a terminal device) or an open socket.
enum class HandedKind { kSerial, kSocket };

// Empty when `fd` is open for reading and writing and of `kind`; otherwise
// why not ("is not open", "is not a socket", ...).
std::string HandedLineProblem(int fd, HandedKind kind);

// The line on a descriptor the door inherited. The line works on copies of
// it and never shuts it down: the connection stays the BBS's. Open answers
// 6484 when asked as a driver, the interrupt line given otherwise.
std::unique_ptr<Comm> MakeHandedLine(int fd);

}  // namespace tessaly
