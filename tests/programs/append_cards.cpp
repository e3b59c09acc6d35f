// A stand-in for a node that saves cards, for the end-to-end tests: appends
// COUNT cards to CARD_FILE through the door's own append, each as a caller's
// save does it (the file opened, locked, appended, closed). Starts once its
// standard input closes, so that several copies start together.
//
//   nexal_append_cards CARD_FILE NODE COUNT
//
// Card i of node n is named "Node n card i" and dated n * 1000 + i.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "tessaly/platform/files/files.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CARD_FILE NODE COUNT\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int node = std::stoi(argv[2]);
  const int count = std::stoi(argv[3]);
  char byte;
  while (::read(0, &byte, 1) > 0) {
  }
  try {
    tessaly::PosixFileSystem fs;
    for (int i = 0; i < count; ++i) {
      nexal::CardRecord card;
      card.BorderColor = 9;
      card.BackColor = 1;
      card.ForeColor = 15;
      card.CardType = 3;
      card.Name = "Node " + std::to_string(node) + " card " + std::to_string(i);
      card.Company = "Company of node " + std::to_string(node);
      card.Attachment = "NONE";
      card.EnteredOn = node * 1000 + i;
      nexal::AppendCard(fs, card, path);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
