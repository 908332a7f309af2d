// The module loader: built-in modules, "X.DLL" names mapped to shared
// objects beside the program, reference counts and stale handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/kernel.h"
#include "win/user.h"

namespace {

// "KERNEL32" without extension and "kernel32.dll" in lower case find the same built-in handle,
// whose exports resolve to callable functions.
TEST(Modules, BuiltInKernelAnswersByNameInAnyCase) {
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(LoadLibraryA("kernel32.dll"), kernel);
  auto isDebuggerPresent = reinterpret_cast<BOOL (*)()>(GetProcAddress(kernel, "IsDebuggerPresent"));
  ASSERT_NE(isDebuggerPresent, nullptr);
  EXPECT_EQ(isDebuggerPresent(), IsDebuggerPresent());
  // An unknown export gives nullptr and sets ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  FreeLibrary(kernel);
}

TEST(Modules, DllNameLoadsTheSharedObjectBesideTheProgramWithoutRegardToCase) {
  // This name reaches TestModule.so, as the path check below shows, so neither case nor extension
  // must match the file.
  HMODULE module = LoadLibraryA("TESTMODULE.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  char path[1024];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  ASSERT_GT(length, 0u);
  // As the program sees it: on the drive that holds it.
  EXPECT_TRUE(std::string(path).starts_with("C:\\")) << path;
  EXPECT_TRUE(std::string(path).ends_with("\\TestModule.so")) << path;

  // A second load shares the module; it stays until the last free.
  EXPECT_EQ(LoadLibraryA("testmodule.dll"), module);
  EXPECT_EQ(GetModuleHandleA("TestModule.dll"), module);
  // Two loads are held here, so this free leaves the module loaded and its export still found.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetProcAddress(module, "TestModuleAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // After the second free the handle is stale: lookups fail with ERROR_INVALID_HANDLE and another
  // FreeLibrary returns false.
  EXPECT_EQ(GetProcAddress(module, "TestModuleAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(module));
}

TEST(Modules, OrdinalsFindTheNamesTheModulesTableLists) {
  HMODULE module = LoadLibraryA("TESTMODULE.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  // Ordinal 7 is what the module's table lists for TestModuleAnswer.
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(7)));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // 0 is the table's end marker, 8 is one past the only ordinal, 0xFFFF the largest WORD.
  for (const WORD missing : {0, 8, 0xFFFF}) {
    // Cleared first so each failing call is shown to set the code itself.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(missing)), nullptr) << missing;
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // A built-in module has no ordinal table.
  HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
  EXPECT_EQ(GetProcAddress(kernel, MAKEINTRESOURCEA(7)), nullptr);
  FreeLibrary(kernel);
  FreeLibrary(module);
}

TEST(Modules, ANameWithoutExtensionIsTheDll) {
  HMODULE module = LoadLibraryA("TestModule.dll");
  ASSERT_NE(module, nullptr);
  // Libraries look each other up by base name ("CINCORE").
  EXPECT_EQ(GetModuleHandleA("TESTMODULE"), module);
  EXPECT_EQ(LoadLibraryA("testmodule"), module);
  EXPECT_TRUE(FreeLibrary(module));
  // A trailing dot asks for the file without any extension, which is not there.
  EXPECT_EQ(GetModuleHandleA("TestModule."), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleA("TESTMODULE"), nullptr);
}

TEST(Modules, AWindowsPathFindsTheSharedObjectThroughTheDriveTable) {
  char program[1024];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  std::string folder(program);
  // Cutting at the last backslash drops the program's file name and keeps its folder.
  folder.resize(folder.rfind('\\'));
  HMODULE module = LoadLibraryA((folder + "\\testmodule.dll").c_str());
  ASSERT_NE(module, nullptr) << folder;
  EXPECT_EQ(module, GetModuleHandleA("TESTMODULE.DLL"));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, MissingLibrariesFailAsOnTheOriginal) {
  // An unknown extension, a missing DLL and a path into a missing folder all give
  // ERROR_MOD_NOT_FOUND.
  for (const char* name : {"VORLAK32.MMX", "NOSUCH.DLL", "C:\\NOWHERE\\X.DLL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Modules, NullModuleIsTheProgram) {
  char path[1024];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  EXPECT_TRUE(std::string(path).ends_with("platform_tests")) << path;
  char tiny[4];
  // Four bytes hold three characters and the zero; the answer counts only the characters.
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 3u);
  EXPECT_EQ(std::strlen(tiny), 3u);
}

}  // namespace
