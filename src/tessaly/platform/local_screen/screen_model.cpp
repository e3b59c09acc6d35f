/*
 * Keeps the 80x25 grid of cells, the cursor, the current attribute and the text window, and bumps
 * a generation counter on each visible change. Put and SetCursor count a change only when
 * something actually differs, so rewriting the same cell or cursor position leaves the generation
 * alone. PutChar, LineDown and Scroll take a row range, so one teletype path serves both writers:
 * the Window* operations pass the window's rows, the console interpreter passes rows 1 to 25. Copy
 * and Fill convert between the cells and the packed saved-screen layout.
 */
#include "tessaly/platform/local_screen/screen_model.hpp"

#include <algorithm>

namespace tessaly {

namespace {

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// Assumes an on-screen position: row 2, column 1 gives index 80.
std::size_t IndexOf(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

}  // namespace

ScreenModel::ScreenModel() = default;

Cell ScreenModel::At(int row, int column) const {
  if (!OnScreen(row, column)) return Cell{};
  return cells_[IndexOf(row, column)];
}

void ScreenModel::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) return;
  Cell& target = cells_[IndexOf(row, column)];
  // An unchanged cell returns before Touch, so the generation does not move.
  if (target == cell) return;
  target = cell;
  Touch();
}

void ScreenModel::MoveCursor(int row, int column) {
  SetCursor(std::clamp(row, 1, kScreenRows), std::clamp(column, 1, kScreenColumns));
}

void ScreenModel::SetCursor(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  cursor_row_ = row;
  cursor_column_ = column;
  Touch();
}

void ScreenModel::SetWindow(int top, int bottom) {
  window_top_ = std::clamp(top, 1, kScreenRows);
  // Bottom is clamped to at least top: SetWindow(20, 5) gives the single row 20.
  window_bottom_ = std::clamp(bottom, window_top_, kScreenRows);
}

void ScreenModel::EnterWindow() {
  // Only the row is pulled in: a cursor on row 3 with window 10..20 goes to row 10, column kept.
  SetCursor(std::clamp(cursor_row_, window_top_, window_bottom_), cursor_column_);
}

void ScreenModel::WindowWrite(std::string_view text) {
  EnterWindow();
  for (char c : text) PutChar(static_cast<std::uint8_t>(c), window_top_, window_bottom_);
}

void ScreenModel::WindowNewLine() {
  EnterWindow();
  LineDown(window_top_, window_bottom_);
  SetCursor(cursor_row_, 1);
}

void ScreenModel::ClearWindow() {
  for (int row = window_top_; row <= window_bottom_; ++row) BlankRow(row, 1);
  SetCursor(window_top_, 1);
}

void ScreenModel::ScrollWindowUp() {
  Scroll(window_top_, window_bottom_);
}

ScreenCopy ScreenModel::Copy() const {
  ScreenCopy copy{};
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    copy[i] = PackCell(cells_[i]);
  }
  return copy;
}

void ScreenModel::Fill(const ScreenCopy& copy) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    cells_[i] = UnpackCell(copy[i]);
  }
  // Touched once, whether or not any cell differed.
  Touch();
}

std::string ScreenModel::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  // A row off the screen reads as 80 blanks.
  if (row < 1 || row > kScreenRows) return text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(At(row, column).ch);
  }
  return text;
}

void ScreenModel::PutChar(std::uint8_t ch, int top, int bottom) {
  Put(cursor_row_, cursor_column_, Cell{ch, attribute_});
  if (cursor_column_ < kScreenColumns) {
    SetCursor(cursor_row_, cursor_column_ + 1);
    return;
  }
  // The PC wraps as soon as column 80 is written, not at the next character.
  LineDown(top, bottom);
  SetCursor(cursor_row_, 1);
}

void ScreenModel::LineDown(int top, int bottom) {
  // Scrolls only when the cursor sits exactly on `bottom`; a cursor below the window keeps moving
  // down and stays put on row 25 without scrolling.
  if (cursor_row_ == bottom) {
    Scroll(top, bottom);
  } else if (cursor_row_ < kScreenRows) {
    SetCursor(cursor_row_ + 1, cursor_column_);
  }
}

void ScreenModel::Scroll(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, top, kScreenRows);
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(IndexOf(top, 1));
  auto end = cells_.begin() + static_cast<std::ptrdiff_t>(IndexOf(bottom, 1) + kScreenColumns);
  // Moves rows top+1..bottom up one row; with top 1 and bottom 25, rows 2-25 land on 1-24 and row
  // 25 is then blanked.
  std::copy(first + kScreenColumns, end, first);
  BlankRow(bottom, 1);
  Touch();
}

void ScreenModel::BlankRow(int row, int from_column) {
  for (int column = from_column; column <= kScreenColumns; ++column) {
    // Blanks take the current attribute, so a coloured background fills the cleared part.
    Put(row, column, Cell{' ', attribute_});
  }
}

}  // namespace tessaly
