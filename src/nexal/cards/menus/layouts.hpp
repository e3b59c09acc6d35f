#pragma once
// A business card drawn as a coloured box in one of its six layouts.

#include <string>
#include <string_view>

#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

// Draws the card in its CardType's layout (1-6; any other type draws nothing).
// Like the card shown, the card in hand keeps its six text fields in proper
// case afterwards, blank-filled to their widths: a card previewed before it is
// saved is saved that way. Phone and Fax are left as they are. A caller
// without ANSI gets the card's texts instead, one to a line in the layout's
// order (empty ones left out), while the sysop's screen shows the card laid out.
void DrawCard(tessaly::Session& s, CardRecord& card);
void DrawCard(tessaly::Session& s, CardState& cards);

// The column that centres `text` (trailing blanks not counted) in the `width`
// columns from `start`; a half column goes to the even side.
int ZoneColumn(int start, int width, std::string_view text);

// "Phone : (555)123-4567" from a ten-character field, blanks kept in the pieces.
std::string PhoneLine(std::string_view phone);
std::string FaxLine(std::string_view fax);

}  // namespace nexal
