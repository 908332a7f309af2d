// Copies a regular file's contents and permission bits.
#pragma once

#include <string>

namespace platform::kernel {

// False with errno set on failure; a partial copy is removed. Fails with
// EEXIST when the destination exists.
bool CopyHostFile(const std::string& from, const std::string& to);

}  // namespace platform::kernel
