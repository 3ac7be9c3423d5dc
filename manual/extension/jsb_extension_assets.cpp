// Asset-manager listeners (cc.EventListenerAssetsManager.create / init) and
// remote images (jsb.loadRemoteImg).
//
// A listener's script function and this-object are kept by a function
// wrapper that lives with the listener's engine callback (registered with
// jsb._root and withdrawn, whatever they are, when the listener goes).
//
// A remote image request is one JSDownloaderDelegator: it holds the script
// callback and owner (registered with jsb._root until the outcome has been
// delivered) and its downloader; the request holds the delegator until it is
// done. Everything runs on the main thread: the client calls back there, and
// a texture found in the cache is delivered on the next frame, so the script
// callback never runs before loadRemoteImg has returned. Requests not done
// when the runtime goes (the program ends or the VM restarts) are cancelled
// and let go by the module's teardown.
#include <js/CallAndConstruct.h>

#include <map>
#include <memory>
#include <string>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/ccRefHold.h"
#include "base/CCScheduler.h"
#include "extensions/cocos-ext.h"
#include "jsb_callback_wrapper.h"
#include "jsb_cocos2dx_extension_auto.h"
#include "jsb_extension_manual.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_host_state.h"
#include "jsb_proxy.h"
#include "network/CCDownloader.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"

using cocos2d::extension::AssetsManagerEx;
using cocos2d::extension::EventAssetsManagerEx;
using cocos2d::extension::EventListenerAssetsManagerEx;

namespace {

// Hands one event to the script function (inside the call only: a script
// object made for the event loses its native afterwards).
void forwardEvent(JSFunctionWrapper& wrapper, EventAssetsManagerEx* event) {
  JSContext* cx = wrapper.context();
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || !core || core->getGlobalContext() != cx || !jsb_host_global()) return;
  JS::RootedObject global(cx, jsb_host_global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue arg(cx, JS::NullValue());
  bool made = false;
  if (event) {
    JSObject* existing = jsb_find_jsobject_of_native(event);
    JSObject* obj = existing ? existing
                             : jsb_find_or_new_unowned_wrapper(cx, event, jsb_find_type_record<EventAssetsManagerEx>(event),
                                                               "cocos2d::extension::EventAssetsManagerEx");
    made = obj && !existing;
    if (obj) arg.setObject(*obj);
  }
  cocos2d::RefHold hold(event);
  JS::RootedValue ignored(cx);
  if (!wrapper.callWithThis(JS::HandleValueArray(arg), &ignored) && JS_IsExceptionPending(cx))
    ScriptingCore::reportPendingException(cx);
  // An event a script made and dispatched keeps its own object.
  if (made) jsb_drop_proxy_of_native(cx, event);
}

// The function is kept with the listener's script object (`self` for init;
// the new listener's, given once it exists, for create).
EventListenerAssetsManagerEx::Callback makeForwarder(JSContext* cx, JS::HandleObject self, JS::HandleValue fn,
                                                     std::shared_ptr<JSFunctionWrapper>* made) {
  if (JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return {};
  JS::RootedValue owner(cx, made ? JS::NullValue() : JS::ObjectValue(*self));
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, self, fn, owner);
  if (made) *made = wrapper;
  return [wrapper](EventAssetsManagerEx* event) { forwardEvent(*wrapper, event); };
}

// The manager argument and the callback of create / init; false once
// reported.
bool readListenerArgs(JSContext* cx, const JS::CallArgs& args, JS::HandleObject self, const char* native,
                      JsbCallHolds& holds, AssetsManagerEx*& manager, EventListenerAssetsManagerEx::Callback& callback,
                      std::shared_ptr<JSFunctionWrapper>* made = nullptr) {
  int st = jsb_gen_object(cx, args[0], manager, holds);
  if (st == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  callback = makeForwarder(cx, self, args[1], made);
  if (st) {
    callback = nullptr;
    return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  }
  return true;
}

}  // namespace

bool js_cocos2dx_extension_EventListenerAssetsManagerEx_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_extension_EventListenerAssetsManagerEx_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_gen_no_match(cx, native);
  JsbCallHolds holds;
  JS::RootedObject self(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
  AssetsManagerEx* manager = nullptr;
  EventListenerAssetsManagerEx::Callback callback;
  std::shared_ptr<JSFunctionWrapper> made;
  if (!readListenerArgs(cx, args, self, native, holds, manager, callback, &made)) return false;
  auto* listener = EventListenerAssetsManagerEx::create(manager, callback);
  args.rval().set(jsb_wrap_native_value<EventListenerAssetsManagerEx>(cx, listener));
  if (made && args.rval().isObject()) made->adoptOwner(args.rval());
  return true;
}

bool js_cocos2dx_extension_EventListenerAssetsManagerEx_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_extension_EventListenerAssetsManagerEx_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* listener = jsb_gen_this<EventListenerAssetsManagerEx>(args, holds);
  if (!listener) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 2, 2, native)) return false;
  JS::RootedObject self(cx, &args.thisv().toObject());
  AssetsManagerEx* manager = nullptr;
  EventListenerAssetsManagerEx::Callback callback;
  if (!readListenerArgs(cx, args, self, native, holds, manager, callback)) return false;
  args.rval().setBoolean(listener->init(manager, callback));
  return true;
}

