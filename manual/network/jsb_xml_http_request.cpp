// The global script class "XMLHttpRequest" over MinXmlHttpRequest: the
// registration, the constructor (with and without `new`), the nine methods
// and the sixteen accessors. The prototype has no class marks and the class
// no type record; objects are found by their class and their proxy record.
#include <js/ArrayBuffer.h>
#include <js/JSON.h>
#include <js/experimental/TypedData.h>

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "MinXmlHttpRequest.h"
#include "ScriptingCore.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_modules.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "jsb_utf8.h"
#include "jsb_native_guard.h"

// The core's shared retain and release: they change nothing.
bool jsb_manual_Ref_retain(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Ref_release(JSContext* cx, unsigned argc, JS::Value* vp);

namespace {

JsbPrototypeGlobal s_prototype;
// The class of the registered prototype, set by the module init. Until then nativeOf refuses every
// object.
const JSClass* s_class = nullptr;

// The native behind `this`: an object of the class with a native, else null.
MinXmlHttpRequest* nativeOf(const JS::CallArgs& args) {
  if (!s_class || !args.thisv().isObject()) return nullptr;
  JSObject* obj = &args.thisv().toObject();
  // The class is compared before the record is looked up, so an object of another bound class is
  // never cast to MinXmlHttpRequest.
  if (JS::GetClass(obj) != s_class) return nullptr;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(obj);
  // The record's pointer is checked with isLive before it is used as an object, so a record left
  // behind by a deleted native gives null.
  if (!record || !MinXmlHttpRequest::isLive(record->ptr)) return nullptr;
  // The untyped pointer is read as a Ref first and then cast down, which lets the compiler apply
  // any offset between the two types. A direct cast would skip that.
  return static_cast<MinXmlHttpRequest*>(static_cast<cocos2d::Ref*>(record->ptr));
}

// Holds the native for the length of one entry (conversions run script).
struct Held {
  // Accepts null, so the macros can build it straight from nativeOf and test held.native
  // afterwards.
  explicit Held(MinXmlHttpRequest* n) : native(n) {
    if (native) native->retain();
  }
  ~Held() {
    if (native) native->release();
  }
  MinXmlHttpRequest* native;
};

// Reports and returns false, so that a caller can return the result directly. The getter and
// setter variants below differ only in their wording.
bool invalidCall(JSContext* cx, const char* name) {
  jsb_report_plain(cx, "Invalid object call for function %s", name);
  return false;
}
bool invalidGetter(JSContext* cx, const char* name) {
  jsb_report_plain(cx, "Invalid getter call for property %s", name);
  return false;
}
bool invalidSetter(JSContext* cx, const char* name) {
  jsb_report_plain(cx, "Invalid setter call for property %s", name);
  return false;
}

// ToString of any value as UTF-8 (up to an embedded NUL, as a C string);
// false with the conversion's error pending.
bool textOf(JSContext* cx, JS::HandleValue v, std::string* out) {
  // A string skips the conversion. For an object, ToString can run the script's own toString, and
  // a Symbol makes it fail with a TypeError.
  JS::RootedString str(cx, v.isString() ? v.toString() : JS::ToString(cx, v));
  if (!str) return false;
  JSUtf8Holder holder(str, cx);
  *out = holder.text();
  return true;
}

// The whole UTF-8 text of a value through ToString (embedded NULs kept).
bool bytesOf(JSContext* cx, JS::HandleValue v, std::string* out) {
  JS::RootedString str(cx, v.isString() ? v.toString() : JS::ToString(cx, v));
  if (!str) return false;
  JSUtf8Holder holder(str, cx);
  // Passing the length is what keeps embedded NULs: for a, NUL, b this stores three bytes, where
  // textOf stores just the a.
  out->assign(holder.text(), holder.length());
  return true;
}

// A text as the call's script string, else "Error trying to create JSString
// from data".
bool stringResult(JSContext* cx, const JS::CallArgs& args, const std::string& text) {
  JS::RootedValue value(cx, jsb_make_std_string(cx, text));
  if (!value.isString()) {
    jsb_report_plain(cx, "Error trying to create JSString from data");
    return false;
  }
  args.rval().set(value);
  return true;
}

// Accepts a non-empty run of letters, digits and the listed marks: "X-Id" passes, while "X Id" and
// "X:Id" fail. The characters are read as unsigned because isalnum is undefined for negative
// values.
bool isHttpToken(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!(std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c))) return false;
  return true;
}

