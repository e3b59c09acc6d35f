#pragma once
// Room platform/local_screen: our own 80x25 PC text screen, the ANSI-BBS parser
// that feeds it and the PC's character set. The parser (a small state machine
// with capped parameters) stays apart from the code that changes cells.
//
// The PC's 80x25 text screen: cells of a CP437 character and a PC attribute
// (bits 0-3 foreground, 4-6 background, 7 blink), one cursor, and a text
// window of whole rows that the door's own output scrolls inside.
//
// It is written two ways, as on the PC: ConsoleWrite() runs bytes through the
// ANSI-BBS interpreter over the whole screen (what the DOS console driver
// did), while the Window* operations keep to the text window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessaly/platform/local_screen/ansi_parser.hpp"

namespace tessaly {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr std::uint8_t MakeAttribute(int fore, int back, bool blink = false) {
  return static_cast<std::uint8_t>((fore & 15) | ((back & 7) << 4) | (blink ? 0x80 : 0));
}

// The saved-screen layout: element r*80+c holds the character in its low byte
// and the attribute in its high byte.
using ScreenCopy = std::array<std::uint16_t, kScreenCells>;

constexpr std::uint16_t PackCell(Cell cell) {
  return static_cast<std::uint16_t>(cell.ch | (cell.attr << 8));
}
constexpr Cell UnpackCell(std::uint16_t saved) {
  return Cell{static_cast<std::uint8_t>(saved & 0xFF), static_cast<std::uint8_t>(saved >> 8)};
}

class ScreenModel {
 public:
  ScreenModel();

  // Cells, rows 1-25 and columns 1-80. Out-of-range reads give a blank cell;
  // out-of-range writes are ignored.
  Cell At(int row, int column) const;
  void Put(int row, int column, Cell cell);

  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  void MoveCursor(int row, int column);  // clamped to the screen
  bool CursorVisible() const { return cursor_visible_; }
  void ShowCursor(bool visible) {
    if (visible == cursor_visible_) return;
    cursor_visible_ = visible;
    Touch();
  }

  // The attribute of text written from now on (the "current colour").
  std::uint8_t Attribute() const { return attribute_; }
  void SetAttribute(std::uint8_t attr) { attribute_ = attr; }

  // The text window: rows top..bottom, all 80 columns.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }
  // Writes characters at the cursor in the current attribute; column 80 wraps
  // at once, the window's bottom scrolls the window.
  void WindowWrite(std::string_view text);
  void WindowNewLine();  // to column 1 of the next row, scrolling the window at its bottom
  void ClearWindow();    // blanks the window in the current attribute, cursor to its top left
  void ScrollWindowUp();

  // Bytes through the ANSI-BBS interpreter, over the whole screen.
  void ConsoleWrite(std::string_view bytes);

  // How many times the bell has sounded (BEL written to the console, or Beep()).
  int Bells() const { return bells_; }
  void Beep() {
    ++bells_;
    Touch();
  }

  ScreenCopy Copy() const;
  void Fill(const ScreenCopy& copy);

  // For tests and plain reports: a row's characters as CP437 bytes, trailing blanks kept.
  std::string RowText(int row) const;

  // Changes every time a cell, the cursor or the bell changes: lets a drawer skip idle frames.
  std::uint64_t Generation() const { return generation_; }

 private:
  friend class ConsoleInterpreter;
  void PutChar(std::uint8_t ch, int top, int bottom);  // teletype inside rows top..bottom
  void Scroll(int top, int bottom);
  void Touch() { ++generation_; }
  void SetCursor(int row, int column);      // an on-screen position, counted as a change if moved
  void EnterWindow();                       // the cursor's row brought inside the window
  void LineDown(int top, int bottom);       // next row, scrolling rows top..bottom at the bottom
  void BlankRow(int row, int from_column);  // blanks in the current attribute

  std::array<Cell, kScreenCells> cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  std::uint8_t attribute_ = 0x07;
  int window_top_ = 1;
  int window_bottom_ = kScreenRows;
  int bells_ = 0;
  std::uint64_t generation_ = 0;
  AnsiParser parser_;
  int saved_row_ = 1;
  int saved_column_ = 1;
};

}  // namespace tessaly
