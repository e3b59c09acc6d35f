#pragma once
// The transfer protocol question of the download and the upload.

#include <string>

namespace tessaly {
class Session;
}

namespace nexal {

// Shows the protocol menu and reads the caller's choice (Enter needed); returns it upper-cased.
std::string AskProtocol(tessaly::Session& s);

}  // namespace nexal
