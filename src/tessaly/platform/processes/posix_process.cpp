#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/processes/process.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"

namespace tessaly {

namespace {

constexpr const char* kBourneShell = "/bin/sh";
// While a program runs, stop signals are looked at this often even when
// nothing wakes the wait (a signal that came just before it began).
constexpr int kWatchMillis = 200;
// How long a stopped program's group has to end on SIGTERM before SIGKILL.
constexpr int kEndGraceMillis = 500;

// Only async-signal-safe calls between fork and exec.
void ReportAndExit(int report_fd, int errnum) {
  const char* bytes = reinterpret_cast<const char*>(&errnum);
  std::size_t done = 0;
  while (done < sizeof errnum) {
    const ssize_t n = write(report_fd, bytes + done, sizeof errnum - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  _exit(127);
}

void RestoreChildSignals() {
  // The door may ignore or block signals that a script must see as usual.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaction(sig, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Lays the redirections in the child. Each source is first copied above the
// standard descriptors, so that e.g. an output descriptor of 0 survives the
// input's dup2.
bool Redirect(int stdin_fd, int stdout_fd) {
  int in = -1;
  int out = -1;
  if (stdin_fd >= 0 && (in = fcntl(stdin_fd, F_DUPFD, 3)) < 0) return false;
  if (stdout_fd >= 0 && (out = fcntl(stdout_fd, F_DUPFD, 3)) < 0) return false;
  if (in >= 0 && (dup2(in, STDIN_FILENO) < 0 || close(in) < 0)) return false;
  if (out >= 0) {
    if (dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) return false;
    close(out);
  }
  return true;
}

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 128;
  }
  return StatusOf(status);
}

// A descriptor that becomes readable when the child ends; -1 where the
// kernel has none (then the wait looks every kWatchMillis).
int ExitHandle(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// True when the line is gone: hung up, closed at the far end, or no carrier.
bool LineHungUp(int line) {
  pollfd watch{line, POLLRDHUP, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)))
    return true;
  int modem = 0;
  return isatty(line) == 1 && ioctl(line, TIOCMGET, &modem) == 0 && !(modem & TIOCM_CAR);
}

// Ends the program's whole process group: SIGTERM, a short grace, then SIGKILL.
void EndGroup(pid_t pid, int exit_handle) {
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);  // a stopped program could not act on SIGTERM
  int status = 0;
  for (int waited = 0; waited < kEndGraceMillis; waited += 20) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // anything the program left behind in its group
      return;
    }
    if (exit_handle >= 0) {
      pollfd ended{exit_handle, POLLIN, 0};
      poll(&ended, 1, 20);
    } else {
      poll(nullptr, 0, 20);
    }
  }
  kill(-pid, SIGKILL);
  WaitFor(pid);
}

// Waits for the program while watching the stop signals and the line.
int WaitWatching(pid_t pid, int line) {
  const int exit_handle = ExitHandle(pid);
  int result = ProcessRunner::kInterrupted;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      result = StatusOf(status);
      break;
    }
    if (ended < 0 && errno != EINTR) {
      result = 128;
      break;
    }
    if (StopRequested() != StopSignal::kNone || (line >= 0 && LineHungUp(line))) {
      EndGroup(pid, exit_handle);
      break;
    }
    // Woken by the program's end, a hang-up, a signal, or the watch interval.
    pollfd watched[2];
    nfds_t count = 0;
    if (exit_handle >= 0) watched[count++] = pollfd{exit_handle, POLLIN, 0};
    if (line >= 0) watched[count++] = pollfd{line, POLLRDHUP, 0};
    poll(watched, count, kWatchMillis);
  }
  if (exit_handle >= 0) close(exit_handle);
  return result;
}

// A program in a group of its own that reads the door's controlling terminal
// must be that terminal's foreground group, or its reads would stop it.
// `door_group` is the door's own, taken before the fork: the door may move the
// child into its new group before the child looks.
void JoinOwnGroup(int stdin_fd, pid_t door_group) {
  sigset_t quiet;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGTTOU);
  sigprocmask(SIG_BLOCK, &quiet, nullptr);
  setpgid(0, 0);
  if (stdin_fd >= 0 && tcgetpgrp(stdin_fd) == door_group) tcsetpgrp(stdin_fd, getpid());
}

