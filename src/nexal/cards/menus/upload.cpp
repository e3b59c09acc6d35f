#include "nexal/cards/menus/upload.hpp"

#include <optional>
#include <string>
#include <utility>

#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/menus/protocol_menu.hpp"
#include "nexal/cards/menus/protocol_scripts.hpp"
#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::Session;

namespace {

// The empty file that claims an upload's name until the transfer is over:
// removed again, however the upload ends, unless a file arrived under it.
class ReservedName {
 public:
  ReservedName(tessaly::FileSystem& fs, std::optional<std::string> name)
      : fs_(fs), name_(std::move(name)) {}
  ~ReservedName() {
    if (!name_ || kept_) return;
    try {
      if (fs_.Exists(*name_) && fs_.Open(*name_, tessaly::OpenMode::kRead)->Size() == 0) {
        fs_.Remove(*name_);
      }
    } catch (const tessaly::PlatformError&) {
      // Left behind, it is only an empty file no card names.
    }
  }
  ReservedName(const ReservedName&) = delete;
  ReservedName& operator=(const ReservedName&) = delete;

  const std::optional<std::string>& name() const { return name_; }
  // True, and the name kept, when the transfer left a file under it.
  bool Arrived() {
    kept_ = name_ && fs_.Exists(*name_) && fs_.Open(*name_, tessaly::OpenMode::kRead)->Size() > 0;
    return kept_;
  }

 private:
  tessaly::FileSystem& fs_;
  std::optional<std::string> name_;
  bool kept_ = false;
};

}  // namespace

void UploadAttachment(Session& s, CardState& cards) {
  const std::string none = tessaly::FixedField(kNoAttachment, kAttachmentWidth);
  tessaly::ClearScreen(s, 0);
  // Never the name of a file already there: it belongs to another card.
  ReservedName reserved(s.platform.files,
                        ReserveAttachmentName(s.platform.files, s.platform.clock.Now()));
  const std::optional<std::string>& name = reserved.name();
  const std::string reply = AskProtocol(s);
  if (reply == "A" || !name) {
    cards.Card.Attachment = none;
    return;
  }
  // Any other reply runs a script only when it names a protocol.
  RunProtocolScript(s, reply, Transfer::kUpload, *name);
  // The script's exit status says nothing: only the file that arrived counts.
  const bool arrived = reserved.Arrived();
  cards.Card.Attachment = arrived ? *name : none;
  if (arrived) ++cards.AttachmentsReceived;
  tessaly::LineFeed(s, 1);
}

}  // namespace nexal