// Opens a method body: it declares args, held and the native under the given name, or returns with
// a report. It is not wrapped in a block, so the hold lasts until the method returns. It expects
// parameters named cx, argc and vp.
#define XHR_METHOD(fn, scriptName)                          \
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);         \
  Held held(nativeOf(args));                                \
  if (!held.native) return invalidCall(cx, scriptName);     \
  MinXmlHttpRequest* fn = held.native

// Takes no hold, unlike the other two macros: a getter has no argument whose conversion could run
// script.
#define XHR_GETTER(fn, scriptName)                          \
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);         \
  MinXmlHttpRequest* fn = nativeOf(args);                   \
  if (!fn) return invalidGetter(cx, scriptName)

// Holds the native like XHR_METHOD, since a conversion such as the one in the timeout setter can
// run script while the native is in use.
#define XHR_SETTER(fn, scriptName)                          \
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);         \
  Held held(nativeOf(args));                                \
  if (!held.native) return invalidSetter(cx, scriptName);   \
  MinXmlHttpRequest* fn = held.native

// --- methods ----------------------------------------------------------------------------------

bool js_xhr_open(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "open");
  if (argc < 2) {
    jsb_report_plain(cx, "invalid call: %s", "MinXmlHttpRequest::open");
    return false;
  }
  std::string method, url;
  // Both texts are converted before the native is touched, so a conversion that throws leaves the
  // request as it was.
  if (!textOf(cx, args[0], &method) || !textOf(cx, args[1], &url)) return false;
  // The default depends on the argument count, not on the value: open(m, u) is asynchronous, but
  // open(m, u, undefined) is not, because undefined converts to false.
  bool async = argc > 2 ? JS::ToBoolean(args[2]) : true;
  xhr->open(method, url, async);
  args.rval().setUndefined();
  return true;
}

bool js_xhr_abort(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "abort");
  xhr->abort();
  args.rval().setUndefined();
  return true;
}

bool js_xhr_send(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "send");
  // Runs before the argument is looked at, so it also takes effect on calls that then return false
  // for their body.
  xhr->beginSend();
  std::vector<char> body;
  // Any count other than one sends an empty body, so send() works, while send(null) reaches the
  // last branch and returns false.
  if (argc == 1) {
    JS::HandleValue v = args[0];
    if (v.isString()) {
      // The whole text, NUL characters included.
      std::string text;
      if (!bytesOf(cx, v, &text)) return false;
      body.assign(text.begin(), text.end());
    } else if (v.isObject() && (JS::IsArrayBufferObject(&v.toObject()) || JS_IsArrayBufferViewObject(&v.toObject()))) {
      JSObject* obj = &v.toObject();
      size_t length = 0;
      bool shared = false;
      uint8_t* data = nullptr;
      // The data pointer can point into memory that the collector moves. Keep calls that may
      // allocate script objects out of this scope; the bytes are copied into body before it ends.
      JS::AutoCheckCannotGC nogc;
      if (JS::IsArrayBufferObject(obj)) {
        JS::GetArrayBufferLengthAndData(obj, &length, &shared, &data);
      } else {
        // For a view this gives its own byte range, not the whole buffer: a Float32Array of 3
        // elements gives a length of 12.
        JS_GetObjectAsArrayBufferView(obj, &length, &shared, &data);
      }
      // An empty or detached buffer leaves the body empty and the request is still sent.
      if (data && length) body.assign(data, data + length);
    } else {
      return false;  // no body of another kind, and no message
    }
  }
  xhr->send(body);
  args.rval().setUndefined();
  return true;
}

