// One owner per singleton: a program linked against the layer's shared
// object loads two modules that link it too, through the layer's own
// LoadLibraryA. All three must see one clock and one window manager; a
// module carrying a copy of the layer would see its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/testing/clock.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winmm.h"

namespace {

// One loaded copy of the test module and its calls.
class Module {
 public:
  explicit Module(const char* name) : handle_(LoadLibraryA(name)) {}
  ~Module() {
    if (handle_ != nullptr) FreeLibrary(handle_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  HMODULE handle() const { return handle_; }

  template <typename Function>
  Function* Call(const char* name) const {
    auto* procedure = reinterpret_cast<Function*>(GetProcAddress(handle_, name));
    EXPECT_NE(procedure, nullptr) << name;
    return procedure;
  }

 private:
  HMODULE handle_;
};

class SharedStateTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::test_hooks::UseRealClock(); }

  Module first_{"SHAREDSTATEA.DLL"};
  Module second_{"SHAREDSTATEB.DLL"};
};

TEST_F(SharedStateTest, BothModulesAreSeparateObjects) {
  ASSERT_NE(first_.handle(), nullptr) << GetLastError();
  ASSERT_NE(second_.handle(), nullptr) << GetLastError();
  EXPECT_NE(first_.handle(), second_.handle());
  // Each has statics of its own: nothing sent yet to either.
  EXPECT_EQ(first_.Call<UINT()>("SharedStateLastMessage")(), 0u);
  EXPECT_EQ(second_.Call<UINT()>("SharedStateLastMessage")(), 0u);
}

TEST_F(SharedStateTest, ModulesMayCallTheLayerWhileTheyLoad) {
  ASSERT_NE(first_.handle(), nullptr);
  char program[1024];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  EXPECT_STREQ(first_.Call<const char*()>("SharedStateProgramPathAtLoad")(), program);
  EXPECT_EQ(first_.Call<HMODULE()>("SharedStateKernelAtLoad")(), GetModuleHandleA("KERNEL32"));
}

TEST_F(SharedStateTest, OneClockForTheProgramAndBothModules) {
  ASSERT_NE(first_.handle(), nullptr);
  ASSERT_NE(second_.handle(), nullptr);
  auto firstNow = first_.Call<std::uint32_t()>("SharedStateNow");
  auto secondNow = second_.Call<std::uint32_t()>("SharedStateNow");

  first_.Call<void(std::uint32_t)>("SharedStateUseManualClock")(123456);
  EXPECT_TRUE(platform::test_hooks::IsManualClock());
  EXPECT_EQ(timeGetTime(), 123456u);
  EXPECT_EQ(secondNow(), 123456u);

  second_.Call<void(std::uint32_t)>("SharedStateAdvanceClock")(44);
  EXPECT_EQ(firstNow(), 123500u);
  EXPECT_EQ(timeGetTime(), 123500u);

  platform::test_hooks::SetClock(7);
  EXPECT_EQ(firstNow(), 7u);
  EXPECT_EQ(secondNow(), 7u);
}

TEST_F(SharedStateTest, OneWindowManagerForTheProgramAndBothModules) {
  ASSERT_NE(first_.handle(), nullptr);
  ASSERT_NE(second_.handle(), nullptr);
  HWND window = first_.Call<HWND(const char*)>("SharedStateMakeWindow")("made by the first module");
  ASSERT_NE(window, nullptr);

  // The second module and the program find it by its title...
  EXPECT_EQ(second_.Call<HWND(const char*)>("SharedStateFindWindow")("made by the first module"), window);
  EXPECT_EQ(FindWindowA(nullptr, "made by the first module"), window);
  EXPECT_TRUE(IsWindow(window));

  // ...and what the second sends reaches the first's window procedure.
  const LRESULT answer = second_.Call<LRESULT(HWND, UINT, WPARAM)>("SharedStateSend")(window, WM_USER + 5, 41);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(first_.Call<UINT()>("SharedStateLastMessage")(), WM_USER + 5);
  EXPECT_EQ(first_.Call<WPARAM()>("SharedStateLastWParam")(), 41u);
  EXPECT_EQ(second_.Call<UINT()>("SharedStateLastMessage")(), 0u);

  EXPECT_TRUE(first_.Call<BOOL(HWND)>("SharedStateDestroy")(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(second_.Call<HWND(const char*)>("SharedStateFindWindow")("made by the first module"), nullptr);
}

}  // namespace
