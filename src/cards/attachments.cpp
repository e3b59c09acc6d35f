/*
 * Offers a card's attachment for download. A field that names no plain file ends it at once;
 * otherwise the caller picks a protocol and the transfer script runs on that file.
 */
#include "cards/attachments.hpp"

#include <optional>
#include <string>

#include "cards/attachment_name.hpp"
#include "cards/messages.hpp"
#include "cards/protocol_menu.hpp"
#include "cards/protocol_scripts.hpp"
#include "door/input_loop.hpp"
#include "platform/numbers.hpp"
#include "platform/text.hpp"
#include "screen/display.hpp"
#include "screen/primitives.hpp"
#include "session/session.hpp"

namespace nexal {

using tessaly::Session;


void DownloadAttachment(Session& s, CardState& cards, std::int64_t card_number) {
  const std::optional<std::string> name = AttachmentFileName(cards.Card.Attachment);
  if (!name) return;

  PrintMessage(s, "Download File Attach: " + tessaly::NumberText(card_number) + ".CRD", 14);
  const std::string reply = AskProtocol(s);
  // Abort returns before the screen is cleared.
  if (reply == "A") return;
  // Any other reply ("Q", a time-out) runs nothing: RunProtocolScript knows only X, Y and Z.
  const ScriptResult sent = RunProtocolScript(s, reply, Transfer::kDownload, *name);
  // Counted only when a script actually ran and exited with status 0.
  if (sent.outcome == ScriptOutcome::kRan && sent.exit_status == 0) ++cards.AttachmentsSent;
  tessaly::ClearScreen(s, 0);
}

}  // namespace nexal
