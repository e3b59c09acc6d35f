#pragma once
// A caller uploads a display file to attach to the card he is entering.

#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

// Asks for a protocol and runs the sysop's upload script for a new file named
// from the clock (hhmmssMM.CCC). The card's Attachment becomes that name when
// the file is there afterwards, otherwise "NONE".
void UploadAttachment(tessaly::Session& s, CardState& cards);

}  // namespace nexal
