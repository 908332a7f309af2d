// Reading a configuration file whole, and the checks its text must pass.
#include "config/config_state.h"

namespace vorlak::config {

namespace {

constexpr char kCtrlZ = 26;

// A zero byte would end the cached text early, and a Ctrl-Z before the end
// marks a file that is not plain text. A final Ctrl-Z is an old end-of-file
// mark and is dropped; a text of just a line end is empty.
ConfigErr AcceptText(std::string& text) {
  if (text.find('\0') != std::string::npos) return kConfigErrBadText;
  const std::size_t ctrlZ = text.find(kCtrlZ);
  if (ctrlZ != std::string::npos) {
    if (ctrlZ + 1 != text.size()) return kConfigErrBadText;
    text.pop_back();
  }
  if (text == "\r\n") text.clear();
  return 0;
}

}  // namespace

ConfigErr ReadConfigFile(const FileSpec& spec, std::string& text) {
  const std::int32_t size = fileGetPathSize(spec);
  if (size < 0) return kConfigErrNotFound;
  if (static_cast<std::uint32_t>(size) > kConfigMaxText) return kConfigErrTooLarge;
  ScopedFile file(fileOpen(spec, kFileModeRead | kFileModeShareRead));
  if (file.get() == nullptr) return fileGetError();
  // One byte more than the limit is asked for, so a file that grew since
  // its size was taken is still refused rather than cut short.
  text.assign(kConfigMaxText + 1, '\0');
  std::uint32_t length = kConfigMaxText + 1;
  const FileErr error = fileRead(file.get(), text.data(), &length);
  if (error != 0 && error != kFileErrEndOfFile) return error;
  text.resize(length);
  if (length > kConfigMaxText) return kConfigErrTooLarge;
  return AcceptText(text);
}

}  // namespace vorlak::config
