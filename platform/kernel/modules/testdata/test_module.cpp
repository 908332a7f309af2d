// A small shared object that the module loader's tests load by name.
extern "C" int TestModuleAnswer() { return 42; }

// Reached by number too, as a module definition file would list it.
#include "platform/ordinal_exports.h"
extern "C" const VelmorOrdinalExport VelmorOrdinalExports[] = {{7, "TestModuleAnswer"}, {0, nullptr}};
