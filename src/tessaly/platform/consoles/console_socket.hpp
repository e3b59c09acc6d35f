#pragma once
// The UNIX-domain sockets between a node and the sysop's consoles. Each node
// listens on "node<N>" in the folder ".nexal" of the door's folder (relative:
// the door runs in its folder, and a relative name keeps clear of the socket
// path's 108-byte limit). The folder is the door's user's alone: made 0700,
// opened without following a link, and refused when anyone else could write
// in it. Every descriptor here is non-blocking and closed on exec, so no
// protocol script or shell inherits a console.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

inline constexpr const char* kConsoleFolder = ".nexal";

// Node numbers: what a drop file's node field holds, above 0. A node of
// another number gets no socket, and no console asks for one.
inline constexpr int kFirstNode = 1;
inline constexpr int kLastNode = 32767;
constexpr bool IsNodeNumber(long node) { return node >= kFirstNode && node <= kLastNode; }

// A listening socket of a node; removed (the socket file too) when destroyed.
class ConsoleListener {
 public:
  ConsoleListener() = default;
  ~ConsoleListener();
  ConsoleListener(const ConsoleListener&) = delete;
  ConsoleListener& operator=(const ConsoleListener&) = delete;

  // Listens for node `node`'s consoles. A stale socket of a node that was
  // killed is replaced; a node of that number that still answers is not.
  // False, with `problem` saying why, when no console can reach this node.
  bool Open(int node, std::string& problem);
  int Handle() const { return fd_; }
  // The next waiting connection whose peer may watch (the door's user or
  // root); -1 when none is waiting. A peer of another user is told so and
  // closed at once.
  int Accept();
  void Close();

 private:
  int fd_ = -1;
  int folder_ = -1;  // the socket folder, held open so the socket is removed from the right place
  std::string name_;
};

// Whether the peer of a connected UNIX socket may watch a node run by `door_uid`.
bool PeerMayWatch(int fd, uid_t door_uid);

// Connects a console to node `node` of the door's folder (the current one).
// The folder must be kept as a node keeps it (the console's user's or root's,
// no link, no one else writing), and the node must run as the console's user
// or as root. -1, with `problem` saying why, when it cannot ("not running"
// also for a socket left by a node that no longer runs).
int ConnectToNode(int node, std::string& problem);
// The numbers of the node sockets in the folder, in order (running or
// stale); names outside the node numbers are passed over.
std::vector<int> NodeSockets();

// Non-blocking transfers: the bytes moved, 0 when none could be (would block),
// -1 when the peer is gone or failed.
long SendSome(int fd, std::string_view bytes);
long ReceiveSome(int fd, char* buffer, std::size_t size);
// Sends every byte, waiting while the peer's buffer is full (a console's keys
// to its node). False when the peer is gone.
bool SendAll(int fd, std::string_view bytes);
// Waits up to `millis` for `fd` to have something to read (or be hung up).
bool WaitReadable(int fd, int millis);
void CloseSocket(int fd);

}  // namespace tessaly
