/*
 * Runs the IMPORT command on the real file system and system clock, with its report on the
 * standard streams.
 */
#include "nexal/commands/import_command.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "nexal/cards/exchange/card_import.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace nexal {

bool IsImportCommand(int argc, char** argv) {
  return argc > 1 && tessaly::Upper(argv[1]) == "IMPORT";
}

int RunImportCommand(int argc, char** argv) {
  tessaly::PosixFileSystem files;
  tessaly::SystemClock clock;
  // Skips the program name and the word IMPORT. With no further words the list is empty.
  const std::vector<std::string> paths(argv + 2, argv + argc);
  return ImportCards(files, clock, paths, std::cout, std::cerr);
}

}  // namespace nexal
