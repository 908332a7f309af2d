// What the program asks of AddressSanitizer in sanitizer builds, before the
// environment's options. LeakSanitizer follows the thread-local storage of
// libraries loaded at run time by intercepting __tls_get_addr; with the
// movie library and the component files the registry loads, the table it
// keeps of those blocks can come out wrong, and its leak check at the exit
// then crashes instead of checking. Without the interception the check
// runs; only blocks held by nothing but such storage could be missed.
#if defined(VELMOR_ASAN)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

// On a real desktop SDL opens the session's message bus through libdbus,
// which keeps what it allocated for the connection until the process ends:
// none of it is the program's to free. fontconfig, reading its settings
// when the user's data and settings folders both lie deep (paths longer
// than its buffers hold, as the program tests' folders in a deep build
// folder do), loses a few of the strings it built for them, which FcFini
// does not find either; its frames end the stack the check records, so the
// library as a whole is named. The test programs, whose folders are short,
// still check the layer's own use of it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
#endif
