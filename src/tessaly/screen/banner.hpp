#pragma once
// The word "ERROR!" in block letters on the local screen: the banner of the
// error trap and of the fatal start-up and session-end messages.

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly {

inline constexpr int kBannerRow = 8;
inline constexpr int kBannerColumn = 20;
inline constexpr std::uint8_t kBannerAttribute = 207;  // blinking bright white on red

// Draws the banner with its top left corner at (kBannerRow, kBannerColumn):
// 8 rows high, 8 columns a letter, a "#" for every lit dot; unlit dots are left as they are.
void DrawErrorBanner(ScreenModel& screen);

}  // namespace tessaly
