#include "jsb_memory_short.h"

#include <fcntl.h>
#include <js/MemoryCallbacks.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "jsb_helper_threads.h"

namespace {

// Set while memory is short: helper-thread compiles are off and the engine's
// other helper work is held back.
bool memory_short = false;

// Whether the collector worked in slices before memory ran short (it works
// at once while short), and whether that is still to be switched.
uint32_t incremental_before = 0;
bool slices_off = false;

// The room the game was short of: the shortage ends once this much address
// space can be had again (asked for and given straight back, never touched).
// Read by a helper thread too.
std::atomic<size_t> room_wanted{0};

// Never less than this: a few MB come and go with every collection.
constexpr size_t kMinRoomBytes = 8u << 20;

bool roomFor(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, bytes);
  return true;
}

bool wantedRoomBack() { return roomFor(room_wanted.load()); }

// The process's address space now, in bytes; 0 if unknown. Allocates nothing
// (it runs where an allocation just failed).
size_t addressSpaceNow() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  const unsigned long long pages = strtoull(text, nullptr, 10);
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : 0;
}

void setHelperCompiles(JSContext* cx, bool on) {
  JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_OFFTHREAD_COMPILATION_ENABLE, on ? 1 : 0);
}

// A collection in slices waits for its helper tasks up to each slice's
// deadline, and held tasks never come: while short, collections run whole
// (and run their own tasks on the main thread). Switching finishes a
// collection under way: never from inside the engine.
void collectInSlices(JSContext* cx, bool on) {
  if (on == !slices_off) return;
  if (!on) incremental_before = JS_GetGCParameter(cx, JSGC_INCREMENTAL_GC_ENABLED);
  slices_off = !on;
  JS_SetGCParameter(cx, JSGC_INCREMENTAL_GC_ENABLED, on ? incremental_before : 0);
}

// Memory is short from now until `room` bytes can be had again (a larger room
// already wanted stays).
void shortageBegins(JSContext* cx, size_t room) {
  room = std::max(room, kMinRoomBytes);
  if (room > room_wanted.load()) room_wanted = room;
  if (memory_short) return;
  memory_short = true;
  setHelperCompiles(cx, false);
  jsb_helper_threads_hold(true, wantedRoomBack);
}

void shortageEnds(JSContext* cx) {
  memory_short = false;
  room_wanted = 0;
  setHelperCompiles(cx, true);
  jsb_helper_threads_hold(false);
  collectInSlices(cx, true);
}

void engineRefused(JSContext* cx, void*) { jsb_memory_refused(cx); }

}  // namespace

void jsb_memory_attach(JSContext* cx) {
  JS::SetOutOfMemoryCallback(cx, engineRefused, nullptr);
  if (memory_short) shortageEnds(cx);
}

void jsb_memory_detach() {
  // The runtime is gone, and with it whatever work of its was held.
  memory_short = false;
  slices_off = false;
  room_wanted = 0;
  jsb_helper_threads_hold(false);
}

void jsb_memory_refused(JSContext* cx) {
  // How much the game was short of is not known here: an eighth of what it
  // has must be free again.
  if (!memory_short) shortageBegins(cx, addressSpaceNow() / 8);
}

void jsb_memory_running_short(JSContext* cx, size_t room) {
  // Compiles are kept off from now.
  room = std::max(room, kMinRoomBytes);
  if (room > room_wanted.load()) room_wanted = room;
  if (!memory_short) {
    memory_short = true;
    setHelperCompiles(cx, false);
  }
  collectInSlices(cx, false);
  // A collection that discards compiled code cancels (and waits for) the
  // compiles already on helper threads, and hands out the compressions of the
  // sources compiled since the last one: these run now, while memory is there
  // for them. Then the helper work is held back, once what runs has ended.
  JS::PrepareForFullGC(cx);
  JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
  jsb_helper_threads_drain();
  jsb_helper_threads_hold(true, wantedRoomBack);
  jsb_helper_threads_drain();
}

void jsb_memory_frame(JSContext* cx) {
  if (!memory_short) return;
  if (wantedRoomBack())
    shortageEnds(cx);
  else
    collectInSlices(cx, false);  // after a refusal, at the first frame
}

bool jsb_memory_helper_compiles() { return !memory_short && !jsb_helper_threads_held(); }

