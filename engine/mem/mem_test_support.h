// A started memory manager for tests, with helpers to fill and read blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mem/mem.h"
#include "mem/mem_test_hooks.h"

namespace vorlak::test_support {

class MemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(memInit(800, 0), 0); }
  void TearDown() override {
    vorlak::mem::test_hooks::SetAllocationBudget(std::nullopt);
    FreeAllHandles();
    memTerm();
  }

  // The manager leaves blocks alone when it stops; a test gives its own back.
  static void FreeAllHandles() {
    memSetPurgeHook(nullptr);
    memSetFailureHook(nullptr);
    for (std::uint32_t number = 1; number <= 0xFFFF; ++number) {
      const auto handle = static_cast<MemHandle>(number);
      if (memGetPurgeClass(handle) == 0xFFFF) continue;  // not allocated
      memReleaseOSHandle(handle);
      memSetLockCount(handle, 0);
      memSetPurgeClass(handle, 0);
      memFreeHandle(handle);
    }
  }

  // A handle whose data is `text` (without its terminating zero).
  static MemHandle HandleWith(const std::string& text) {
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(text.size()));
    if (handle != 0) std::memcpy(memGetPointer(handle), text.data(), text.size());
    return handle;
  }
  // The data of a handle, read without locking it.
  static std::string DataOf(MemHandle handle) {
    const std::int32_t size = memGetHandleSize(handle);
    const void* data = memGetPointer(handle);
    if (size <= 0 || data == nullptr) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
};

}  // namespace vorlak::test_support
