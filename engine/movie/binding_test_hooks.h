// For the binding's tests: other file names for the two libraries (a
// missing one, one without its entry), and the binding back to its start.
#pragma once

namespace movie_binding_test {

// Null restores "CINCORE.DLL" and "CINREG.DLL".
void UseLibraryNames(const char* core, const char* registry);
// Forgets everything without releasing anything: the state of a program
// that has not called the binding yet.
void ForgetBinding();

}  // namespace movie_binding_test
