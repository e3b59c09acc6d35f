// The sysop's terminal. The only file that includes curses: its macros (move,
// refresh, erase, timeout ...) clash with everything else.

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tessaly/platform/line/devices.hpp"
#include "tessaly/platform/local_screen/cp437.hpp"
#include "tessaly/platform/terminal/console_server.hpp"
#include "tessaly/platform/terminal/key_decoder.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace tessaly {

namespace {

// Curses colour numbers in the PC's order: black, blue, green, cyan, red, magenta, brown, grey.
constexpr std::array<short, 8> kCursesColor = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

std::optional<TerminalKey> KeyOfCurses(int ch) {
  if (ch >= KEY_F(1) && ch <= KEY_F(10)) {
    return static_cast<TerminalKey>(static_cast<int>(TerminalKey::kF1) + (ch - KEY_F(1)));
  }
  switch (ch) {
    case KEY_UP:
      return TerminalKey::kUp;
    case KEY_DOWN:
      return TerminalKey::kDown;
    case KEY_LEFT:
      return TerminalKey::kLeft;
    case KEY_RIGHT:
      return TerminalKey::kRight;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return TerminalKey::kHome;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return TerminalKey::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return TerminalKey::kPageUp;
    case KEY_NPAGE:
    case KEY_C3:
      return TerminalKey::kPageDown;
    case KEY_IC:
      return TerminalKey::kInsert;
    case KEY_DC:
      return TerminalKey::kDelete;
    case KEY_BACKSPACE:
      return TerminalKey::kBackspace;
    case KEY_ENTER:
      return TerminalKey::kEnter;
    default:
      return std::nullopt;
  }
}

// No sysop sees a drawn screen: a BBS running the door in the background, or
// standard input and output being the caller's line. Notices go to standard
// error unless that is the caller's line too.
class NullTerminal final : public SysopTerminal {
 public:
  explicit NullTerminal(bool streams_are_the_line)
      : quiet_(streams_are_the_line && (SameDevice(STDERR_FILENO, STDIN_FILENO) ||
                                        SameDevice(STDERR_FILENO, STDOUT_FILENO))) {}
  bool IsDrawn() const override { return false; }
  void Draw(const ScreenModel&) override {}
  std::string ReadKey() override { return {}; }
  int WaitHandle() const override { return -1; }
  void Suspend() override {}
  void Resume() override {}
  void Notice(const std::string& line) override {
    if (quiet_) return;
    std::fputs(Cp437ToSysopText(line).c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  void KeepOffLine(const std::string& path) override {
    if (IsDevice(STDERR_FILENO, path)) quiet_ = true;
  }

 private:
  bool quiet_;
};

// Curses takes the terminal only when the first frame is drawn or the first
// key read: by then the door knows its line, and a terminal that is the line
// has been let alone.
class CursesTerminal final : public SysopTerminal {
 public:
  CursesTerminal() = default;
  ~CursesTerminal() override { Close(); }
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  bool IsDrawn() const override { return !closed_ && !gone_; }
  void Draw(const ScreenModel& screen) override;
  std::string ReadKey() override;
  int WaitHandle() const override { return closed_ || gone_ ? -1 : fileno(stdin); }
  bool Gone() const override { return gone_; }
  void Suspend() override;
  void Resume() override;
  // The sysop sees the screen itself, unless the terminal could not be drawn.
  void Notice(const std::string& line) override {
    if (closed_) background_.Notice(line);
  }
  void KeepOffLine(const std::string& path) override;

 private:
  enum class ColorMode { kNone, kEight, kSixteen };

  bool Started();
  void Setup();
  void Close();
  short PairOf(int fore, int back) const;
  void DrawCell(int row, int column, Cell cell);
  void PlaceCursor(const ScreenModel& screen);
  bool InputEnded() const;

  SCREEN* screen_ = nullptr;  // null until curses has started
  bool closed_ = false;       // no longer drawn: ended, the caller's line, or TERM unknown
  bool gone_ = false;         // the terminal went away: nothing more is drawn or read
  NullTerminal background_{false};
  bool suspended_ = false;
  ColorMode colors_ = ColorMode::kNone;
  KeyDecoder decoder_;

  // What the terminal shows now, to draw only the difference.
  std::array<Cell, kScreenCells> shown_{};
  bool repaint_all_ = true;
  const ScreenModel* last_model_ = nullptr;
  std::uint64_t last_generation_ = 0;
  int last_bells_ = 0;
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  int cursor_shown_ = -1;  // -1: not yet set
};

void CursesTerminal::Setup() {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(25);
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
      colors_ = ColorMode::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colors_ = ColorMode::kEight;
    }
  }
  if (colors_ == ColorMode::kNone) return;
  // Pair 0 is fixed; let it be the PC's usual grey on black.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int foregrounds = colors_ == ColorMode::kSixteen ? 16 : 8;
  for (int back = 0; back < 8; ++back) {
    for (int fore = 0; fore < foregrounds; ++fore) {
      const short pair = PairOf(fore, back);
      if (pair == 0) continue;
      const short fore_color = static_cast<short>(kCursesColor[fore & 7] + (fore & 8));
      init_pair(pair, fore_color, kCursesColor[back]);
    }
  }
}

// One pair per foreground and background; grey on black takes the fixed pair 0
// and hands its number to black on black, so 8 colours fit in 64 pairs.
short CursesTerminal::PairOf(int fore, int back) const {
  const int foregrounds = colors_ == ColorMode::kSixteen ? 16 : 8;
  const int pair = back * foregrounds + fore;
  if (pair == 7) return 0;
  if (pair == 0) return 7;
  return static_cast<short>(pair);
}

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool CursesTerminal::Started() {
  if (closed_) return false;
  if (screen_ != nullptr) return true;
  // Only the character type: a numeric locale would put decimal commas into
  // what the door prints and parses. The PC's glyphs need Unicode output, and a
  // bare "C" locale would show them as '?'; terminals of today speak UTF-8.
  std::setlocale(LC_CTYPE, "");
  if (!IsUtf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    // An unknown TERM: the door still runs, as in the background.
    closed_ = true;
    background_.Notice("The sysop's terminal could not be opened (TERM unknown); not drawing.");
    return false;
  }
  set_term(screen_);
  Setup();
  return true;
}

void CursesTerminal::KeepOffLine(const std::string& path) {
  if (IsDevice(STDIN_FILENO, path) || IsDevice(STDOUT_FILENO, path)) Close();
  background_.KeepOffLine(path);
}

void CursesTerminal::Close() {
  if (closed_) return;
  closed_ = true;
  if (screen_ == nullptr) return;
  // endwin puts the terminal back as the shell had it, whatever ends the door.
  if (!suspended_) endwin();
  delscreen(screen_);
}

void CursesTerminal::DrawCell(int row, int column, Cell cell) {
  const int fore = cell.attr & 0x0F;
  const int back = (cell.attr >> 4) & 0x07;
  attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (colors_) {
    case ColorMode::kSixteen:
      pair = PairOf(fore, back);
      break;
    case ColorMode::kEight:
      pair = PairOf(fore & 7, back);
      if (fore & 8) attrs |= A_BOLD;
      break;
    case ColorMode::kNone:
      if (fore & 8) attrs |= A_BOLD;
      if (back != 0) attrs |= A_REVERSE;
      break;
  }
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, attrs, pair, nullptr);
  // The bottom-right cell reports an error (the cursor cannot move on) but is
  // drawn; cells beyond a small terminal are clipped by curses.
  mvadd_wch(row - 1, column - 1, &glyph);
}

