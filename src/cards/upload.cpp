#include "cards/upload.hpp"

#include <optional>
#include <string>

#include "cards/attachment_name.hpp"
#include "cards/card_record.hpp"
#include "cards/messages.hpp"
#include "cards/protocol_menu.hpp"
#include "cards/protocol_scripts.hpp"
#include "door/input_loop.hpp"
#include "platform/text.hpp"
#include "screen/display.hpp"
#include "screen/primitives.hpp"
#include "session/session.hpp"

namespace nexal {

using tessaly::Session;

void UploadAttachment(Session& s, CardState& cards) {
  const std::string none = tessaly::FixedField(kNoAttachment, kAttachmentWidth);
  tessaly::ClearScreen(s, 0);
  // Never the name of a file already there: it belongs to another card.
  const std::optional<std::string> name =
      FreeAttachmentName(s.platform.files, s.platform.clock.Now());
  const std::string reply = AskProtocol(s);
  if (reply == "A" || !name) {
    cards.Card.Attachment = none;
    return;
  }
  // Any other reply runs a script only when it names a protocol.
  RunProtocolScript(s, reply, Transfer::kUpload, *name);
  // The script's exit status says nothing: only the file that arrived counts.
  const bool arrived = s.platform.files.Exists(*name);
  cards.Card.Attachment = arrived ? *name : none;
  if (arrived) ++cards.AttachmentsReceived;
  tessaly::LineFeed(s, 1);
}

}  // namespace nexal