// Takes the controlling terminal back when the program's group had it.
void TakeTerminalBack(int stdin_fd, pid_t program_group) {
  if (stdin_fd < 0 || tcgetpgrp(stdin_fd) != program_group) return;
  sigset_t quiet;
  sigset_t saved;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGTTOU);
  sigprocmask(SIG_BLOCK, &quiet, &saved);
  tcsetpgrp(stdin_fd, getpgrp());
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

struct Launch {
  std::string path;
  std::vector<std::string> argv;
  int stdin_fd = -1;
  int stdout_fd = -1;
  std::string working_directory;
  bool own_group = false;
};

// Starts the program; reports a failure to start (fork, chdir or exec) as a
// PlatformError by way of a close-on-exec pipe: a successful exec closes it
// with nothing written.
pid_t Start(const Launch& launch, const std::string& name) {
  std::vector<char*> argv;
  for (const std::string& word : launch.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) ThrowErrno("run", name);
  const pid_t door_group = getpgrp();
  const pid_t pid = fork();
  if (pid < 0) {
    const int err = errno;
    close(report[0]);
    close(report[1]);
    throw PlatformError(err, "run", name);
  }
  if (pid == 0) {
    close(report[0]);
    if (launch.own_group)
      JoinOwnGroup(launch.stdin_fd >= 0 ? launch.stdin_fd : STDIN_FILENO, door_group);
    RestoreChildSignals();
    if (!Redirect(launch.stdin_fd, launch.stdout_fd)) ReportAndExit(report[1], errno);
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) < 0) {
      ReportAndExit(report[1], errno);
    }
    execv(launch.path.c_str(), argv.data());
    ReportAndExit(report[1], errno);
  }
  close(report[1]);
  // Also here, so that the group exists whichever side runs first.
  if (launch.own_group) setpgid(pid, pid);
  int child_errno = 0;
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(&child_errno);
  for (;;) {
    const ssize_t n = read(report[0], bytes + got, sizeof child_errno - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (got == sizeof child_errno) break;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(report[0]);
  if (got == sizeof child_errno) {
    WaitFor(pid);
    throw PlatformError(child_errno, "run", name);
  }
  return pid;
}

// A transfer program expects a blocking line; the door's own handle may be
// non-blocking. The flag belongs to the shared open file, so it is put back after.
class BlockingWhileRunning {
 public:
  explicit BlockingWhileRunning(std::initializer_list<int> fds) {
    for (int fd : fds) {
      if (fd < 0) continue;
      const int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || !(flags & O_NONBLOCK)) continue;
      if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) restore_.push_back({fd, flags});
    }
  }
  ~BlockingWhileRunning() {
    for (const auto& [fd, flags] : restore_) fcntl(fd, F_SETFL, flags);
  }
  BlockingWhileRunning(const BlockingWhileRunning&) = delete;
  BlockingWhileRunning& operator=(const BlockingWhileRunning&) = delete;

 private:
  std::vector<std::pair<int, int>> restore_;
};

// The sysop's shell: the door steps aside for Ctrl-C and Ctrl-\ while it waits.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

}  // namespace

int PosixProcessRunner::Run(const ProgramRun& run) {
  Launch launch;
  launch.path = run.program;
  launch.argv.push_back(run.program);
  // Sysops copy batch scripts around without the execute bit: such a file is
  // still run, by the Bourne shell, as a script file with its arguments.
  struct stat info {};
  if (stat(run.program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      access(run.program.c_str(), X_OK) != 0) {
    launch.path = kBourneShell;
    launch.argv.insert(launch.argv.begin(), kBourneShell);
  }
  launch.argv.insert(launch.argv.end(), run.args.begin(), run.args.end());
  launch.stdin_fd = run.stdin_fd;
  launch.stdout_fd = run.stdout_fd;
  launch.working_directory = run.working_directory;
  launch.own_group = true;

  BlockingWhileRunning blocking{run.stdin_fd, run.stdout_fd};
  const pid_t pid = Start(launch, run.program);
  const int result = WaitWatching(pid, run.watch_line);
  TakeTerminalBack(run.stdin_fd >= 0 ? run.stdin_fd : STDIN_FILENO, pid);
  return result;
}

int PosixProcessRunner::RunShell() {
  Launch launch;
  const char* shell = std::getenv("SHELL");
  launch.path = (shell != nullptr && *shell != '\0') ? shell : kBourneShell;
  launch.argv.push_back(launch.path);
  IgnoreInterrupts quiet;
  return WaitFor(Start(launch, launch.path));
}

}  // namespace tessaly
