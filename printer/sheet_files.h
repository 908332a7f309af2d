// A job's sheets as BMP files in a folder (the output port): one file per
// sheet, "<document>-<sheet>.bmp", each written under a temporary name and
// renamed when complete, so a failed write never leaves a partial image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagebmp {

class SheetFiles {
 public:
  // 1, or a spooler code: SP_ERROR when the folder is not a writable folder.
  static int Open(const char* folder, const char* document, SheetFiles** job);
  // 1, or a spooler code from the failed write (SP_OUTOFDISK when the disk
  // or the allowed file size is full, SP_OUTOFMEMORY, else SP_ERROR).
  int Write(const std::uint8_t* rows, std::int32_t width, std::int32_t height, std::int32_t stride);
  // Without keep, every sheet written is removed again.
  void Close(bool keep);

 private:
  std::string folder_;
  std::string base_;  // the document's name made safe for a file name
  std::vector<std::string> written_;
};

// Characters a file name cannot hold, or that a shell would trip on, become
// '_'; at most 64 characters; "document" for none.
std::string SafeBaseName(const char* document);

}  // namespace pagebmp
