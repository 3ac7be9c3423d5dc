#include "jsb_report.h"

#include <js/Exception.h>
#include <js/String.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/CCCommon.h"

namespace {
std::string formatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char buffer[512];
  int length = vsnprintf(buffer, sizeof buffer, format, args);
  std::string text;
  if (length < 0) {
    text = format;
  } else if (static_cast<size_t>(length) < sizeof buffer) {
    text.assign(buffer, length);
  } else {
    text.resize(length);
    vsnprintf(text.data(), length + 1, format, copy);
  }
  va_end(copy);
  return text;
}
}  // namespace

const char* jsb_source_name(const char* file) {
  if (!file) return "";
  // A path that the build made absolute names a machine's folders: only the
  // file's own name is shown. Relative source names stay as given.
  bool absolute = file[0] == '/' || file[0] == '\\' ||
                  (((file[0] | 0x20) >= 'a' && (file[0] | 0x20) <= 'z') && file[1] == ':');
  // A compiler cache may hand the compiler those paths relative to the
  // build folder instead: the source tree as "../", the build's own
  // generated sources as "generated/". They name the same files.
  bool fromBuild = std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "generated/", 10) == 0;
  if (!absolute && !fromBuild) return file;
  const char* name = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

void jsb_log_location(const char* file, int line, const char* function) {
  cocos2d::log("jsb: ERROR: File %s: Line: %d, Function: %s", jsb_source_name(file), line, function);
}

namespace {
// Whether what is pending is the script engine's out-of-memory error (a
// conversion that ran out of memory reported it).
bool outOfMemoryPending(JSContext* cx) {
  if (!cx || !JS_IsExceptionPending(cx)) return false;
  JS::RootedValue exception(cx);
  if (!JS_GetPendingException(cx, &exception) || !exception.isString()) return false;
  bool match = false;
  return JS_StringEqualsAscii(cx, exception.toString(), "out of memory", &match) && match;
}
}  // namespace

void jsb_report_logged(JSContext* cx, const char* file, int line, const char* function, const char* format, ...) {
  // A failure for want of memory is named as such, as the natives' guard
  // names it: the out-of-memory error stays the one raised.
  if (outOfMemoryPending(cx)) {
    cocos2d::log("%s : out of memory", function);
    return;
  }
  va_list args;
  va_start(args, format);
  std::string message = formatV(format, args);
  va_end(args);
  jsb_log_location(file, line, function);
  cocos2d::log("%s", message.c_str());
  if (cx && !JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s", message.c_str());
}

void jsb_report_plain(JSContext* cx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatV(format, args);
  va_end(args);
  if (cx) JS_ReportErrorUTF8(cx, "%s", message.c_str());
}
