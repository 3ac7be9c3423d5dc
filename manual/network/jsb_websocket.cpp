// The global class "WebSocket": constructor, send, close, readyState, the
// state constants, and the delegate that forwards a socket's events to its
// script object.
//
// A socket's script object is held by two roots (its proxy record's and the
// delegate's) from the constructor until onclose has returned; then the pair
// is unlinked and the engine socket and delegate are deleted at the end of
// the frame. Teardown closes every socket still open without calling script.
#include "jsb_websocket.h"

#include <js/ArrayBuffer.h>
#include <js/CharacterEncoding.h>
#include <js/experimental/TypedData.h>

#include <map>
#include <vector>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "jsb_class.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_network_text.h"
#include "jsb_proxy.h"
#include "platform/CCCommon.h"
#include "jsb_native_guard.h"

using cocos2d::network::WebSocket;

namespace {

// Set by the module init to a prototype holder with static lifetime. While it is null the
// constructor reports out of memory instead of building an object.
JsbPrototypeGlobal* s_socketProto = nullptr;
// Sockets whose script object has not had its onclose yet.
std::map<WebSocket*, JSB_WebSocketDelegate*> s_liveSockets;
// Closed pairs waiting for the end of the frame.
std::vector<std::pair<WebSocket*, JSB_WebSocketDelegate*>> s_closed;
// True from the moment a sweep is handed to the scheduler until it runs, so several sockets
// closing in one frame share a single sweep.
bool s_socketSweepQueued = false;

// Takes the list into a local before deleting, so a pair added meanwhile lands in a fresh list.
// Each socket goes before its delegate, because the socket was given that delegate by reference in
// init. Teardown also calls this directly; a sweep still queued then finds an empty list and
// deletes nothing.
void sweepClosed() {
  s_socketSweepQueued = false;
  auto closed = std::move(s_closed);
  s_closed.clear();
  for (auto& pair : closed) {
    delete pair.first;
    delete pair.second;
  }
}

// Unroots and unlinks the script object of a socket.
void unlinkSocket(WebSocket* ws) {
  // A socket without a record is left alone, so a second call for the same socket does nothing.
  if (ProxyRecord* record = jsb_find_proxy_by_native(ws)) {
    jsb_unroot_proxy(record);
    jsb_unlink_proxy(record);
  }
}

// Gate of send, close and readyState: the object needs a native that is still in s_liveSockets.
// The entry is erased after the onclose handler returns, so these members still work inside that
// handler and report an invalid object afterwards.
WebSocket* socketOf(JSContext* cx, const JS::CallArgs& args, const char* native) {
  JSObject* obj = args.thisv().isObject() ? &args.thisv().toObject() : nullptr;
  auto* ws = jsb_native_of<WebSocket>(obj);
  if (!ws || !s_liveSockets.count(ws)) {
    jsb_gen_invalid_object(cx, JsbGenSite{native, __FILE__, __LINE__});
    return nullptr;
  }
  return ws;
}

// The sub-protocols argument: false after the report when it cannot be read.
bool readProtocols(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out, const JsbGenSite& site) {
  // A plain string counts as a list of one: "chat" gives the same result as ["chat"].
  if (v.isString()) {
    std::string one;
    if (!jsb_read_std_string(cx, v, &one)) return jsb_gen_bad_args_bare(cx, site);
    out->push_back(one);
    return true;
  }
  if (!v.isObject()) return true;  // numbers, booleans, null, undefined: no protocols
  JS::RootedObject obj(cx, &v.toObject());
  bool isArray = false;
  // A false return here means the query itself failed, which is different from isArray being false
  // for an ordinary object.
  if (!JS::IsArrayObject(cx, obj, &isArray)) return false;
  if (!isArray) return jsb_gen_logged(cx, site, "Object must be an array");
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, obj, &length)) return false;
  // A script can give an array a huge length without filling it, so the limit is checked before
  // the loop starts.
  if (length > kJsbMaxSequenceLength) return jsb_gen_bad_args_bare(cx, site);
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    std::string protocol;
    if (!JS_GetElement(cx, obj, i, &element)) return false;
    if (!jsb_read_std_string(cx, element, &protocol)) return jsb_gen_bad_args_bare(cx, site);
    out->push_back(protocol);
  }
  return true;
}

