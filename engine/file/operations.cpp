// Running blocking Win32 file calls on a Windows worker thread, one per drive
// at a time, with failures offered to the volume request hook.
#include <atomic>
#include <utility>

#include "file/file_state.h"
#include "file/file_test_hooks.h"

namespace vorlak::file {

namespace {

// File operations handed to a worker whose completion is not yet posted.
std::atomic<int>& OperationsOnWorkers() {
  static std::atomic<int> count{0};
  return count;
}

// A worker for one operation: the cached one when there is one. Given back,
// it becomes the cached worker, or stops when another was cached meanwhile.
class BorrowedWorker {
 public:
  BorrowedWorker() : worker_(std::move(State().workers.cached)) {
    if (worker_ == nullptr) worker_ = std::make_unique<WorkerThread>();
    worker_->callsInFlight = &OperationsOnWorkers();
  }
  ~BorrowedWorker() {
    std::unique_ptr<WorkerThread>& cached = State().workers.cached;
    if (cached == nullptr) {
      cached = std::move(worker_);
    } else {
      osWorkerStop(worker_.get());
    }
  }
  BorrowedWorker(const BorrowedWorker&) = delete;
  BorrowedWorker& operator=(const BorrowedWorker&) = delete;
  WorkerThread* get() const { return worker_.get(); }

 private:
  std::unique_ptr<WorkerThread> worker_;
};

struct RunResult {
  OsErr threadError = 0;
  DWORD win32Error = 0;
};

// Local disks answer from the page cache in microseconds, far less than a
// hand-off to another Windows thread costs: only media that can block for
// long (discs, floppies, network) are worth a worker.
bool CanBlockForLong(const DriveEntry* drive) {
  if (drive == nullptr) return true;
  const std::uint16_t kind = drive->Kind();
  return kind != kDriveKindFixed && kind != kDriveKindRamDisk;
}

RunResult RunInline(Operation& operation) { return {0, operation.Run()}; }

RunResult RunOnWorker(Operation& operation) {
  struct Call {
    Operation* operation;
    DWORD error;
  } call{&operation, 0};
  auto run = [](void* data) {
    auto* call = static_cast<Call*>(data);
    call->error = call->operation->Run();
  };
  BorrowedWorker worker;
  OsErr error = osWorkerCall(worker.get(), run, &call);
  if (error == kThreadErrShuttingDown) {
    // No worker can be had while the thread manager stops: run it here.
    run(&call);
    error = 0;
  }
  return {error, call.error};
}

}  // namespace

FileErr RunOperation(std::string_view nativePath, Operation& operation) {
  DriveEntry* drive = nullptr;
  if (nativePath.size() >= 2 && nativePath[1] == ':') {
    drive = DriveOfLetter(nativePath[0]);
    if (drive == nullptr) return SetError(kFileErrBadDrive);
  }
  MutexHold hold(drive != nullptr ? drive->lock : nullptr);
  if (hold.error() != 0) return SetError(hold.error());
  for (;;) {
    const RunResult result = CanBlockForLong(drive) ? RunOnWorker(operation) : RunInline(operation);
    if (result.threadError != 0) return SetError(result.threadError);
    if (result.win32Error == 0) return SetError(0);
    if (!OfferFailure(nativePath, result.win32Error)) return SetError(MapWin32Error(result.win32Error));
  }
}

}  // namespace vorlak::file

void vorlak::file::test_hooks::WaitForWorkerOperations() {
  std::atomic<int>& count = OperationsOnWorkers();
  for (int left = count.load(); left != 0; left = count.load()) count.wait(left);
}
