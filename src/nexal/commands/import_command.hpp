#pragma once
// The program's IMPORT command on the real file system: no session, no
// terminal, no line; what it does goes to standard output.

namespace nexal {

// True for "nexal IMPORT ...", the word in any case.
bool IsImportCommand(int argc, char** argv);
// Runs it with the rest of the words as paths; returns the exit status.
int RunImportCommand(int argc, char** argv);

}  // namespace nexal