bool js_xhr_setRequestHeader(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "setRequestHeader");
  if (argc < 2) return false;
  std::string name, value;
  // Uses bytesOf, not textOf, so that a NUL inside the value survives to be found by the check
  // below instead of silently cutting the value short.
  if (!bytesOf(cx, args[0], &name) || !bytesOf(cx, args[1], &value)) return false;
  // Nothing a script passes can split the request's header block.
  if (!isHttpToken(name)) {
    jsb_report_plain(cx, "setRequestHeader: the header name is not an HTTP token");
    return false;
  }
  // The length 3 is needed: built from the literal alone, the string would end before the NUL and
  // the search would cover just CR and LF.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    jsb_report_plain(cx, "setRequestHeader: the header value holds CR, LF or NUL");
    return false;
  }
  xhr->storeRequestHeader(name, value);
  args.rval().setUndefined();
  return true;
}

bool js_xhr_getAllResponseHeaders(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "getAllResponseHeaders");
  return stringResult(cx, args, xhr->allResponseHeaders());
}

bool js_xhr_getResponseHeader(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "getResponseHeader");
  // The name must already be a string; a number or object is refused, not converted.
  if (argc < 1 || !args[0].isString()) return false;
  std::string name, value;
  if (!textOf(cx, args[0], &name)) return false;
  // A header that is not found gives undefined, which a script can tell apart from a header with
  // an empty value.
  if (xhr->responseHeader(name, &value)) {
    args.rval().set(jsb_make_std_string(cx, value));
  } else {
    args.rval().setUndefined();
  }
  return true;
}

// Accepted for scripts that call it, but the argument is ignored. The object check still applies.
bool js_xhr_overrideMimeType(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_METHOD(xhr, "overrideMimeType");
  (void)xhr;
  args.rval().setUndefined();
  return true;
}

// --- accessors ----------------------------------------------------------------------------------

constexpr const char* kHandlerNames[] = {"onloadstart", "onabort",   "onerror",           "onload",
                                         "onloadend",   "ontimeout", "onreadystatechange"};

// One instance exists per handler. H picks both the slot in the native and the name used in the
// report, so the order of kHandlerNames must match the values of the Handler enum.
template <MinXmlHttpRequest::Handler H>
bool js_xhr_get_handler(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, kHandlerNames[H]);
  args.rval().set(xhr->handler(H));
  return true;
}

template <MinXmlHttpRequest::Handler H>
bool js_xhr_set_handler(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_SETTER(xhr, kHandlerNames[H]);
  // A missing argument is stored as undefined. Nothing here checks that the value is a function.
  xhr->setHandler(H, args.get(0));
  args.rval().setUndefined();
  return true;
}

bool js_xhr_get_responseType(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "responseType");
  // Any type other than the two named ones reads as "text".
  const char* name = xhr->responseType() == MinXmlHttpRequest::kArrayBuffer ? "arraybuffer"
                     : xhr->responseType() == MinXmlHttpRequest::kJson      ? "json"
                                                                           : "text";
  JSString* str = JS_NewStringCopyZ(cx, name);
  if (!str) return false;
  args.rval().setString(str);
  return true;
}

bool js_xhr_set_responseType(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_SETTER(xhr, "responseType");
  if (!args.get(0).isString()) {
    jsb_report_plain(cx, "Invalid response type");
    return false;
  }
  std::string type;
  if (!bytesOf(cx, args[0], &type)) return false;
  // The comparison is exact, including case. An unknown name is ignored without an error: after
  // "json", assigning "blob" leaves the type at json.
  if (type == "text") xhr->setResponseType(MinXmlHttpRequest::kText);
  else if (type == "arraybuffer") xhr->setResponseType(MinXmlHttpRequest::kArrayBuffer);
  else if (type == "json") xhr->setResponseType(MinXmlHttpRequest::kJson);
  args.rval().setUndefined();
  return true;
}

bool js_xhr_get_withCredentials(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "withCredentials");
  args.rval().setBoolean(xhr->withCredentials());
  return true;
}

bool js_xhr_set_withCredentials(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_SETTER(xhr, "withCredentials");
  JS::HandleValue v = args.get(0);
  // Assigning null leaves the current setting unchanged, unlike undefined, which turns it off.
  if (!v.isNull()) {
    // Booleans and numbers follow their own truth value; everything else except undefined turns
    // the flag on. So 0 gives false, but the strings "" and "false" both give true.
    if (v.isBoolean()) xhr->setWithCredentials(v.toBoolean());
    else if (v.isUndefined()) xhr->setWithCredentials(false);
    else if (v.isNumber()) xhr->setWithCredentials(JS::ToBoolean(v));  // 0, -0 and NaN: false
    else xhr->setWithCredentials(true);
  }
  args.rval().setUndefined();
  return true;
}

