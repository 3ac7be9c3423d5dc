#pragma once
// How natives report failures.
//
// The logged form writes the location line
//   "jsb: ERROR: File %s: Line: %d, Function: %s"
// and then the message through cocos2d::log, and raises the message as a
// script error unless an exception is already pending. The plain form only
// raises the error.
#include <jsapi.h>

// Logged form. `function` is the native's name.
void jsb_report_logged(JSContext* cx, const char* file, int line, const char* function,
                       const char* format, ...) __attribute__((format(printf, 5, 6)));

// Writes only the location line (no message, no script error).
void jsb_log_location(const char* file, int line, const char* function);

// Plain form: raises the formatted message as a script error (no log lines).
void jsb_report_plain(JSContext* cx, const char* format, ...) __attribute__((format(printf, 2, 3)));
