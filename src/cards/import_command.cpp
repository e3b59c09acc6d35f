/*
 * Recognises IMPORT, in any letter case, as the first argument, and runs the card import on the
 * remaining arguments with the real file system and clock.
 */
#include "cards/import_command.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "cards/card_import.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace nexal {

bool IsImportCommand(int argc, char** argv) {
  return argc > 1 && tessaly::Upper(argv[1]) == "IMPORT";
}

int RunImportCommand(int argc, char** argv) {
  tessaly::PosixFileSystem files;
  tessaly::SystemClock clock;
  // Nothing after IMPORT gives an empty list, which ImportCards takes as the default inbound.
  const std::vector<std::string> paths(argv + 2, argv + argc);
  return ImportCards(files, clock, paths, std::cout, std::cerr);
}

}  // namespace nexal