bool js_xhr_get_timeout(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "timeout");
  args.rval().set(jsb_make_long_long(cx, xhr->timeout()));
  // A null result counts as a failure only when an exception is pending with it.
  return !args.rval().isNull() || !JS_IsExceptionPending(cx);
}

bool js_xhr_set_timeout(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_SETTER(xhr, "timeout");
  long long ms = 0;
  // The native's timeout changes only after a successful conversion; a failed one keeps the old
  // value.
  if (!jsval_to_long_long(cx, args.get(0), &ms)) return false;
  xhr->setTimeout(ms);
  args.rval().setUndefined();
  return true;
}

bool js_xhr_get_readyState(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "readyState");
  args.rval().setInt32(xhr->readyState());
  return true;
}

bool js_xhr_get_status(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "status");
  args.rval().setInt32(xhr->status());
  return true;
}

bool js_xhr_get_statusText(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "statusText");
  // Goes through stringResult, so a text that cannot become a script string is reported instead of
  // being returned as another value.
  return stringResult(cx, args, xhr->statusText());
}

// The body's text up to its first NUL; the empty string when there is no
// body or it is not UTF-8.
JS::Value responseText(JSContext* cx, MinXmlHttpRequest* xhr) {
  // Every path returns a string, and an exception from a failed conversion is cleared. The
  // response getter relies on this when it takes the result as a string without checking.
  if (xhr->body()) {
    JS::Value text = jsb_make_utf8_string(cx, xhr->body(), -1);
    if (text.isString()) return text;
    JS_ClearPendingException(cx);
  }
  return JS::StringValue(JS_GetEmptyString(cx));
}

bool js_xhr_get_responseText(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "responseText");
  // Neither responseType nor readyState is consulted: whatever body the native has at this moment
  // is converted.
  args.rval().set(responseText(cx, xhr));
  return true;
}

bool js_xhr_get_responseXML(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "responseXML");
  (void)xhr;
  args.rval().setNull();
  return true;
}

bool js_xhr_get_response(JSContext* cx, unsigned argc, JS::Value* vp) {
  XHR_GETTER(xhr, "response");
  int type = xhr->responseType();
  // The text type is answered first and without a state check, so response and responseText agree
  // at any time.
  if (type != MinXmlHttpRequest::kArrayBuffer && type != MinXmlHttpRequest::kJson) {
    args.rval().set(responseText(cx, xhr));
    return true;
  }
  // Null is set up front as the answer for the early returns below: a request not finished, a
  // failed one, or a buffer that cannot be made.
  args.rval().setNull();
  // State 4 is the finished state of XMLHttpRequest. Before it, or after a failure, buffer and
  // json reads give null, not partial data.
  if (xhr->readyState() != 4 || xhr->failed()) return true;
  if (type == MinXmlHttpRequest::kArrayBuffer) {
    // Every read is a new buffer with its own copy: a script writing into one
    // never changes what the next read returns.
    JSObject* buffer = jsb_new_array_buffer_copy(cx, xhr->body(), xhr->bodyLength());
    if (!buffer) {
      JS_ClearPendingException(cx);
      return true;
    }
    args.rval().setObject(*buffer);
    return true;
  }
  // Kept rooted because parsing allocates and may trigger a collection, and the text is needed
  // again if parsing fails.
  JS::RootedValue text(cx, responseText(cx, xhr));
  JS::RootedString str(cx, text.toString());
  JS::RootedValue parsed(cx);
  // A body of {"a":1} gives an object, while {a:1} is not JSON and comes back as that same string;
  // an empty body gives the empty string. The result is not cached, so each read parses again and
  // returns a new object.
  if (JS_ParseJSON(cx, str, &parsed)) {
    args.rval().set(parsed);
  } else {
    JS_ClearPendingException(cx);  // not JSON: the text itself
    args.rval().set(text);
  }
  return true;
}

