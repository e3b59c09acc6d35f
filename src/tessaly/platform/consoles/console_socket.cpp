#include "tessaly/platform/consoles/console_socket.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tessaly/platform/consoles/console_protocol.hpp"

namespace tessaly {
namespace {

constexpr int kBacklog = 8;

std::string NodeName(int node) { return "node" + std::to_string(node); }

std::string ErrnoText(int errnum) { return std::strerror(errnum); }

// The folder is ours (or, for a console, root's), not a link, and no one
// else can write in it.
bool FolderIsSafe(int folder, std::string& problem, bool roots_will_do = false) {
  struct stat st {};
  if (fstat(folder, &st) != 0) return problem = ErrnoText(errno), false;
  if (st.st_uid != geteuid() && !(roots_will_do && st.st_uid == 0)) {
    problem = std::string(kConsoleFolder) + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem = std::string(kConsoleFolder) + " is writable by others";
    return false;
  }
  return true;
}

// The folder opened without following a link; made first when missing. Only
// to be listed does it need reading: a path handle names it for the rest.
int OpenFolder(bool create, std::string& problem, int mode = O_PATH) {
  if (create && mkdir(kConsoleFolder, 0700) != 0 && errno != EEXIST) {
    problem = std::string(kConsoleFolder) + ": " + ErrnoText(errno);
    return -1;
  }
  const int folder = open(kConsoleFolder, mode | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    problem = std::string(kConsoleFolder) + ": " + ErrnoText(errno);
    return -1;
  }
  return folder;
}

// A socket address naming `name` inside the folder held open as `folder`,
// through /proc: the name resolves in that very folder even if the path were
// swapped for a link since it was checked.
bool AddressIn(int folder, const std::string& name, sockaddr_un& address) {
  const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Connects to a node's socket. A node whose queue of connections is full makes
// a console wait its turn (`wait`), and a starting node take the socket as taken.
int ConnectIn(int folder, const std::string& name, int& error, bool wait) {
  sockaddr_un address;
  if (!AddressIn(folder, name, address)) return error = ENAMETOOLONG, -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return error = errno, -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return fd;
}

}  // namespace

ConsoleListener::~ConsoleListener() { Close(); }

bool ConsoleListener::Open(int node, std::string& problem) {
  Close();
  if (!IsNodeNumber(node)) {
    problem = "node " + std::to_string(node) + " is not a node number from " +
              std::to_string(kFirstNode) + " to " + std::to_string(kLastNode);
    return false;
  }
  folder_ = OpenFolder(true, problem);
  if (folder_ < 0) return false;
  if (!FolderIsSafe(folder_, problem)) {
    Close();
    return false;
  }
  name_ = NodeName(node);
  struct stat st {};
  if (fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    int error = 0;
    const int other = ConnectIn(folder_, name_, error, false);
    if (other >= 0 || error == EAGAIN) {
      CloseSocket(other);
      problem = "node " + std::to_string(node) + " is already being watched by another door";
      name_.clear();
      Close();
      return false;
    }
    // A socket nobody listens on any more: a node that was killed.
    unlinkat(folder_, name_.c_str(), 0);
  }
  sockaddr_un address;
  fd_ = NewSocket();
  if (fd_ < 0 || !AddressIn(folder_, name_, address) ||
      bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd_, kBacklog) != 0) {
    problem = name_ + ": " + ErrnoText(errno);
    Close();
    return false;
  }
  return true;
}

int ConsoleListener::Accept() {
  while (fd_ >= 0) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return -1;
    }
    if (PeerMayWatch(fd, geteuid())) return fd;
    const std::string refused = console::EncodeFrame(console::Type::kRefused);
    SendSome(fd, refused);
    close(fd);
  }
  return -1;
}

void ConsoleListener::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
    if (folder_ >= 0 && !name_.empty()) unlinkat(folder_, name_.c_str(), 0);
  }
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

bool PeerMayWatch(int fd, uid_t door_uid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
    return false;
  return peer.uid == door_uid || peer.uid == 0;
}

int ConnectToNode(int node, std::string& problem) {
  const int folder = OpenFolder(false, problem);
  if (folder < 0) {
    if (errno == ENOENT) problem = "not running";  // no node has run in this folder
    return -1;
  }
  if (!FolderIsSafe(folder, problem, true)) {
    close(folder);
    return -1;
  }
  int error = 0;
  const int fd = ConnectIn(folder, NodeName(node), error, true);
  close(folder);
  if (fd < 0) {
    problem = error == ENOENT || error == ECONNREFUSED ? "not running" : ErrnoText(error);
    return -1;
  }
  // What listens there is heard only if it is the console's user's, or root's:
  // nobody else gets the sysop's keys.
  if (!PeerMayWatch(fd, geteuid())) {
    close(fd);
    problem = "the socket is another user's, not a node of this door; refused";
    return -1;
  }
  return fd;
}

std::vector<int> NodeSockets() {
  std::vector<int> nodes;
  std::string problem;
  const int folder = OpenFolder(false, problem, O_RDONLY);
  if (folder < 0) return nodes;
  DIR* dir = fdopendir(folder);
  if (dir == nullptr) {
    close(folder);
    return nodes;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() < 5 || name.size() > 9 || name.substr(0, 4) != "node") continue;
    const std::string_view digits = name.substr(4);
    if (digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const long node = std::stol(std::string(digits));
    if (IsNodeNumber(node)) nodes.push_back(static_cast<int>(node));
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

long SendSome(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return static_cast<long>(sent);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

long ReceiveSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT);
    if (got > 0) return static_cast<long>(got);
    if (got == 0) return -1;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long sent = SendSome(fd, bytes);
    if (sent < 0) return false;
    if (sent == 0) {
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool WaitReadable(int fd, int millis) {
  pollfd readable{fd, POLLIN, 0};
  return poll(&readable, 1, millis) > 0;
}

void CloseSocket(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace tessaly
