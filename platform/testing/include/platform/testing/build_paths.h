// Where the build put the files a test program reads (components, fixtures,
// generated movies, the sample world). Tests name them by macros such as
// CINFILE_COMPONENT, which the build defines as calls of BuildPath; the paths
// themselves are compiled into one small generated source per program (see
// velmor_build_paths in cmake/VelmorTargets.cmake). A path on every source's
// command line made each source differ per folder the project is built in,
// so a clone in another folder recompiled them all however warm the compiler
// cache was.
#pragma once

namespace platform::test_hooks {

// The path the build gave `name`; ends the program, naming it, if none.
const char* BuildPath(const char* name);

}  // namespace platform::test_hooks
