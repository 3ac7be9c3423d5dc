// Out-of-line helpers of the wrapping and collection templates.
#include "jsb_templates.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "jsb_conversions_internal.h"

JSObject* jsb_new_array_object(JSContext* cx) {
  JSObject* array = JS::NewArrayObject(cx, 0);
  // The failure is told by the null alone; an exception left pending would surface later in a
  // native that reports success.
  if (!array) JS_ClearPendingException(cx);
  return array;
}

bool jsb_set_array_element(JSContext* cx, JS::HandleObject array, uint32_t index, JS::HandleValue v) {
  if (JS_SetElement(cx, array, index, v)) return true;
  JS_ClearPendingException(cx);
  return false;
}

JsbArrayIndices::JsbArrayIndices(JSContext* cx, JS::HandleObject array, uint32_t length) : _length(length) {
  // Set in the body because _indices is declared after _sparse and is not yet constructed in the
  // initializer list. With sparse indices {2, 900}, count() is 2 and [1] gives 900.
  _sparse = jsbconv::sparseIndices(cx, array, length, &_indices);
}

bool jsb_read_array(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject array, uint32_t* length) {
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  bool isArray = false;
  // A false return means the test itself failed, which differs from isArray being false; both end
  // as "not an array".
  if (!JS::IsArrayObject(cx, obj, &isArray)) {
    JS_ClearPendingException(cx);
    return false;
  }
  if (!isArray) return false;
  uint32_t n = 0;
  if (!JS::GetArrayLength(cx, obj, &n)) {
    JS_ClearPendingException(cx);
    n = 0;
  }
  array.set(obj);
  *length = n;
  return true;
}

ProxyRecord* jsb_array_element_record(JSContext* cx, JS::HandleObject array, uint32_t index) {
  JS::RootedValue element(cx);
  // Reading an element can run a script getter, so callers must keep hold of natives taken from
  // earlier elements.
  if (!JS_GetElement(cx, array, index, &element)) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return element.isObject() ? jsb_find_proxy_by_jsobject(&element.toObject()) : nullptr;
}

void jsb_set_string_property(JSContext* cx, JS::HandleObject obj, const std::string& key,
                             JS::HandleValue v) {
  // Bytes that are not valid UTF-8 give no string, and the property is then skipped with the
  // exception cleared.
  JS::RootedString name(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(key.data(), key.size())));
  JS::RootedId id(cx);
  if (!name || !JS_StringToId(cx, name, &id) || !JS_SetPropertyById(cx, obj, id, v))
    JS_ClearPendingException(cx);
}

bool jsb_report_refusing_constructor(JSContext* cx) {
  JS_ReportErrorUTF8(cx, "%s",
                     "Constructor for the requested class is not available, please refer to the API "
                     "reference.");
  return false;
}
