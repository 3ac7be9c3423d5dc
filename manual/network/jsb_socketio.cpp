// The global class "SocketIO": the refused constructor, the statics connect
// and close, the client methods send, emit, disconnect and on, the tag
// accessor, and the delegate that calls a client's script callbacks.
//
// Each connect makes a client and its delegate; the delegate roots the
// client's script object. Once the client's last event ("disconnect", or an
// "error" that ended it) has been delivered, the object is unlinked (its
// methods then fail with "Invalid Native Object") and the delegate, with its
// callbacks and root, is freed at the end of the frame; the engine frees the
// client when its transport has gone. Teardown detaches every client (the
// servers see them go) without calling script.
#include "jsb_socketio.h"

#include <map>
#include <vector>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_network_text.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "platform/CCCommon.h"
#include "jsb_native_guard.h"

using cocos2d::network::SIOClient;
using cocos2d::network::SocketIO;

namespace {

// The callback of the latest `on` (slot 0 holds the proxy record).
constexpr uint32_t kLatestCallbackSlot = 1;
static_assert(kLatestCallbackSlot != JSB_PROXY_SLOT && kLatestCallbackSlot < JSB_BOUND_CLASS_SLOTS);

JsbPrototypeGlobal* s_proto = nullptr;
// Clients whose script object has not had its last event yet.
std::map<SIOClient*, JSB_SocketIODelegate*> s_live;
// Delegates of ended clients, freed at the end of the frame.
std::vector<JSB_SocketIODelegate*> s_ended;
bool s_sweepQueued = false;

void sweepEnded() {
  s_sweepQueued = false;
  auto ended = std::move(s_ended);
  s_ended.clear();
  for (JSB_SocketIODelegate* delegate : ended) delete delegate;
}

void unlink(SIOClient* client) {
  if (ProxyRecord* record = jsb_find_proxy_by_native(client)) jsb_unlink_proxy(record);
}

// After the client's last event: the pair ends.
void ended(SIOClient* client) {
  auto found = s_live.find(client);
  if (found == s_live.end()) return;
  unlink(client);
  s_ended.push_back(found->second);
  s_live.erase(found);
  if (!s_sweepQueued) {
    s_sweepQueued = true;
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(&sweepEnded);
  }
}

// The live client of `this`, or null after the standard report.
SIOClient* clientOf(JSContext* cx, JS::HandleValue thisv, const char* native, int line) {
  JSObject* obj = thisv.isObject() ? &thisv.toObject() : nullptr;
  auto* client = jsb_native_of<SIOClient>(obj);
  if (!client || !s_live.count(client)) {
    jsb_gen_invalid_object(cx, JsbGenSite{native, __FILE__, line});
    return nullptr;
  }
  return client;
}

bool raise(JSContext* cx, const char* message) {
  jsb_report_plain(cx, "%s", message);
  return false;
}

bool js_socketio_construct_refused(JSContext* cx, unsigned, JS::Value*) {
  return raise(cx, "SocketIO isn't meant to be instantiated, use SocketIO.connect() instead");
}

bool js_cocos2dx_SocketIO_connect(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1 && argc != 2) return raise(cx, "JSB SocketIO.connect: Wrong number of arguments");
  std::string url;
  if (!jsb_read_std_string(cx, args[0], &url))
    return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE("js_cocos2dx_SocketIO_connect"));
  auto* delegate = new (std::nothrow) JSB_SocketIODelegate();
  if (!delegate) return jsb_gen_out_of_memory(cx);
  SIOClient* client = SocketIO::connect(url, *delegate);
  if (!client) {
    delete delegate;
    args.rval().setNull();
    return true;
  }
  // Every connect makes a client of its own: it has no script object yet.
  JS::RootedObject proto(cx, s_proto ? s_proto->get() : nullptr);
  JS::RootedObject obj(cx, proto ? JS_NewObjectWithGivenProto(cx, JS::GetClass(proto), proto) : nullptr);
  if (!obj || !jsb_link_proxy(client, obj)) {
    client->detach();
    delete delegate;
    return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  }
  delegate->setObject(obj);
  s_live[client] = delegate;
  args.rval().setObject(*obj);
  return true;
}

bool js_socketio_close_static(JSContext* cx, unsigned argc, JS::Value* vp) {
  if (argc != 0) return raise(cx, "JSB SocketIO.close: Wrong number of arguments");
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool js_cocos2dx_SocketIO_send(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kNative = "js_cocos2dx_SocketIO_send";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), kNative, __LINE__);
  if (!client) return false;
  if (argc != 1) return raise(cx, "Wrong number of arguments");
  std::string payload;
  if (!jsb_read_whole_string(cx, args[0], &payload)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  client->send(payload);
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_SocketIO_emit(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kNative = "js_cocos2dx_SocketIO_emit";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), kNative, __LINE__);
  if (!client) return false;
  if (argc != 2) return raise(cx, "JSB SocketIO.emit: Wrong number of arguments");
  std::string name, payload;
  if (!jsb_read_whole_string(cx, args[0], &name) || !jsb_read_whole_string(cx, args[1], &payload))
    return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  client->emit(name, payload);
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_SocketIO_disconnect(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), "js_cocos2dx_SocketIO_disconnect", __LINE__);
  if (!client) return false;
  if (argc != 0) return raise(cx, "JSB SocketIO.disconnect: Wrong number of arguments");
  client->disconnect();
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_SocketIO_on(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kNative = "js_cocos2dx_SocketIO_on";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), kNative, __LINE__);
  if (!client) return false;
  if (argc != 2) return raise(cx, "JSB SocketIO.on: Wrong number of arguments");
  std::string name;
  if (!jsb_read_std_string(cx, args[0], &name)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  JS::RootedObject self(cx, &args.thisv().toObject());
  auto callback = std::make_shared<JSFunctionWrapper>(cx, self, args[1], args.thisv());
  s_live[client]->bindEventCallback(name, std::move(callback));
  JS::SetReservedSlot(self, kLatestCallbackSlot, args[1]);
  args.rval().setObject(*self);
  return true;
}

