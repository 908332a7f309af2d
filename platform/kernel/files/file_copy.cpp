/*
 * Copies a host file byte for byte into a newly created file that takes the source's mode bits.
 * Reads and writes run through one 64 KiB stack buffer, and interrupted calls are retried. A copy
 * that fails partway is unlinked, and the caller's errno is kept.
 */
#include "kernel/files/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace platform::kernel {

namespace {

bool CopyContents(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    // A zero read means end of file, so an empty source copies as an empty file.
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may store fewer bytes than asked, so the loop moves on by what was put until the whole
    // chunk read is written.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

bool CopyHostFile(const std::string& from, const std::string& to) {
  UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!source || fstat(source.get(), &info) != 0) return false;
  // O_EXCL makes an existing target fail with EEXIST instead of being overwritten. Masking with
  // 07777 keeps only the permission, setuid, setgid and sticky bits of the source.
  UniqueFd target(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
  if (!target) return false;
  if (!CopyContents(source.get(), target.get())) {
    // unlink may overwrite errno, so the copy's error is saved first and put back for the caller.
    const int error = errno;
    unlink(to.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace platform::kernel
