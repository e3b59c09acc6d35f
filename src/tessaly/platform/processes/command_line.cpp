/*
 * Builds the line's texts from the argument words: empty words are dropped, the rest joined by
 * single blanks, and an upper-cased copy kept. When the first word is not one of the door's
 * keyword forms it is the configuration path, and the keyword text is the upper-cased rest of the
 * line; otherwise the keyword text is the whole upper-cased line.
 */
#include "tessaly/platform/processes/command_line.hpp"

namespace tessaly {

namespace {

// Only a-z change; bytes above 0x7F are left as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A first word that is itself one of the door's keywords names no configuration file.
bool IsKeywordWord(const std::string& upper_word) {
  for (const char* keyword : {"LOCAL", "DELETE", "PHASE1", "PHASE3", "/FD", "%IRQ%"}) {
    if (upper_word == keyword) return true;
  }
  // An interrupt line: "/3", "/10".
  if (upper_word.size() >= 2 && upper_word.size() <= 3 && upper_word[0] == '/' &&
      IsDigit(upper_word[1]) && (upper_word.size() == 2 || IsDigit(upper_word[2]))) {
    return true;
  }
  return !upper_word.empty() && upper_word[0] == '*';
}

std::string Join(const std::vector<std::string>& words, std::size_t from) {
  std::string line;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!line.empty()) line += ' ';
    line += words[i];
  }
  return line;
}

}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& words) {
  // Empty words (a quoted "") would only leave double blanks.
  std::vector<std::string> typed;
  for (const std::string& word : words) {
    if (!word.empty()) typed.push_back(word);
  }
  text_ = Join(typed, 0);
  upper_ = UpperAscii(text_);
  // The first word is compared upper-cased, so "local" counts as a keyword too.
  if (!typed.empty() && !IsKeywordWord(UpperAscii(typed.front()))) {
    config_path_ = typed.front();
    keywords_ = UpperAscii(Join(typed, 1));
  } else {
    keywords_ = upper_;
  }
}

CommandLine CommandLine::WithConfigPath(const std::string& path) const {
  // Text and Upper still hold the path as first typed; only ConfigPath changes.
  CommandLine moved = *this;
  moved.config_path_ = path;
  return moved;
}

bool CommandLine::Has(const std::string& keyword) const {
  // A substring search over the keyword text: Has("FD") is true when "/FD" is on the line.
  return keywords_.find(UpperAscii(keyword)) != std::string::npos;
}

}  // namespace tessaly
