// The states the contents object holds for the length of a step and puts
// back however the step ends.
#pragma once

#include "file/file.h"
#include "os/threads/os_threads.h"

namespace game {

// The file manager leaves removable media unlocked, so that discs can be
// changed.
class MediaLockingOff {
 public:
  MediaLockingOff() : previous_(fileSetMediaLocking(0)) {}
  ~MediaLockingOff() { fileSetMediaLocking(previous_); }
  MediaLockingOff(const MediaLockingOff&) = delete;
  MediaLockingOff& operator=(const MediaLockingOff&) = delete;

 private:
  int previous_;
};

// Nobody is asked for a volume: a missing one simply fails.
class VolumeHookRemoved {
 public:
  VolumeHookRemoved() : previous_(fileSetVolumeRequestHook(nullptr)) {}
  ~VolumeHookRemoved() { fileSetVolumeRequestHook(previous_); }
  VolumeHookRemoved(const VolumeHookRemoved&) = delete;
  VolumeHookRemoved& operator=(const VolumeHookRemoved&) = delete;

 private:
  FileVolumeRequestHook previous_;
};

// No other cooperative thread runs meanwhile.
class ThreadSwitchingOff {
 public:
  ThreadSwitchingOff() : off_(osDisableThreadSwitching() == 0) {}
  ~ThreadSwitchingOff() {
    if (off_) osEnableThreadSwitching();
  }
  ThreadSwitchingOff(const ThreadSwitchingOff&) = delete;
  ThreadSwitchingOff& operator=(const ThreadSwitchingOff&) = delete;

 private:
  bool off_;
};

}  // namespace game
