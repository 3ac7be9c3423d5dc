// Preloaded into the program by the program.exports test: before the
// program's own code runs, looks the shell's exported functions up by name
// in the program itself (dlsym on the program's handle), reports, and ends
// the process.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Probe {
  Probe() {
    const char* names[] = {
        "_ZN10KvDirector11getInstanceEv",               // KvDirector::getInstance()
        "_ZN10KvDirector22popSceneWithTransitionEfi",   // KvDirector::popSceneWithTransition(float, int)
        "_ZN10KvDirector23_popSceneWithTransitionEfi",  // KvDirector::_popSceneWithTransition(float, int)
    };
    void* program = dlopen(nullptr, RTLD_NOW);
    int passed = 0, failed = 0;
    for (const char* name : names) {
      void* address = program ? dlsym(program, name) : nullptr;
      Dl_info info{};
      // Found, and inside the program rather than some library.
      bool inProgram = address && dladdr(address, &info) && info.dli_fname &&
                       info.dli_fbase == programBase();
      std::printf("%s %s\n", inProgram ? "found" : "MISSING", name);
      inProgram ? ++passed : ++failed;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    _exit(failed ? 1 : 0);
  }

  // The load address of the program's own image.
  static void* programBase() {
    Dl_info info{};
    void* mainAddress = dlsym(dlopen(nullptr, RTLD_NOW), "main");
    if (!mainAddress || !dladdr(mainAddress, &info)) return nullptr;
    return info.dli_fbase;
  }
};

const Probe probe;

}  // namespace
