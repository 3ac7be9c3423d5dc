#pragma once
// A game that runs short of memory is not ended by the script engine.
//
// The engine's helper threads (compiles of hot code, compression of script
// sources) have no way to fail softly: one that meets no memory ends the
// process. So while memory is short the host keeps compiles on the main
// thread, where a failure is an ordinary "out of memory", and holds the rest
// of the helper work back (jsb_helper_threads.h) until the room the game was
// short of can be had again. Meanwhile collections run whole rather than in
// slices (a slice would wait for the held tasks of its collection).
//
// - jsb_memory_refused(cx): an allocation was just refused (the engine's
//   out-of-memory callback, a native's std::bad_alloc). Safe at the failing
//   site: no collection, no allocation. How much was wanted is not known
//   there: memory is back when an eighth of the address space the process
//   had then (at least 8 MB) can be had again.
// - jsb_memory_running_short(cx, room): the game was told memory is running
//   short before it ran out (a low-memory warning), and needs `room` bytes.
//   Also ends what helper threads are doing (a collection cancels the
//   compiles; the compressions waiting are done now, while there is memory);
//   call it where a collection may run, never from inside the engine's
//   callbacks.
// - jsb_memory_frame(cx): once a frame; once the room the game was short of
//   (at least 8 MB) can be had again, memory is back: the helper threads
//   resume. Costs nothing while memory was never short.
// - jsb_memory_detach(): after the context is destroyed (its held work went
//   with it), before JS_ShutDown.
//
// Games with plenty of memory are unaffected: helper threads stay on.
//
// A refusal met with no warning before it can still come too late: helper
// work finishing at the very moment memory ran out ends the process before
// the host hears of the refusal. Only a warning ahead of the shortage closes
// that.
#include <jsapi.h>

#include <cstddef>

void jsb_memory_attach(JSContext* cx);
void jsb_memory_detach();
void jsb_memory_refused(JSContext* cx);
void jsb_memory_running_short(JSContext* cx, size_t room);
void jsb_memory_frame(JSContext* cx);
// Whether the engine's helper threads work now (false while memory is short).
bool jsb_memory_helper_compiles();
