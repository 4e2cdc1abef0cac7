// lorvane-scan: lists an NTFS volume from an image file or a block device.
#include <string>
#include <vector>

#include "cli/Console.h"
#include "cli/Lister.h"

int main(int argc, char** argv) {
  lorvane::cli::PrepareStandardStreams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  lorvane::cli::Streams streams;
  streams.progress = lorvane::cli::StandardErrorIsTerminal();
  return lorvane::cli::RunLister(args, streams);
}
