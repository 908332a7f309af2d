// For tests only: a look at every change the resource manager is about to
// make to an archive file, so that a test can stop a writer at any point.
#pragma once

namespace vorlak::res::test_hooks {

// Called before each write to an archive file and each change of its
// length; null for none.
using FileChangeHook = void (*)();
void SetFileChangeHook(FileChangeHook hook);

}  // namespace vorlak::res::test_hooks
