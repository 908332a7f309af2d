// mfow: writes an object-tree (tMFO) resource from a readable description
// (see object_tree_writer.h), ready for `vlk add ARCHIVE tMFO ID OUT`.
//   mfow DESCRIPTION OUT
// Exit codes: 0 written; 2 bad input (arguments, description, files), and
// then nothing is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "object_tree_writer.h"

namespace {

constexpr int kExitBadInput = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "mfow: %s\n", message.c_str());
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: mfow DESCRIPTION OUT");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  const std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const mfow::ParsedTree parsed = mfow::ParseObjectTree(description);
  if (!parsed.error.empty()) return Fail(std::string(argv[1]) + ", " + parsed.error);
  const std::vector<std::uint8_t> resource = mfow::WriteObjectTree(parsed.parts);
  if (resource.empty()) return Fail("the description does not fit the format (too many words)");

  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
  if (!out) return Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
