// The builder module's hand-written natives: cc._Reader's constructor forms,
// its factory (which registers the script layer loader under ""), the two
// loaders, and the animation manager's completion callback.
#include "jsb_builder_proxy.h"

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_callback_wrapper.h"
#include "jsb_cocos2dx_builder_auto.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"
#include "jsb_native_guard.h"

using cocosbuilder::CCBAnimationManager;
using cocosbuilder::CCBReader;

namespace {

// The owner given to the load running now: the proxies the load makes
// share one holder of it, made when the first one asks.
struct LoadOwnerScope {
  JS::HandleValue owner;
  std::shared_ptr<JSBKeptValues> holder;
  LoadOwnerScope* saved;
  explicit LoadOwnerScope(JS::HandleValue value);
  ~LoadOwnerScope();
};

LoadOwnerScope* loadOwner = nullptr;

LoadOwnerScope::LoadOwnerScope(JS::HandleValue value) : owner(value), saved(loadOwner) { loadOwner = this; }
LoadOwnerScope::~LoadOwnerScope() { loadOwner = saved; }

// Part `i` of the reader's library form: null, or an object whose native
// has the interface I (any other native is refused like a missing one).
template <class I>
int readPart(JSContext* cx, JS::HandleValue v, I*& out, JsbCallHolds& holds) {
  out = nullptr;
  if (v.isNull()) return 0;
  if (!v.isObject()) return JSB_GEN_BAD;
  cocos2d::Ref* native = nullptr;
  if (jsb_gen_object(cx, v, native, holds)) return JSB_GEN_STOP;
  out = dynamic_cast<I*>(native);
  return out ? 0 : JSB_GEN_STOP;
}

}  // namespace

std::shared_ptr<JSBKeptValues> jsb_builder_load_owner() {
  if (!loadOwner) return nullptr;
  if (!loadOwner->holder) loadOwner->holder = jsb_builder_new_owner_holder(loadOwner->owner);
  return loadOwner->holder;
}

// new cc._Reader(): a reader on the shared library. new cc._Reader(reader):
// a copy of that reader; any other single argument is the library (null:
// the shared one). Two to four arguments: library, member-variable
// assigner, selector resolver, node-loader listener (missing ones null).
bool js_cocos2dx_builder_CCBReader_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_builder_CCBReader_constructor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) return jsb_gen_finish_construct<CCBReader>(cx, args, new (std::nothrow) CCBReader(), "cocosbuilder::CCBReader");
  if (argc > 4) return jsb_gen_no_match(cx, native);
  JsbCallHolds holds;
  if (argc == 1 && args[0].isObject()) {
    if (CCBReader* other = jsb_gen_native_as<CCBReader>(&args[0].toObject())) {
      holds.hold(other);
      return jsb_gen_finish_construct<CCBReader>(cx, args, new (std::nothrow) CCBReader(other),
                                                 "cocosbuilder::CCBReader");
    }
  }
  cocosbuilder::NodeLoaderLibrary* library = nullptr;
  cocosbuilder::CCBMemberVariableAssigner* assigner = nullptr;
  cocosbuilder::CCBSelectorResolver* resolver = nullptr;
  cocosbuilder::NodeLoaderListener* listener = nullptr;
  int st = readPart(cx, args[0], library, holds);
  if (!st && argc > 1) st = readPart(cx, args[1], assigner, holds);
  if (!st && argc > 2) st = readPart(cx, args[2], resolver, holds);
  if (!st && argc > 3) st = readPart(cx, args[3], listener, holds);
  if (st == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (st) return jsb_gen_no_match(cx, native);
  return jsb_gen_finish_construct<CCBReader>(cx, args,
                                             new (std::nothrow) CCBReader(library, assigner, resolver, listener),
                                             "cocosbuilder::CCBReader");
}

// cc._Reader.create(): a reader on the shared library, after registering a
// new script layer loader there under "" (arguments are ignored).
bool js_cocos2dx_CCBReader_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  cocosbuilder::NodeLoaderLibrary* library = cocosbuilder::NodeLoaderLibrary::getInstance();
  if (library) {
    if (JSLayerLoader* loader = jsb_new_layer_loader()) library->registerNodeLoader("", loader);
  }
  auto* reader = new (std::nothrow) CCBReader(library, nullptr, nullptr, nullptr);
  if (!reader) {
    args.rval().setNull();
    return true;
  }
  reader->autorelease();
  jsb_gen_ret_wrap<CCBReader>(cx, args.rval(), reader);
  return true;
}