bool js_cocos2dx_extension_WebSocket_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kNative = "js_cocos2dx_extension_WebSocket_constructor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The report names the nearest accepted count: no arguments gives 1 as the expected count, three
  // arguments give 2.
  if (argc != 1 && argc != 2) return jsb_gen_argc_plain(cx, argc, argc < 1 ? 1 : 2);
  JsbGenSite site{kNative, __FILE__, __LINE__};
  std::string url;
  if (!jsb_read_std_string(cx, args[0], &url)) return jsb_gen_bad_args_bare(cx, site);
  std::vector<std::string> protocols;
  // With a second argument such as null the list stays empty, yet init still receives a pointer to
  // it. With one argument init receives a null pointer.
  if (argc == 2 && !readProtocols(cx, args[1], &protocols, site)) return false;

  JS::RootedObject proto(cx, s_socketProto ? s_socketProto->get() : nullptr);
  if (!proto) return jsb_gen_out_of_memory(cx);
  JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, JS::GetClass(proto), proto));
  if (!obj) return false;
  JS::RootedValue urlValue(cx, args[0]);
  JS::RootedValue empty(cx, JS_GetEmptyStringValue(cx));
  // Both properties are fixed at construction. URL holds the script's own argument, not the
  // converted text, and protocol stays the empty string for the life of the object.
  constexpr unsigned kFixed = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
  if (!JS_DefineProperty(cx, obj, "URL", urlValue, kFixed) || !JS_DefineProperty(cx, obj, "protocol", empty, kFixed))
    return false;
  // Each step runs only if the one before it succeeded, so the single test of record covers all
  // three. Deleting a null pointer does nothing, which lets one cleanup path serve every failure.
  auto* ws = new (std::nothrow) WebSocket();
  auto* delegate = ws ? new (std::nothrow) JSB_WebSocketDelegate(cx, obj) : nullptr;
  ProxyRecord* record = delegate ? jsb_link_proxy(ws, obj) : nullptr;
  if (!record) {
    delete delegate;
    delete ws;
    return jsb_gen_out_of_memory(cx);
  }
  // Rooting and registering must come before init, which may already report a failure through the
  // delegate: dispatch needs the proxy record, and onClose needs the map entry to queue the pair
  // for deletion.
  jsb_root_proxy(record);
  s_liveSockets[ws] = delegate;
  // A connection that cannot start reports through the delegate.
  ws->init(*delegate, url, argc == 2 ? &protocols : nullptr);
  args.rval().setObject(*obj);
  return true;
}

bool js_cocos2dx_extension_WebSocket_send(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kNative = "js_cocos2dx_extension_WebSocket_send";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  WebSocket* ws = socketOf(cx, args, kNative);
  if (!ws) return false;
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  // The argument's type picks the kind of message: a string goes out as text, a buffer or view as
  // binary. Other values are refused, not converted to a string.
  if (args[0].isString()) {
    // The whole string as UTF-8, NUL characters included.
    std::string text;
    if (!jsb_read_whole_string(cx, args[0], &text)) return false;
    ws->send(text);
  } else if (args[0].isObject()) {
    JSObject* obj = &args[0].toObject();
    // The bytes are copied out first, so no pointer into script memory is held during the send.
    std::vector<unsigned char> bytes;
    if (JSObject* buffer = JS::UnwrapArrayBuffer(obj)) {
      size_t length = 0;
      bool shared = false;
      uint8_t* data = nullptr;
      JS::GetArrayBufferLengthAndData(buffer, &length, &shared, &data);
      // An empty or detached buffer may give no data pointer; bytes then stays empty and a message
      // of length zero is sent.
      if (data) bytes.assign(data, data + length);
    } else if (JS_IsArrayBufferViewObject(obj)) {
      jsb_with_arraybufferview_data(cx, args[0], [&bytes](uint32_t count, void* data) {
        if (data) bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + count);
      });
    } else {
      JS_ReportErrorASCII(cx, "data type to be sent is unsupported.");
      return false;
    }
    ws->send(bytes.data(), static_cast<unsigned int>(bytes.size()));
  } else {
    JS_ReportErrorASCII(cx, "data type to be sent is unsupported.");
    return false;
  }
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_extension_WebSocket_close(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  WebSocket* ws = socketOf(cx, args, "js_cocos2dx_extension_WebSocket_close");
  if (!ws) return false;
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  // This only starts the close. The object stays rooted and registered until onClose arrives from
  // the socket.
  ws->closeAsync();
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_extension_WebSocket_get_readyState(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  WebSocket* ws = socketOf(cx, args, "js_cocos2dx_extension_WebSocket_get_readyState");
  if (!ws) return false;
  // The number is comparable with the constants that the module init puts on the constructor, from
  // CONNECTING as 0 to CLOSED as 3.
  args.rval().setInt32(static_cast<int32_t>(ws->getReadyState()));
  return true;
}

}  // namespace

JSB_WebSocketDelegate::JSB_WebSocketDelegate(JSContext* cx, JS::HandleObject object) : _object(cx, object) {}

JSB_WebSocketDelegate::~JSB_WebSocketDelegate() {}

