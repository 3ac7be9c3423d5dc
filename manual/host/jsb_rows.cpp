/*
 * Binds tables of native functions and numbers to script objects, finding each target by a dotted
 * path from the global object. jsb_define_rows walks its table in order and asks ownerOf for the
 * target, keeping it across neighbouring rows with the same owner. Work stops at the first
 * failure, and whatever was defined before it stays defined.
 */
#include "jsb_rows.h"

#include <cstring>
#include <string>

#include "cocos2d_specifics.h"
#include "platform/CCCommon.h"

namespace {

// The object at a dotted path from `global` (the global for ""), every
// missing segment made; null when a segment holds a non-object.
JSObject* objectAtPath(JSContext* cx, JS::HandleObject global, const std::string& path) {
  JS::RootedObject at(cx, global);
  size_t start = 0;
  while (at && start < path.size()) {
    // For "cc.Menu" the first pass takes "cc" (dot 2) and moves start to 3; the second finds no
    // dot, takes "Menu" and sets start to 8, past the size of 7, which ends the loop.
    size_t dot = path.find('.', start);
    if (dot == std::string::npos) dot = path.size();
    JS::RootedObject next(cx);
    jsb_obtain_namespace_object(cx, at, path.substr(start, dot - start), &next);
    at = next;
    start = dot + 1;
  }
  return at;
}

JSObject* ownerOf(JSContext* cx, JS::HandleObject global, const JsbRow& row) {
  switch (row.owner) {
    case JsbRow::kPrototype:
      return row.proto ? row.proto->get() : nullptr;
    case JsbRow::kConstructor: {
      std::string path(row.path);
      // Only the part before the last dot is made when missing; the constructor itself must
      // already exist. "cc.Menu" reads "Menu" from cc, while a path without a dot is read from the
      // global at offset 0.
      size_t dot = path.rfind('.');
      JS::RootedObject ns(cx, dot == std::string::npos ? global.get() : objectAtPath(cx, global, path.substr(0, dot)));
      JS::RootedValue value(cx);
      if (!ns || !JS_GetProperty(cx, ns, path.c_str() + (dot == std::string::npos ? 0 : dot + 1), &value) ||
          !value.isObject())
        return nullptr;
      return &value.toObject();
    }
    case JsbRow::kNamespace:
    case JsbRow::kDefine:
      return objectAtPath(cx, global, row.path);
  }
  return nullptr;
}

const char* ownerSuffix(const JsbRow& row) { return row.owner == JsbRow::kPrototype ? ".prototype" : ""; }

}  // namespace

bool jsb_define_rows(JSContext* cx, JS::HandleObject global, const char* routine, const JsbRow* rows, size_t count) {
  JS::RootedObject target(cx);
  const JsbRow* targetOf = nullptr;  // the row whose owner `target` is
  for (size_t i = 0; i < count; ++i) {
    const JsbRow& row = rows[i];
    // Only the preceding row's target is reused, so grouping rows by owner saves lookups. A
    // definition row is never matched, and it replaces targetOf, so the namespace row after it
    // resolves its path again.
    bool sameOwner = targetOf && targetOf->owner == row.owner && targetOf->proto == row.proto &&
                     std::strcmp(targetOf->path, row.path) == 0 && row.owner != JsbRow::kDefine;
    if (!sameOwner) {
      target = ownerOf(cx, global, row);
      targetOf = &row;
      if (!target) {
        cocos2d::log("%s: %s%s is missing; row %zu (%s) not defined", routine, *row.path ? row.path : "the global",
                     ownerSuffix(row), i + 1, row.name ? row.name : "a class definition");
        return false;
      }
    }
    if (row.owner == JsbRow::kDefine) {
      row.define(cx, target);
      // The definition returns nothing, so a pending exception is the only sign that it failed.
      if (JS_IsExceptionPending(cx)) {
        cocos2d::log("%s: row %zu: the class definition on %s failed", routine, i + 1, row.path);
        return false;
      }
      continue;
    }
    if (!JS_DefineFunction(cx, target, row.name, row.native, row.nargs, row.attrs)) {
      cocos2d::log("%s: row %zu: cannot define %s%s%s%s", routine, i + 1, row.path, ownerSuffix(row),
                   *row.path ? "." : "", row.name);
      return false;
    }
  }
  return true;
}

bool jsb_define_functions_at(JSContext* cx, JS::HandleObject global, const char* path, const JSFunctionSpec* fs) {
  JS::RootedObject target(cx, objectAtPath(cx, global, path));
  return target && JS_DefineFunctions(cx, target, fs);
}

bool jsb_define_values_at(JSContext* cx, JS::HandleObject global, const char* path, const JsbValueRow* rows,
                          size_t count, unsigned attrs) {
  JS::RootedObject target(cx, objectAtPath(cx, global, path));
  if (!target) return false;
  JS::RootedValue value(cx);
  for (size_t i = 0; i < count; ++i) {
    // NumberValue stores a whole number that fits as an int32 (3.0 becomes 3) and others as
    // doubles.
    value = JS::NumberValue(rows[i].value);
    if (!JS_DefineProperty(cx, target, rows[i].name, value, attrs)) return false;
  }
  return true;
}

void jsb_module_step_failed(JSContext*, const char* module, const char* what) {
  cocos2d::log("%s: %s could not be defined", module, what);
}
