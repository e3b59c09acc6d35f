#pragma once
// The sysop's terminal for tests: keys pressed at given virtual times, frames
// counted, notices kept.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class FakeTerminal final : public SysopTerminal {
 public:
  explicit FakeTerminal(const Clock& clock, bool drawn = true) : clock_(clock), drawn_(drawn) {}

  // The sysop presses `key` (a PC key string) at tick `at` (now when omitted).
  void Press(const std::string& key, std::optional<Millis> at = std::nullopt) {
    keys_.emplace_back(at.value_or(clock_.Ticks()), key);
  }
  std::optional<Millis> NextEventAt() const {
    std::optional<Millis> next = gone_at_;
    if (!keys_.empty() && (!next || keys_.front().first < *next)) next = keys_.front().first;
    return next;
  }
  int draws() const { return draws_; }
  int suspends() const { return suspends_; }
  bool suspended() const { return suspends_ > resumes_; }
  const std::vector<std::string>& notices() const { return notices_; }

  // The sysop's terminal goes away at tick `at` (now when omitted): no more
  // keys, nothing drawn, no handle to wait on.
  void Vanish(std::optional<Millis> at = std::nullopt) { gone_at_ = at.value_or(clock_.Ticks()); }

  bool IsDrawn() const override { return drawn_ && !Gone(); }
  void Draw(const ScreenModel&) override {
    if (!Gone()) ++draws_;
  }
  bool Gone() const override { return gone_at_ && clock_.Ticks() >= *gone_at_; }
  std::string ReadKey() override {
    if (Gone()) return {};
    if (keys_.empty() || keys_.front().first > clock_.Ticks()) return {};
    std::string key = std::move(keys_.front().second);
    keys_.pop_front();
    return key;
  }
  int WaitHandle() const override { return Gone() ? -1 : kKeyHandle; }
  void Suspend() override { ++suspends_; }
  void Resume() override { ++resumes_; }
  void Notice(const std::string& line) override { notices_.push_back(line); }

  static constexpr int kKeyHandle = 1001;

 private:
  const Clock& clock_;
  bool drawn_;
  std::optional<Millis> gone_at_;
  std::deque<std::pair<Millis, std::string>> keys_;
  int draws_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  std::vector<std::string> notices_;
};

}  // namespace tessaly