// --- remote images ------------------------------------------------------------

namespace {

class JSDownloaderDelegator;

// The requests not done yet, by serial: each holds the request's reference
// to its delegator.
std::map<unsigned long, JSDownloaderDelegator*> g_pendingImages;
unsigned long g_nextImageSerial = 1;

class JSDownloaderDelegator : public cocos2d::Ref {
 public:
  JSDownloaderDelegator(JS::HandleValue owner, const std::string& url, JS::HandleValue callback)
      : _url(url), _values(new JSCallbackWrapper()), _serial(g_nextImageSerial++) {
    _values->storeCallbackThis(owner);
    _values->storeCallbackFunction(callback);
    g_pendingImages[_serial] = this;
  }
  ~JSDownloaderDelegator() override {
    _downloader.reset();   // no callback can reach this object any more
    CC_SAFE_RELEASE(_cached);
    _values->release();    // withdraws the owner and the callback
  }

  // The reference made with the delegator belongs to the request: it is
  // dropped once the outcome has been delivered, or when the request is
  // cancelled.
  void start() {
    auto* director = cocos2d::Director::getInstance();
    cocos2d::TextureCache* cache = director->getTextureCache();
    _cached = cache ? cache->getTextureForKey(_url) : nullptr;
    if (_cached) {
      _cached->retain();
      // Found again by its serial: a queue the director empties drops only the serial.
      unsigned long serial = _serial;
      director->getScheduler()->performFunctionInCocosThread([serial] {
        auto it = g_pendingImages.find(serial);
        if (it != g_pendingImages.end()) it->second->deliver(it->second->_cached);
      });
      return;
    }
    _downloader = std::make_unique<cocos2d::network::Downloader>(1);
    _downloader->setMaxRedirects(5);
    _downloader->onDataTaskSuccess = [this](const cocos2d::network::DownloadTask&, std::vector<unsigned char>& data) {
      deliver(decode(data));
    };
    _downloader->onTaskError = [this](const cocos2d::network::DownloadTask&, int, int, const std::string&) {
      deliver(nullptr);
    };
    _downloader->createDownloadDataTask(_url);
  }

  // Every request not done yet: cancelled without a callback and let go.
  static void cancelAll() {
    while (!g_pendingImages.empty()) {  // letting one go may run script that starts another
      auto pending = std::move(g_pendingImages);
      g_pendingImages.clear();
      for (auto& entry : pending) entry.second->release();
    }
  }
  static size_t pendingCount() { return g_pendingImages.size(); }

 private:
  cocos2d::Texture2D* decode(const std::vector<unsigned char>& data) {
    auto* cache = cocos2d::Director::getInstance()->getTextureCache();
    if (!cache || data.empty()) return nullptr;
    auto* image = new (std::nothrow) cocos2d::Image();
    if (!image) return nullptr;
    cocos2d::Texture2D* texture = nullptr;
    if (image->initWithImageData(data.data(), static_cast<ssize_t>(data.size()))) texture = cache->addImage(image, _url);
    image->release();
    return texture;
  }

  void deliver(cocos2d::Texture2D* texture) {
    if (!g_pendingImages.erase(_serial)) return;  // cancelled
    cocos2d::RefHold hold(texture);
    call(texture);
    release();  // the request's reference: this may be the last
  }

  void call(cocos2d::Texture2D* texture) {
    JSContext* cx = jsb_host_context();
    ScriptingCore* core = ScriptingCore::shared();
    if (!cx || !core || core->getGlobalContext() != cx || !jsb_host_global()) return;
    JS::RootedObject global(cx, jsb_host_global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue fn(cx, _values->callbackFunction());
    if (!fn.isObject()) return;  // none given, or the runtime that made it is gone
    JS::RootedValueArray<2> argv(cx);
    argv[0].setBoolean(texture != nullptr);
    if (texture) argv[1].set(jsb_wrap_native_value<cocos2d::Texture2D>(cx, texture));
    JS::RootedValue ignored(cx);
    if (!JS_CallFunctionValue(cx, global, fn, JS::HandleValueArray::subarray(argv, 0, texture ? 2 : 1), &ignored))
      JS_ClearPendingException(cx);
  }

  std::string _url;
  JSCallbackWrapper* _values;
  unsigned long _serial;
  cocos2d::Texture2D* _cached = nullptr;  // held: the cached texture to deliver
  std::unique_ptr<cocos2d::network::Downloader> _downloader;
};

}  // namespace

bool js_load_remote_image(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_load_remote_image";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 2) return jsb_gen_no_match(cx, native);
  std::string url;
  if (!jsb_read_std_string(cx, args[0], &url)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  // Only an object is a callback; null, undefined and other values give none.
  JS::RootedValue callback(cx, args[1].isObject() ? args[1] : JS::NullValue());
  JS::RootedValue owner(cx, args.thisv().isObject() ? args.thisv() : JS::NullValue());
  auto* delegator = new (std::nothrow) JSDownloaderDelegator(owner, url, callback);
  if (!delegator) return jsb_gen_out_of_memory(cx);
  delegator->start();
  args.rval().setUndefined();
  return true;
}

void jsb_extension_manual_module_tear_down(JSContext*) { JSDownloaderDelegator::cancelAll(); }

size_t jsb_remote_image_pending_count() { return JSDownloaderDelegator::pendingCount(); }