void CursesTerminal::PlaceCursor(const ScreenModel& screen) {
  const int visible = screen.CursorVisible() ? 1 : 0;
  if (visible != cursor_shown_) {
    curs_set(visible);
    cursor_shown_ = visible;
  }
  cursor_row_ = screen.CursorRow();
  cursor_column_ = screen.CursorColumn();
  move(cursor_row_ - 1, cursor_column_ - 1);
}

void CursesTerminal::Draw(const ScreenModel& screen) {
  if (suspended_ || gone_ || !Started()) return;
  const bool cursor_same = screen.CursorRow() == cursor_row_ &&
                           screen.CursorColumn() == cursor_column_ &&
                           (screen.CursorVisible() ? 1 : 0) == cursor_shown_;
  if (!repaint_all_ && &screen == last_model_ && screen.Generation() == last_generation_ &&
      cursor_same) {
    return;
  }
  if (repaint_all_) erase();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = screen.At(row, column);
      Cell& shown = shown_[(row - 1) * kScreenColumns + (column - 1)];
      if (!repaint_all_ && cell == shown) continue;
      DrawCell(row, column, cell);
      shown = cell;
    }
  }
  if (screen.Bells() > last_bells_) beep();
  last_bells_ = screen.Bells();
  PlaceCursor(screen);
  repaint_all_ = false;
  last_model_ = &screen;
  last_generation_ = screen.Generation();
  refresh();
}

// After getch found nothing: true when that is because the terminal's input
// ended or hung up, not because no key was typed. Such input stays readable
// for ever, and would wake every wait at once.
bool CursesTerminal::InputEnded() const {
  pollfd watch{fileno(stdin), POLLIN, 0};
  if (poll(&watch, 1, 0) <= 0) return false;
  if (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  return ioctl(fileno(stdin), FIONREAD, &waiting) != 0 || waiting == 0;
}

std::string CursesTerminal::ReadKey() {
  if (suspended_ || gone_ || !Started()) return {};
  for (;;) {
    // A key already complete needs no more reading: the rest stays in the
    // terminal's buffer, where the door's wait still sees it.
    if (auto key = decoder_.Next(true)) return *key;
    const int ch = getch();
    if (ch == ERR) {
      gone_ = InputEnded();
      break;
    }
    if (ch == KEY_RESIZE) {
      repaint_all_ = true;
      continue;
    }
    if (ch >= 0 && ch <= 0xFF) {
      decoder_.Push(TerminalInput::Byte(static_cast<std::uint8_t>(ch)));
    } else if (auto key = KeyOfCurses(ch)) {
      decoder_.Push(TerminalInput::Key(*key));
    }
  }
  // Curses already waited its escape delay: nothing more belongs to this key.
  return decoder_.Next(false).value_or(std::string{});
}

void CursesTerminal::Suspend() {
  // Before the first frame curses has not taken the terminal: nothing to give back.
  if (closed_ || suspended_ || gone_ || screen_ == nullptr) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void CursesTerminal::Resume() {
  if (closed_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  // The other program wrote over the screen: repaint every cell, and make
  // curses forget what it believes is shown.
  clearok(curscr, TRUE);
  repaint_all_ = true;
  cursor_shown_ = -1;  // endwin showed the cursor
  decoder_.Clear();
  refresh();
}

}  // namespace

std::unique_ptr<SysopTerminal> OpenSysopTerminal(bool standard_streams_are_the_line,
                                                 const Clock& clock) {
  return std::make_unique<ConsoleServer>(OpenLocalTerminal(standard_streams_are_the_line), clock,
                                         ConsoleServer::kSettleMillis);
}

std::unique_ptr<SysopTerminal> OpenLocalTerminal(bool standard_streams_are_the_line) {
  if (standard_streams_are_the_line || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return std::make_unique<NullTerminal>(standard_streams_are_the_line);
  }
  return std::make_unique<CursesTerminal>();
}

}  // namespace tessaly
