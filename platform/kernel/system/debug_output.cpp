/*
 * Debug output, breaks and process exit mapped onto stderr, SIGTRAP and _exit, flushing stdio
 * buffers first.
 */
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "win/kernel.h"

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void DebugBreak() { std::raise(SIGTRAP); }

void ExitProcess(UINT exitCode) {
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}
