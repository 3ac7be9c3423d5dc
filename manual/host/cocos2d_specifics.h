#pragma once
// Hand-written core helpers shared by every module's registration.
#include <jsapi.h>

#include <string>

// The property `name` of `parent` as an object; when it is undefined a new
// plain object is made and stored there. A property holding null (or any
// other non-object) gives null and is left alone.
void jsb_obtain_namespace_object(JSContext* cx, JS::HandleObject parent, const std::string& name,
                                 JS::MutableHandleObject out);

// Walks a dotted path from the main global, making every missing segment as
// a plain object ("jsb._root" gives the _root object on jsb). Empty segments
// are skipped; an empty path or one ending with "." leaves `out` unchanged.
void jsb_obtain_object_at_path(const std::string& path, JS::MutableHandleObject out);

// Evaluates `text` (file name "(string)", line 1) and returns its completion
// value; undefined on any failure, with nothing left pending.
JS::Value jsb_evaluate_expression(JSContext* cx, JS::HandleObject scope, const char* text);
