#pragma once
// Rows: the hand-written script surface of a module as data. Each row
// defines one hand-written native on its owner (a class prototype, a class
// constructor or a namespace object) or calls one hand-written class
// definition; the generator emits a module's rows (descriptions' `on` and
// `define` statements) as a table for jsb_define_rows.
#include <jsapi.h>

#include <cstddef>
#include <cstdint>

#include "jsb_class.h"

struct JsbRow {
  enum Owner : uint8_t {
    kPrototype,    // the prototype in `proto` (of the class at `path`)
    kConstructor,  // the property `path`'s last segment of the namespace before it ("cc.Menu")
    kNamespace,    // the object at `path` from the global (made when missing); "" is the global
    kDefine,       // calls `define` with the namespace object at `path`
  };
  Owner owner;
  const char* path;
  JsbPrototypeGlobal* proto;
  const char* name;
  JSNative native;
  uint16_t nargs;
  uint16_t attrs;
  void (*define)(JSContext* cx, JS::HandleObject ns);
};

// Defines `rows` in order. A row that cannot be defined (its owner missing,
// the definition failing) stops the walk: a log line names the routine and
// the row, and the result is false (an exception may be left pending for
// the host to report).
bool jsb_define_rows(JSContext* cx, JS::HandleObject global, const char* routine, const JsbRow* rows, size_t count);

// The other steps of a module callback: free functions and named numbers on
// the object at a dotted path from the global (made when missing). False,
// after a log line, when they cannot be defined.
bool jsb_define_functions_at(JSContext* cx, JS::HandleObject global, const char* path, const JSFunctionSpec* fs);

struct JsbValueRow {
  const char* name;
  double value;
};
bool jsb_define_values_at(JSContext* cx, JS::HandleObject global, const char* path, const JsbValueRow* rows,
                          size_t count, unsigned attrs);

// A step of module start-up failed: logs "<module>: <what> could not be
// defined" (an exception may stay pending for the host to report).
void jsb_module_step_failed(JSContext* cx, const char* module, const char* what);
