#pragma once
// Prepared screens sent byte for byte, and the pause prompt.

#include <string>

namespace tessaly {

class Session;

// Sends a display file to both screens; `name` is left trimmed. "File not found!" when missing.
void ShowFile(Session& s, std::string& name);
// " Press (ENTER) to Continue " on the bottom line until Enter.
void PressEnter(Session& s);

}  // namespace tessaly