bool _js_get_SIOClient_tag(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), "_js_get_SIOClient_tag", __LINE__);
  if (!client) return false;
  args.rval().set(jsb_make_std_string(cx, client->getTag()));
  return true;
}

bool _js_set_SIOClient_tag(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  SIOClient* client = clientOf(cx, args.thisv(), "_js_set_SIOClient_tag", __LINE__);
  if (!client) return false;
  std::string tag;
  if (!jsb_read_std_string(cx, args.get(0), &tag)) tag.clear();
  client->setTag(tag);
  args.rval().setUndefined();
  return true;
}

}  // namespace

JSB_SocketIODelegate::JSB_SocketIODelegate() { _events["default"] = nullptr; }

JSB_SocketIODelegate::~JSB_SocketIODelegate() {
  _object.reset();
  _events.clear();
}

void JSB_SocketIODelegate::setObject(JSObject* object) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  if (cx) _object = std::make_unique<JS::PersistentRootedObject>(cx, object);
}

void JSB_SocketIODelegate::bindEventCallback(const std::string& eventName, std::shared_ptr<JSFunctionWrapper> callback) {
  _events[eventName] = std::move(callback);
}

void JSB_SocketIODelegate::handleConnect(SIOClient* client) { dispatchEvent(client, "connect", ""); }

void JSB_SocketIODelegate::handleMessage(SIOClient* client, const std::string& data) {
  dispatchEvent(client, "message", data);
}

void JSB_SocketIODelegate::handleClose(SIOClient* client) {
  dispatchEvent(client, "disconnect", "");
  ended(client);
}

void JSB_SocketIODelegate::handleError(SIOClient* client, const std::string& data) {
  dispatchEvent(client, "error", data);
  if (client->isClosed()) ended(client);
}

void JSB_SocketIODelegate::dispatchEvent(SIOClient* client, const std::string& eventName, const std::string& data) {
  if (!jsb_find_proxy_by_native(client)) return;
  auto found = _events.find(eventName);
  if (found == _events.end() || !found->second) return;
  // The wrapper stays while its callback runs, even when the callback
  // replaces itself with `on`.
  std::shared_ptr<JSFunctionWrapper> callback = found->second;
  JSContext* cx = callback->context();
  if (!cx) return;
  JSObject* global = ScriptingCore::shared()->getGlobalObject();
  if (!global) return;
  JSAutoRealm realm(cx, global);
  JS::RootedValue arg(cx, data.empty() ? JS::NullValue() : jsb_make_std_string(cx, data));
  JS::RootedValue rval(cx);
  callback->callWithThis(1, arg.address(), &rval);
  // Nothing called this but the frame: an error of the callback is reported here.
  ScriptingCore::reportPendingException(cx);
}

size_t jsb_socketio_live_count() { return s_live.size(); }

void jsb_socketio_module_init(JSContext* cx, JS::HandleObject global) {
  static JsbPrototypeGlobal proto;
  s_proto = &proto;
  constexpr unsigned kShared = JSPROP_ENUMERATE | JSPROP_PERMANENT;
  static const JSPropertySpec properties[] = {
      JS_PSGS("tag", jsb_guarded<_js_get_SIOClient_tag>, jsb_guarded<_js_set_SIOClient_tag>, kShared),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {
      JSB_FN("send", js_cocos2dx_SocketIO_send, 1, kShared),
      JSB_FN("emit", js_cocos2dx_SocketIO_emit, 2, kShared),
      JSB_FN("disconnect", js_cocos2dx_SocketIO_disconnect, 0, kShared),
      JSB_FN("on", js_cocos2dx_SocketIO_on, 2, kShared),
      JS_FS_END,
  };
  static const JSFunctionSpec statics[] = {
      JSB_FN("connect", js_cocos2dx_SocketIO_connect, 1, kShared),
      JSB_FN("close", js_socketio_close_static, 0, kShared),
      JS_FS_END,
  };
  JsbClassDef def;
  def.name = "SocketIO";
  def.namespacePath = "";
  def.constructor = jsb_guarded<js_socketio_construct_refused>;
  def.properties = properties;
  def.methods = methods;
  def.staticMethods = statics;
  def.markPrototype = false;
  def.isRef = false;
  if (!jsb_register_class(cx, global, def, nullptr, nullptr, &proto)) {
    JS_ClearPendingException(cx);
    cocos2d::log("jsb: the class SocketIO cannot be registered");
    return;
  }
  jsb_evaluate_expression(cx, global, "(function () { return SocketIO; })()");
}

void jsb_socketio_module_tear_down(JSContext*) {
  // No event of these clients reaches a script any more; the servers see them go.
  auto live = std::move(s_live);
  s_live.clear();
  for (auto& pair : live) {
    unlink(pair.first);
    pair.first->detach();
    delete pair.second;
  }
  sweepEnded();
}
