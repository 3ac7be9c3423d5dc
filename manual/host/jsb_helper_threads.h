#pragma once
// The script engine's helper-thread work (compiles of hot code, compression
// of script sources, parts of collections) runs on threads the host owns.
//
// A helper task that meets no memory has no soft way out: the engine ends the
// process (for example "[unhandlable oom] SourceCompressionTask"). So while
// memory is short the host holds the engine's helper work back: what is
// already running finishes, nothing new starts until the hold is lifted. The
// collector's own tasks do not wait for that: a collection runs what it needs
// on the main thread.
//
// - jsb_helper_threads_start(): once after JS_Init, before the first context.
//   The threads are made then, while memory is there for their stacks.
// - jsb_helper_threads_stop(): after JS_ShutDown.
// - jsb_helper_threads_hold(true, roomBack) / hold(false): hold the work
//   back, or let it run again. Holding takes no lock and allocates nothing:
//   safe at a failing allocation. While work waits held, a helper thread asks
//   roomBack() a few times a second and lifts the hold itself once it says
//   yes, so a main thread blocked on held work is not blocked for ever.
// - jsb_helper_threads_drain(): waits until no helper work is left to run or
//   running (all of it runs first, unless held; held work waits on). Call it
//   where the main thread may block, never from inside the engine.
// - jsb_helper_threads_held(): whether work is held back now.
//
// Held work waits for the hold to lift, and a synchronous WebAssembly compile
// waits with it (its parts are helper tasks) until the room is back. The runtime's tear-down cancels
// what it left held; lift the hold after the context is destroyed, before
// JS_ShutDown, which waits for every task the engine handed out.
#include <cstddef>

void jsb_helper_threads_start();
void jsb_helper_threads_stop();
void jsb_helper_threads_hold(bool held, bool (*roomBack)() = nullptr);
void jsb_helper_threads_drain();
bool jsb_helper_threads_held();
// The number of threads the engine was given (0 before the start).
size_t jsb_helper_threads_count();
// Helper work handed out by the engine and not yet run (held back, or not
// yet picked up).
size_t jsb_helper_threads_waiting();
