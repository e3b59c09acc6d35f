#pragma once
// The door's command line. Keywords are matched on the upper-cased line; the
// configuration path is the first word as typed and is never searched for keywords.

#include <string>
#include <vector>

namespace tessaly {

class CommandLine {
 public:
  explicit CommandLine(const std::vector<std::string>& words);

  // The whole line, words joined by one blank, as typed.
  const std::string& Text() const { return text_; }
  // The whole line upper-cased (the form the BBS handed over).
  const std::string& Upper() const { return upper_; }
  // The configuration file's path: the first word as typed, unless that word is
  // itself a keyword ("nexal LOCAL", "nexal /FD"), when there is no path.
  const std::string& ConfigPath() const { return config_path_; }
  // The same line with another path for the configuration file: the same file
  // seen from the folder the door moved to. Keywords and the typed text stay.
  CommandLine WithConfigPath(const std::string& path) const;
  // The upper-cased line without the path: where keywords are looked for.
  const std::string& KeywordText() const { return keywords_; }
  bool Has(const std::string& keyword) const;
  // The whole upper-cased line is exactly this word.
  bool Is(const std::string& word) const { return upper_ == word; }

 private:
  std::string text_;
  std::string upper_;
  std::string config_path_;
  std::string keywords_;
};

}  // namespace tessaly
