#pragma once
// How natives report failures.
//
// The logged form writes the location line
//   "jsb: ERROR: File %s: Line: %d, Function: %s"
// and then the message through cocos2d::log, and raises the message as a
// script error unless an exception is already pending. A report made while
// the script engine's out-of-memory error is pending (a conversion ran out of
// memory) logs "<function> : out of memory" alone instead, and that error
// stays. The plain form only raises the error.
#include <jsapi.h>

// Logged form. `function` is the native's name.
void jsb_report_logged(JSContext* cx, const char* file, int line, const char* function,
                       const char* format, ...) __attribute__((format(printf, 5, 6)));

// The source name that a location line shows for `file`: the file's own
// name for an absolute path (as __FILE__ gives for a build with absolute
// paths) or a path relative to the build folder ("../...", "generated/...",
// as __FILE__ gives when a compiler cache rewrites absolute paths), else
// `file` as given (a relative source name such as the conversion layer's).
const char* jsb_source_name(const char* file);

// Writes only the location line (no message, no script error).
void jsb_log_location(const char* file, int line, const char* function);

// Plain form: raises the formatted message as a script error (no log lines).
void jsb_report_plain(JSContext* cx, const char* format, ...) __attribute__((format(printf, 2, 3)));