bool js_xhr_construct(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Null is the result of every failure path here: they return true with no exception pending, so
  // the script sees no error from the constructor itself.
  args.rval().setNull();
  auto* native = new (std::nothrow) MinXmlHttpRequest(cx);
  if (!native) return true;
  JS::RootedObject proto(cx, s_prototype.initialized() ? s_prototype.get() : nullptr);
  // Instances are created with s_class, the same pointer that nativeOf compares against; another
  // class here would make every call on the object invalid.
  JS::RootedObject obj(cx, proto ? JS_NewObjectWithGivenProto(cx, s_class, proto) : nullptr);
  if (!obj) {
    JS_ClearPendingException(cx);
    // Without a script object nobody else owns the native, so its first reference is dropped here.
    native->release();
    return true;
  }
  // The object owns the native's first reference.
  jsb_link_proxy(native, obj);
  jsb_attach_finalize_hook(cx, obj);
  args.rval().setObject(*obj);
  return true;
}

// Builds the table entry for one handler. H is a template argument, so it has to be a compile-time
// constant.
#define XHR_HANDLER_PROPERTY(H) \
  JS_PSGS(kHandlerNames[H], jsb_guarded<js_xhr_get_handler<H>>, jsb_guarded<js_xhr_set_handler<H>>, JSPROP_ENUMERATE | JSPROP_PERMANENT)

// Entries made with JS_PSG have no setter, so assigning to them is ignored in sloppy code and
// throws in strict code. The closing JS_PS_END is required, because the engine reads the table
// until it meets it.
const JSPropertySpec kProperties[] = {
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kLoadStart),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kAbort),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kError),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kLoad),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kLoadEnd),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kTimeout),
    XHR_HANDLER_PROPERTY(MinXmlHttpRequest::kReadyStateChange),
    JS_PSGS("responseType", jsb_guarded<js_xhr_get_responseType>, jsb_guarded<js_xhr_set_responseType>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSGS("withCredentials", jsb_guarded<js_xhr_get_withCredentials>, jsb_guarded<js_xhr_set_withCredentials>,
            JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSGS("timeout", jsb_guarded<js_xhr_get_timeout>, jsb_guarded<js_xhr_set_timeout>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("readyState", jsb_guarded<js_xhr_get_readyState>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("status", jsb_guarded<js_xhr_get_status>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("statusText", jsb_guarded<js_xhr_get_statusText>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("responseText", jsb_guarded<js_xhr_get_responseText>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("responseXML", jsb_guarded<js_xhr_get_responseXML>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PSG("response", jsb_guarded<js_xhr_get_response>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PS_END};

// The 0 in each entry sets just the function's length property. The real argument checks are in
// the functions, for example the two arguments that open needs.
const JSFunctionSpec kMethods[] = {
    JSB_FN("open", js_xhr_open, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("abort", js_xhr_abort, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("send", js_xhr_send, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("setRequestHeader", js_xhr_setRequestHeader, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("getAllResponseHeaders", js_xhr_getAllResponseHeaders, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("getResponseHeader", js_xhr_getResponseHeader, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("overrideMimeType", js_xhr_overrideMimeType, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("retain", jsb_manual_Ref_retain, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JSB_FN("release", jsb_manual_Ref_release, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_FS_END};

}  // namespace

void jsb_xml_http_request_module_init(JSContext* cx, JS::HandleObject global) {
  JsbClassDef def;
  def.name = "XMLHttpRequest";
  def.namespacePath = "";
  def.constructor = jsb_guarded<js_xhr_construct>;
  def.properties = kProperties;
  def.methods = kMethods;
  def.markPrototype = false;
  JSObject* proto = jsb_register_class(cx, global, def, nullptr, nullptr, &s_prototype);
  // The class is taken from the registered prototype, so instances and the check in nativeOf share
  // it. If registration fails, s_class is left as it was and no error is raised here.
  if (proto) s_class = JS::GetClass(proto);
}

#undef XHR_METHOD
#undef XHR_GETTER
#undef XHR_SETTER
#undef XHR_HANDLER_PROPERTY
