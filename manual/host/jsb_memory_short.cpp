#include "jsb_memory_short.h"

#include <js/MemoryCallbacks.h>
#include <sys/mman.h>

namespace {

// Set while memory is short: helper-thread compiles are off.
bool memory_short = false;

// Memory is back when this much address space can be had again (asked for
// and given straight back, never touched).
constexpr size_t kRoomBytes = 8u << 20;

bool roomAgain() {
  void* p = mmap(nullptr, kRoomBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, kRoomBytes);
  return true;
}

void helperCompiles(JSContext* cx, bool on) {
  memory_short = !on;
  JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_OFFTHREAD_COMPILATION_ENABLE, on ? 1 : 0);
}

void engineRefused(JSContext* cx, void*) { jsb_memory_refused(cx); }

}  // namespace

void jsb_memory_attach(JSContext* cx) {
  JS::SetOutOfMemoryCallback(cx, engineRefused, nullptr);
  if (memory_short) helperCompiles(cx, true);
}

void jsb_memory_refused(JSContext* cx) {
  if (!memory_short) helperCompiles(cx, false);
}

void jsb_memory_running_short(JSContext* cx) {
  jsb_memory_refused(cx);
  // Compiles already given to helper threads are cancelled (and waited for)
  // by a collection that discards compiled code.
  JS::PrepareForFullGC(cx);
  JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

void jsb_memory_frame(JSContext* cx) {
  if (memory_short && roomAgain()) helperCompiles(cx, true);
}

bool jsb_memory_helper_compiles() { return !memory_short; }
