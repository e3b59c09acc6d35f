/*
 * Draws the word "ERROR!" in block letters into the screen model. Each letter is an 8-by-8 glyph
 * of row strings, and kWord lists the glyphs in spelling order. DrawErrorBanner walks letters,
 * rows and dots, and writes only the lit dots.
 */
#include "tessaly/screen/banner.hpp"

#include <array>
#include <string_view>

namespace tessaly {
namespace {

using Glyph = std::array<std::string_view, 8>;

// Our own block letters, one string a row, "#" for a lit dot.
constexpr Glyph kE = {"#######.", "##......", "##......", "######..",
                      "##......", "##......", "#######.", "........"};
constexpr Glyph kR = {"######..", "##...##.", "##...##.", "######..",
                      "##.##...", "##..##..", "##...##.", "........"};
constexpr Glyph kO = {".#####..", "##...##.", "##...##.", "##...##.",
                      "##...##.", "##...##.", ".#####..", "........"};
constexpr Glyph kBang = {"...##...", "...##...", "...##...", "...##...",
                         "...##...", "........", "...##...", "........"};

// The same R glyph is pointed at three times.
constexpr std::array<const Glyph*, 6> kWord = {&kE, &kR, &kR, &kO, &kR, &kBang};

}  // namespace

void DrawErrorBanner(ScreenModel& screen) {
  for (std::size_t letter = 0; letter < kWord.size(); ++letter) {
    const Glyph& glyph = *kWord[letter];
    for (int row = 0; row < 8; ++row) {
      for (int dot = 0; dot < 8; ++dot) {
        if (glyph[row][dot] != '#') continue;
        // Each letter is 8 columns wide, so the sixth letter starts at column 20 + 5 * 8 = 60.
        screen.Put(kBannerRow + row, kBannerColumn + static_cast<int>(letter) * 8 + dot,
                   Cell{'#', kBannerAttribute});
      }
    }
  }
}

}  // namespace tessaly
