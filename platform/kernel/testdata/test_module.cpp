// A small shared object that the module loader's tests load by name.
extern "C" int TestModuleAnswer() { return 42; }
