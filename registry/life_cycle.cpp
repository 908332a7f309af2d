// Starting and stopping the registry per thread: a table of 16 threads with
// a use count each. The first thread to start it finds the component files;
// a thread's last stop closes its instances and unregisters its components;
// the last thread's stop ends everything.
#include "registry.h"
#include "win/kernel.h"

namespace cinreg {

std::int32_t Registry::StartTask() {
  Lock lock = Hold();
  const std::uint32_t thread = GetCurrentThreadId();
  for (TaskSlot& slot : tasks_) {
    if (slot.thread == thread) {
      ++slot.uses;
      return CIN_STARTED;
    }
  }
  TaskSlot* free = nullptr;
  for (TaskSlot& slot : tasks_) {
    if (slot.thread == 0) {
      free = &slot;
      break;
    }
  }
  if (free == nullptr) return CIN_TASK_TABLE_FULL;
  *free = TaskSlot{thread, 1};
  if (++taskCount_ > 1) return CIN_STARTED;
  Discover();
  CoreEntry();
  return CIN_STARTED;
}

void Registry::StopTaskLocked(std::size_t index) {
  TaskSlot& task = tasks_[index];
  const std::uint32_t thread = task.thread;
  if (task.uses == 0 || --task.uses != 0) return;
  for (std::uint32_t i = 0; i < instances_.slotCount(); ++i) {
    const ComponentInstance instance = instances_.InstanceAt(i);
    const InstanceRecord* record = instances_.Resolve(instance);
    if (record != nullptr && record->ownerThread == thread) Close(instance);
  }
  // Along the sorted list; the next record is taken before this one goes.
  for (int i = components_.First(); i != kNone;) {
    const int next = components_.Next(i);
    if (components_.at(i).ownerThread == thread) Unregister(components_.IdOf(i));
    i = next;
  }
  task = TaskSlot{};
  --taskCount_;
}

void Registry::StopTask() {
  Lock lock = Hold();
  const int before = taskCount_;
  const std::uint32_t thread = GetCurrentThreadId();
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i].thread == thread) {
      StopTaskLocked(i);
      break;
    }
  }
  if (before != 0 && taskCount_ == 0) TerminateAll();
}

void Registry::StopTaskWholly() {
  Lock lock = Hold();
  const std::uint32_t thread = GetCurrentThreadId();
  for (const TaskSlot& slot : tasks_) {
    if (slot.thread != thread) continue;
    while (slot.thread == thread && slot.uses != 0) StopTask();
    return;
  }
}

void Registry::TerminateAll() {
  Lock lock = Hold();
  for (std::uint32_t i = 0; i < instances_.slotCount(); ++i) {
    if (const ComponentInstance instance = instances_.InstanceAt(i)) Close(instance);
  }
  instances_.Clear();
  for (int i = components_.First(); i != kNone;) {
    const int next = components_.Next(i);
    components_.Remove(i);
    i = next;
  }
  components_.Clear();
  libraries_.Clear();
  changeCount_ = 0;
  coreEntry_ = nullptr;
  registeringLibrary_ = kNone;
  registeringIndex_ = kNone;
  tasks_ = {};
  taskCount_ = 0;
}

extern "C" std::int32_t _CMgrInitialize() { return TheRegistry().StartTask(); }
extern "C" void _CMgrTerminate() { TheRegistry().StopTask(); }
extern "C" void _CMgrTerminateTask() { TheRegistry().StopTaskWholly(); }

}  // namespace cinreg
