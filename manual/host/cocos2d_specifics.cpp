/*
 * Resolves dotted namespace paths to script objects and evaluates short texts for the host. The
 * path walk starts at the host's global, enters its realm and hands each non-empty segment to the
 * one-level lookup, whose result becomes the parent for the next segment. Failures come back as a
 * null or untouched handle or as undefined, so callers test the result and not the context.
 */
#include "cocos2d_specifics.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include "ScriptingCore.h"
#include "jsb_host_state.h"

void jsb_obtain_namespace_object(JSContext* cx, JS::HandleObject parent, const std::string& name,
                                 JS::MutableHandleObject out) {
  JS::RootedValue value(cx);
  // A getter that throws counts as a missing property, so a new object is then stored under that
  // name.
  if (!JS_GetProperty(cx, parent, name.c_str(), &value)) {
    JS_ClearPendingException(cx);
    value.setUndefined();
  }
  if (!value.isUndefined()) {
    // A namespace that holds anything but an object is left alone.
    out.set(value.isObject() ? &value.toObject() : nullptr);
    return;
  }
  JS::RootedObject made(cx, JS_NewPlainObject(cx));
  // Set before the store, so the caller gets the new object even when the parent refuses the
  // property.
  out.set(made);
  if (!made) {
    JS_ClearPendingException(cx);
    return;
  }
  JS::RootedValue madeValue(cx, JS::ObjectValue(*made));
  if (!JS_SetProperty(cx, parent, name.c_str(), madeValue)) JS_ClearPendingException(cx);
}

void jsb_obtain_object_at_path(const std::string& path, JS::MutableHandleObject out) {
  JSContext* cx = jsb_host_context();
  if (!cx || !jsb_host_global()) return;
  JS::RootedObject current(cx, jsb_host_global());
  JSAutoRealm realm(cx, current);
  size_t start = 0;
  while (true) {
    // For "jsb._root" the first pass finds the dot at 3, takes "jsb" and sets start to 4; the
    // second finds none and takes "_root" to the end.
    size_t dot = path.find('.', start);
    std::string segment = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (dot == std::string::npos) {
      if (!segment.empty()) {
        JS::RootedObject last(cx);
        jsb_obtain_namespace_object(cx, current, segment, &last);
        out.set(last);
      }
      return;
    }
    if (!segment.empty()) {
      JS::RootedObject next(cx);
      jsb_obtain_namespace_object(cx, current, segment, &next);
      // A non-object in mid-path ends the walk with out untouched, while one at the last segment
      // sets out to null.
      if (!next) return;
      current = next;
    }
    start = dot + 1;
  }
}

JS::Value jsb_evaluate_expression(JSContext* cx, JS::HandleObject scope, const char* text) {
  JS::RootedValue result(cx);
  if (!text) return JS::UndefinedValue();
  JS::CompileOptions options(cx);
  options.setFileAndLine("(string)", 1);
  bool ok;
  if (!scope || JS_IsGlobalObject(scope)) {
    JS::SourceText<mozilla::Utf8Unit> source;
    ok = source.init(cx, text, strlen(text), JS::SourceOwnership::Borrowed) &&
         JS::Evaluate(cx, options, source, &result);
  } else {
    // Another scope: the engine takes such texts as UTF-16.
    JS::RootedString str(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text, strlen(text))));
    // The source below borrows this buffer, so it must stay alive and unresized until Evaluate
    // returns.
    std::u16string chars;
    ok = str != nullptr;
    if (ok) {
      chars.resize(JS_GetStringLength(str));
      ok = JS_CopyStringChars(cx, mozilla::Range<char16_t>(chars.data(), chars.size()), str);
    }
    JS::SourceText<char16_t> source;
    JS::RootedObjectVector chain(cx);
    ok = ok && source.init(cx, chars.data(), chars.size(), JS::SourceOwnership::Borrowed) && chain.append(scope) &&
         JS::Evaluate(cx, chain, options, source, &result);
  }
  if (!ok) {
    ScriptingCore::reportPendingException(cx);
    return JS::UndefinedValue();
  }
  return result;
}