void JSB_WebSocketDelegate::dispatch(WebSocket* ws, const char* type, const char* handler,
                                     const WebSocket::Data* data) {
  // Once the pair is unlinked no event reaches script. Teardown relies on this when it deletes
  // sockets that are still open.
  if (!jsb_find_proxy_by_native(ws) || !_object) return;
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx || !core->getGlobalObject()) return;
  JS::RootedObject global(cx, core->getGlobalObject());
  // Events arrive from the frame loop, not from a script call, so the global's realm must be
  // entered before the event object is created.
  JSAutoRealm realm(cx, global);
  JS::RootedObject event(cx, JS_NewPlainObject(cx));
  JS::RootedValue value(cx, jsb_make_utf8_string(cx, type, -1));
  if (!event || !JS_SetProperty(cx, event, "type", value)) {
    ScriptingCore::reportPendingException(cx);
    return;
  }
  if (data) {
    if (data->isBinary) {
      JSObject* buffer = jsb_new_array_buffer_copy(cx, data->bytes, static_cast<size_t>(data->len));
      // If the buffer cannot be made, the handler is still called, with data set to null.
      if (!buffer) JS_ClearPendingException(cx);
      value.setObjectOrNull(buffer);
    } else {
      // The whole text as UTF-8, NUL characters included.
      value = jsb_make_utf8_string(cx, data->bytes, data->len);
      // Text that cannot become a script string is dropped without calling onmessage, and the
      // socket is asked to close; the script then learns of it through onclose.
      if (value.isNull()) {
        JS_ClearPendingException(cx);
        ws->closeAsync();
        return;
      }
    }
    if (!JS_SetProperty(cx, event, "data", value)) {
      ScriptingCore::reportPendingException(cx);
      return;
    }
  }
  JS::RootedValue owner(cx, JS::ObjectValue(*_object));
  JS::RootedValue arg(cx, JS::ObjectValue(*event));
  core->callOwnerMethodArgv(owner, handler, 1, arg.address());
  // Nothing called this but the frame: an error of the handler is reported here.
  ScriptingCore::reportPendingException(cx);
}

void JSB_WebSocketDelegate::onOpen(WebSocket* ws) { dispatch(ws, "open", "onopen", nullptr); }

void JSB_WebSocketDelegate::onMessage(WebSocket* ws, const WebSocket::Data& data) {
  dispatch(ws, "message", "onmessage", &data);
}

// The error code is not passed on: the script sees just an event of type "error". The socket stays
// registered, since cleanup belongs to onClose.
void JSB_WebSocketDelegate::onError(WebSocket* ws, const WebSocket::ErrorCode&) {
  dispatch(ws, "error", "onerror", nullptr);
}

// Script runs first, while the object is still linked and live; then the pair is unlinked and
// queued. Deletion has to wait for the sweep because the socket is still executing this callback.
void JSB_WebSocketDelegate::onClose(WebSocket* ws) {
  dispatch(ws, "close", "onclose", nullptr);
  auto found = s_liveSockets.find(ws);
  // No entry means the socket was already closed or taken by teardown; returning here keeps the
  // pair from being deleted twice.
  if (found == s_liveSockets.end()) return;
  unlinkSocket(ws);
  s_closed.emplace_back(ws, this);
  s_liveSockets.erase(found);
  if (!s_socketSweepQueued) {
    s_socketSweepQueued = true;
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(&sweepClosed);
  }
}

size_t jsb_websocket_live_count() { return s_liveSockets.size(); }

void jsb_websocket_module_init(JSContext* cx, JS::HandleObject global) {
  static JsbPrototypeGlobal proto;
  s_socketProto = &proto;
  constexpr unsigned kShared = JSPROP_ENUMERATE | JSPROP_PERMANENT;
  static const JSPropertySpec properties[] = {
      JS_PSG("readyState", jsb_guarded<js_cocos2dx_extension_WebSocket_get_readyState>, kShared),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {
      JSB_FN("send", js_cocos2dx_extension_WebSocket_send, 1, kShared),
      JSB_FN("close", js_cocos2dx_extension_WebSocket_close, 0, kShared),
      JS_FS_END,
  };
  JsbClassDef def;
  def.name = "WebSocket";
  def.namespacePath = "";
  def.constructor = jsb_guarded<js_cocos2dx_extension_WebSocket_constructor>;
  def.properties = properties;
  def.methods = methods;
  def.markPrototype = false;
  def.isRef = false;
  if (!jsb_register_class(cx, global, def, nullptr, nullptr, &proto)) {
    JS_ClearPendingException(cx);
    cocos2d::log("jsb: the class WebSocket cannot be registered");
    return;
  }
  // Fetches the constructor by name to hang the state constants on it. If the result is not an
  // object, the class stays usable without them.
  JS::RootedValue ctor(cx, jsb_evaluate_expression(cx, global, "(function () { return WebSocket; })()"));
  if (!ctor.isObject()) return;
  JS::RootedObject constructor(cx, &ctor.toObject());
  constexpr unsigned kConstant = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
  const char* names[] = {"CONNECTING", "OPEN", "CLOSING", "CLOSED"};
  for (int i = 0; i < 4; ++i) {
    // The loop index is the value, so OPEN becomes 1. A constant that fails is skipped and the
    // rest are still defined.
    if (!JS_DefineProperty(cx, constructor, names[i], i, kConstant)) JS_ClearPendingException(cx);
  }
}

void jsb_websocket_module_tear_down(JSContext*) {
  // No event of these sockets reaches a script any more; the servers see them close.
  auto live = std::move(s_liveSockets);
  // The map is emptied before any socket is deleted, so an onClose raised by a deletion finds no
  // entry and queues nothing.
  s_liveSockets.clear();
  for (auto& pair : live) {
    unlinkSocket(pair.first);
    delete pair.first;
    delete pair.second;
  }
  // Deletes the pairs that closed earlier in this frame too, so their delegates' persistent roots
  // do not remain after teardown.
  sweepClosed();
}
