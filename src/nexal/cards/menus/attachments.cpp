/*
 * Offers a card's attached file for download. When the caller picks a protocol, it runs that
 * protocol's script on the file and counts the sends that succeed.
 */
#include "nexal/cards/menus/attachments.hpp"

#include <optional>
#include <string>

#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/menus/protocol_menu.hpp"
#include "nexal/cards/menus/protocol_scripts.hpp"
#include "nexal/cards/store/attachment_name.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::Session;


void DownloadAttachment(Session& s, CardState& cards, std::int64_t card_number) {
  const std::optional<std::string> name = AttachmentFileName(cards.Card.Attachment);
  if (!name) return;

  PrintMessage(s, "Download File Attach: " + tessaly::NumberText(card_number) + ".CRD", 14);
  const std::string reply = AskProtocol(s);
  // A reply of "A" leaves at once, without clearing the screen.
  if (reply == "A") return;
  // Any other reply ("Q", a time-out) runs nothing: RunProtocolScript knows only X, Y and Z.
  const ScriptResult sent = RunProtocolScript(s, reply, Transfer::kDownload, *name);
  // Only a script that ran and exited with status 0 counts toward AttachmentsSent.
  if (sent.outcome == ScriptOutcome::kRan && sent.exit_status == 0) ++cards.AttachmentsSent;
  tessaly::ClearScreen(s, 0);
}

}  // namespace nexal
