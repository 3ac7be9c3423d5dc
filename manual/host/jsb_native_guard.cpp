#include "jsb_native_guard.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "base/CCExceptionText.h"
#include "jsb_memory_short.h"
#include "platform/CCCommon.h"

bool jsb_native_threw(JSContext* cx, const char* native) {
  // Often memory is what ran out: the text and the line need none.
  char what[256];
  cocos2d::currentExceptionText(what, sizeof what);
  try {
    throw;
  } catch (const std::bad_alloc&) {
    jsb_memory_refused(cx);
  } catch (...) {
  }
  cocos2d::log("%s : %s", native, what);
  if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s : %s", native, what);
  return false;
}

const char* jsb_guard_native_name(const char* signature, char* buffer, size_t size) {
  // "... [with bool (* F)(JSContext*, unsigned int, JS::Value*) = name]" (GCC)
  // or "... [F = &name]" (Clang): the text after the last "= ", without "&"
  // and without a namespace.
  const char* start = std::strrchr(signature, '=');
  start = start ? start + 1 : signature;
  while (*start == ' ' || *start == '&') ++start;
  const char* end = start + std::strcspn(start, "];");
  for (const char* p = start; p + 1 < end; ++p)
    if (p[0] == ':' && p[1] == ':') start = p + 2;
  size_t length = static_cast<size_t>(end - start);
  if (length >= size) length = size - 1;
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  return buffer;
}

void jsb_gc_hook_threw(const char* hook) noexcept {
  char where[200];
  snprintf(where, sizeof where, "jsb: collection hook %s", hook ? hook : "?");
  cocos2d::logCaughtException(where);
}
