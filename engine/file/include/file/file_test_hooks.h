// For tests only: the file operations that run on worker threads (those
// on media that can block for long, such as discs).
#pragma once

namespace vorlak::file::test_hooks {

// Returns once every file operation handed to a worker thread has finished
// and its completion has been posted to the cooperative thread waiting for
// it, however long the machine took to run the worker. A test that moves a
// manual clock calls it before each move, so that a read begun in one pass
// is over by the next one on every machine, loaded or not; otherwise the
// clock could run on for as long as the read keeps the script waiting. Not
// from a worker's own call.
void WaitForWorkerOperations();

}  // namespace vorlak::file::test_hooks