namespace {

// The shared body of load and loadScene: (file [, owner [, parentSize]]).
// A scene load needs an owner with a native; a plain load takes the
// owner's native when it has one.
bool readGraph(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool scene) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  CCBReader* reader = jsb_gen_this<CCBReader>(args, holds);
  if (!reader) return jsb_gen_invalid_plain(cx);
  if (argc < 1 || argc > 3) return false;
  std::string file;
  int st = jsb_gen_read(cx, args[0], file);
  cocos2d::Ref* owner = nullptr;
  if (argc >= 2) {
    if (args[1].isObject()) owner = jsb_gen_native_as<cocos2d::Ref>(&args[1].toObject());
    if (scene && !owner) return jsb_gen_invalid_plain(cx);
    if (owner) holds.hold(owner);
  }
  cocos2d::Size size;
  if (argc == 3 && jsb_gen_read(cx, args[2], size)) st |= JSB_GEN_BAD;
  if (st) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(native));
  JS::RootedValue ownerValue(cx, argc >= 2 ? args[1] : JS::UndefinedValue());
  LoadOwnerScope scope(ownerValue);
  cocos2d::Node* root = nullptr;
  if (scene) {
    cocos2d::Scene* result = argc == 3 ? reader->createSceneWithNodeGraphFromFile(file.c_str(), owner, size)
                                       : reader->createSceneWithNodeGraphFromFile(file.c_str(), owner);
    if (result && !result->getChildren().empty()) root = result->getChildren().at(0);
    jsb_gen_ret_wrap<cocos2d::Scene>(cx, args.rval(), result);
  } else {
    root = argc == 3 ? reader->readNodeGraphFromFile(file.c_str(), owner, size)
                     : reader->readNodeGraphFromFile(file.c_str(), owner);
    jsb_gen_ret_wrap<cocos2d::Node>(cx, args.rval(), root);
  }
  // The proxies' owner lives with the graph: with the root's script object
  // (itself linked to the scene's), strongly while the engine holds it.
  if (root && scope.holder) {
    JS::RootedValue rootValue(cx);
    if (JSObject* obj = jsb_wrap_native<cocos2d::Node>(cx, root)) rootValue.setObject(*obj);
    jsb_builder_keep_owner_with(scope.holder, rootValue);
  }
  return true;
}

}  // namespace

bool js_cocos2dx_CCBReader_createSceneWithNodeGraphFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  return readGraph(cx, argc, vp, "js_cocos2dx_CCBReader_createSceneWithNodeGraphFromFile", true);
}

bool js_cocos2dx_CCBReader_readNodeGraphFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  return readGraph(cx, argc, vp, "js_cocos2dx_CCBReader_readNodeGraphFromFile", false);
}

// ---------------------------------------------------------------------------
// The completion callback: the target (this-object) and function live while
// the manager holds the wrapper.

JSCCBAnimationWrapper::JSCCBAnimationWrapper(JS::HandleValue owner) : JSCallbackWrapper(owner) {}

void JSCCBAnimationWrapper::onSequenceCompleted() {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  if (!cx) return;
  JS::RootedObject global(cx, ScriptingCore::shared()->getGlobalObject());
  if (!global) return;
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx, callbackFunction());
  JS::RootedValue self(cx, callbackThis());
  if (fn.isNullOrUndefined() || self.isNullOrUndefined()) return;
  JS::RootedValue rval(cx);
  if (!jsb_call_script(cx, self, fn, JS::HandleValueArray::empty(), &rval)) JS_ClearPendingException(cx);
}

bool js_cocos2dx_BuilderAnimationManager_setCompletedAnimationCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) return false;
  JsbCallHolds holds;
  CCBAnimationManager* manager = jsb_gen_this<CCBAnimationManager>(args, holds);
  if (!manager) return jsb_gen_invalid_plain(cx);
  auto* wrapper = new (std::nothrow) JSCCBAnimationWrapper(args.thisv());
  if (!wrapper) return jsb_gen_out_of_memory(cx);
  wrapper->autorelease();
  wrapper->storeCallbackThis(args[0]);
  if (argc > 1) wrapper->storeCallbackFunction(args[1]);
  // The manager holds the wrapper (its target) as long as it keeps the callback.
  manager->setAnimationCompletedCallback(wrapper, [wrapper]() { wrapper->onSequenceCompleted(); });
  return true;
}

// ---------------------------------------------------------------------------

void jsb_builder_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "cc", &ns);
  if (!ns) return;
  const unsigned attrs = JSPROP_READONLY | JSPROP_PERMANENT;
  JS::RootedValue readerValue(cx);
  if (!JS_GetProperty(cx, ns, "_Reader", &readerValue) || !readerValue.isObject()) return;
  JS::RootedObject readerCtor(cx, &readerValue.toObject());
  JS_DefineFunction(cx, readerCtor, "create", jsb_guarded<js_cocos2dx_CCBReader_create>, 2, attrs);
  JS_DefineFunction(cx, readerCtor, "loadScene", jsb_guarded<js_cocos2dx_CCBReader_createSceneWithNodeGraphFromFile>, 2, attrs);
  JS::RootedObject readerProto(cx, jsb_proto_cc__Reader);
  if (readerProto) JS_DefineFunction(cx, readerProto, "load", jsb_guarded<js_cocos2dx_CCBReader_readNodeGraphFromFile>, 2, attrs);
  JS::RootedObject managerProto(cx, jsb_proto_cc_BuilderAnimationManager);
  if (managerProto) {
    JS_DefineFunction(cx, managerProto, "setCompletedAnimationCallback",
                      jsb_guarded<js_cocos2dx_BuilderAnimationManager_setCompletedAnimationCallback>, 2, attrs);
  }
}
