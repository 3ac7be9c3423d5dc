#pragma once
// The `harness` object of script tests (see docs/testing.md).
#include <jsapi.h>

#include <string>

void install_harness_natives(JSContext* cx, JS::HandleObject global);

// How a call ended. Pending: it returned normally but left an exception
// pending (taken, and its message returned), which no native may do.
enum class CallStatus { Ok, Threw, Stopped, Pending };

// Calls `fn` with `thisv` and `args`; a thrown exception is taken (and its
// message returned), nothing stays pending.
CallStatus harness_invoke(JSContext* cx, JS::HandleValue fn, JS::HandleValue thisv, const JS::HandleValueArray& args,
                          JS::MutableHandleValue result, std::string& message);

// What a thrown value or a rejection reason says: its "message" when it has
// a string one, else its ToString; nothing stays pending.
std::string harness_error_message(JSContext* cx, JS::HandleValue error);

// The UTF-8 text of ToString(value); false with an exception pending when it fails.
bool harness_to_utf8(JSContext* cx, JS::HandleValue value, std::string& out);
