#pragma once
// A game that runs short of memory is not ended by the script engine.
//
// The engine's optimizing compiler runs on helper threads, and a helper
// thread that finishes a compile while no memory is left has no way to fail
// softly: the engine ends the process. So while memory is short the host
// keeps compiles on the main thread, where a failure is an ordinary "out of
// memory".
//
// - jsb_memory_refused(cx): an allocation was just refused (the engine's
//   out-of-memory callback, a native's std::bad_alloc). Safe at the failing
//   site: no collection, no allocation.
// - jsb_memory_running_short(cx): the game was told memory is running short
//   before it ran out (a low-memory warning). Also waits for the compiles
//   already on helper threads (a collection cancels them); call it where a
//   collection may run, never from inside the engine's callbacks.
// - jsb_memory_frame(cx): once a frame; when a few MB of address space can
//   be had again, memory is back: helper-thread compiles resume. Costs
//   nothing while memory was never short.
//
// Games with plenty of memory are unaffected: helper-thread compiles stay on.
//
// A refusal met with no warning before it can still come too late: a compile
// finishing on a helper thread at the very moment memory ran out ends the
// process before the host hears of the refusal. Only a warning ahead of the
// shortage closes that.
#include <jsapi.h>

void jsb_memory_attach(JSContext* cx);
void jsb_memory_refused(JSContext* cx);
void jsb_memory_running_short(JSContext* cx);
void jsb_memory_frame(JSContext* cx);
// Whether compiles run on helper threads now (false while memory is short).
bool jsb_memory_helper_compiles();
