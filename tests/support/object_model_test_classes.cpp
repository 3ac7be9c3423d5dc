// Script classes over the stand-in test objects (namespace `omtest`), and
// `omtest.api`, which exposes the object model's native operations to script
// tests. Natives are named by the ids of the test objects (never by
// pointers).
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "ScriptingCore.h"
#include "base/CCAutoreleasePool.h"
#include "cocos2d_specifics.h"
#include "jsb_callback_wrapper.h"
#include "jsb_class.h"
#include "jsb_cstruct.h"
#include "jsb_function_wrapper.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "jsb_type_registry.h"
#include "test_objects.h"
#include "test_classes.h"

using cocos2d::test::TestCStruct;
using cocos2d::test::TestPlain;
using cocos2d::test::TestRef;
using cocos2d::test::TestRefChild;
using cocos2d::test::TestRefUnregistered;

// Filled in by register_object_model_test_classes, which reads the Ref prototype again as the
// parent of RefChild. They stand outside the unnamed namespace, so other source files can refer to
// them.
JsbPrototypeGlobal jsb_proto_omtest_Ref;
JsbPrototypeGlobal jsb_proto_omtest_RefChild;
JsbPrototypeGlobal jsb_proto_omtest_Plain;

namespace {

// Lets a native write "return fail(...)": false with an exception pending is how a JSNative
// throws. The message goes through "%s", so a percent sign in it is not taken as a format.
bool fail(JSContext* cx, const char* message) {
  JS_ReportErrorUTF8(cx, "%s", message);
  return false;
}

// Gives nullptr when `this` is not an object, so callers have one null check for both a wrong
// `this` and an object without a native.
TestRef* thisNative(JSContext* cx, const JS::CallArgs& args) {
  if (!args.thisv().isObject()) return nullptr;
  return jsb_native_of<TestRef>(&args.thisv().toObject());
}

// A missing or non-numeric argument gives nullptr, since args.get returns undefined past the end.
// Fractions are cut off, so 3.9 looks up id 3.
TestRef* refArg(const JS::CallArgs& args, unsigned i) {
  return args.get(i).isNumber() ? TestRef::byId(static_cast<int>(args.get(i).toNumber())) : nullptr;
}

// The result is a raw pointer that the garbage collector does not update. Code that may allocate
// afterwards has to root it first, as link and relink do.
JSObject* objArg(const JS::CallArgs& args, unsigned i) {
  return args.get(i).isObject() ? &args.get(i).toObject() : nullptr;
}

void setObjectOrNull(JS::MutableHandleValue rval, JSObject* obj) {
  if (obj) rval.setObject(*obj);
  else rval.setNull();
}

// --- omtest.Ref ----------------------------------------------------------------

bool Ref_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The native starts with one reference, which the owning wrapper takes over. When no wrapper
  // could be made, that reference is given back below, or the native would leak.
  auto* native = new TestRef();
  JS::RootedObject obj(cx, jsb_new_owning_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  if (!obj) {
    native->release();
    return false;
  }
  bool hasCtor = false;
  // JS_HasProperty also searches the prototype chain, so a _ctor on the prototype is enough. It
  // runs once the wrapper exists and gets the constructor's own arguments.
  if (JS_HasProperty(cx, obj, "_ctor", &hasCtor) && hasCtor) {
    JS::RootedValue objValue(cx, JS::ObjectValue(*obj));
    ScriptingCore::shared()->callOwnerMethod(objValue, "_ctor", args);
  }
  args.rval().setObject(*obj);
  return true;
}

// Pairs native and wrapper as Ref_constructor does, including the release on failure, but looks
// for no _ctor.
bool RefChild_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* native = new TestRefChild();
  JS::RootedObject obj(cx, jsb_new_owning_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  if (!obj) {
    native->release();
    return false;
  }
  args.rval().setObject(*obj);
  return true;
}

// The ctor native of cc.Class.extend subclasses: links `this` (a plain
// object) to a new native.
bool Ref_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!args.thisv().isObject()) return fail(cx, "Ref_ctor : Invalid Native Object");
  JS::RootedObject self(cx, &args.thisv().toObject());
  auto* native = new TestRef();
  // Here the script object already exists, so no wrapper is created: the record is made first and
  // the finalize hook after it. The reference from `new` is neither added to nor released here.
  jsb_link_proxy(native, self);
  jsb_hook_without_retain(cx, self, native);
  args.rval().setUndefined();
  return true;
}

bool Ref_getId(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  // A `this` without a native turns into a script exception instead of a null dereference. The
  // methods below that work on the native follow the same pattern.
  if (!native) return fail(cx, "Ref_getId : Invalid Native Object");
  args.rval().setInt32(native->getId());
  return true;
}

bool Ref_refCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_refCount : Invalid Native Object");
  args.rval().setInt32(static_cast<int32_t>(native->getReferenceCount()));
  return true;
}

bool Ref_addChild(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_addChild : Invalid Native Object");
  // The argument is checked for being an object before its native is looked up. A bad argument
  // gives a message without the method's name, which tells it apart from a bad `this`.
  TestRef* child = objArg(args, 0) ? jsb_native_of<TestRef>(objArg(args, 0)) : nullptr;
  if (!child) return fail(cx, "Invalid Native Object");
  native->addChild(child);
  args.rval().setUndefined();
  return true;
}

bool Ref_removeAllChildren(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_removeAllChildren : Invalid Native Object");
  native->removeAllChildren();
  args.rval().setUndefined();
  return true;
}

bool Ref_getChildren(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_getChildren : Invalid Native Object");
  args.rval().set(jsb_vector_to_js_array<TestRef>(cx, native->getChildren()));
  return true;
}

// appendChildren(value) -> bool: jsb_js_array_to_vector into the children.
bool Ref_appendChildren(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_appendChildren : Invalid Native Object");
  // The converter writes straight into the native's own child vector and does not pass through
  // addChild. Its success goes back to script as the return value.
  args.rval().setBoolean(jsb_js_array_to_vector<TestRef>(cx, args.get(0), &native->children()));
  return true;
}

// The children by their tags, as a string map.
bool Ref_getChildMap(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_getChildMap : Invalid Native Object");
  std::map<std::string, TestRef*> map;
  // Children that share a tag overwrite each other, so the last one stays: tags a, b, a give two
  // entries, with the third child under "a".
  for (TestRef* child : native->getChildren()) map[child->tag] = child;
  args.rval().set(jsb_string_map_to_js_object<TestRef>(cx, map));
  return true;
}

bool Ref_setTag(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  // Both a missing native and an argument that is not a string end in this same message; numbers
  // are not converted.
  if (!native || !args.get(0).isString()) return fail(cx, "Ref_setTag : Invalid Native Object");
  JS::RootedString str(cx, args[0].toString());
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
  native->tag = chars ? chars.get() : "";
  args.rval().setUndefined();
  return true;
}

bool Ref_firstChild(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_firstChild : Invalid Native Object");
  // front() on an empty vector is undefined behaviour, so the empty case is turned into a null
  // pointer first.
  TestRef* child = native->getChildren().empty() ? nullptr : native->getChildren().front();
  setObjectOrNull(args.rval(), jsb_wrap_native<TestRef>(cx, child));
  return true;
}

void installCallback(JSContext* cx, TestRef* native, std::shared_ptr<JSFunctionWrapper> wrapper) {
  // The lambda holds a share of the wrapper, which therefore lives as long as some copy of the
  // callback does. The context is not captured but asked from the wrapper at each firing; the
  // outer cx may no longer be valid by then.
  native->setCallback([wrapper]() {
    JSContext* cx = wrapper->context();
    // A wrapper without a context has nothing to run the function in, so firing does nothing.
    if (!cx) return;
    JS::RootedValue rval(cx);
    // The engine's callback returns nothing and so cannot hand a script exception to its caller.
    // It is reported at this point instead.
    if (!wrapper->callWithThis(0, nullptr, &rval) && JS_IsExceptionPending(cx))
      ScriptingCore::reportPendingException(cx);
  });
}

// setCallback(fn): a function wrapper with `this` as this-object and owner.
bool Ref_setCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_setCallback : Invalid Native Object");
  if (args.get(0).isObject() && JS::IsCallable(&args[0].toObject())) {
    // toObject() may be used without another check, because thisNative has already given nullptr
    // for a `this` that is not an object.
    JS::RootedObject self(cx, &args.thisv().toObject());
    installCallback(cx, native, std::make_shared<JSFunctionWrapper>(cx, self, args[0], args.thisv()));
  } else {
    // An argument that cannot be called, null included, removes the callback, and with it the
    // share of the wrapper that the old lambda held.
    native->setCallback(nullptr);
  }
  args.rval().setUndefined();
  return true;
}

// setDetachedCallback(fn): no this-object, jsb._root as owner.
bool Ref_setDetachedCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_setDetachedCallback : Invalid Native Object");
  // With three arguments the wrapper falls back to its default owner. Nothing here clears a
  // callback; setCallback with an argument that is not callable does that.
  installCallback(cx, native, std::make_shared<JSFunctionWrapper>(cx, nullptr, args.get(0)));
  args.rval().setUndefined();
  return true;
}

bool Ref_fire(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = thisNative(cx, args);
  if (!native) return fail(cx, "Ref_fire : Invalid Native Object");
  args.rval().setBoolean(native->fire());
  return true;
}

// Benchmark natives: one does nothing, one finds its native.
bool Ref_empty(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  return true;
}

bool Ref_lookup(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* self = args.thisv().isObject() ? &args.thisv().toObject() : nullptr;
  // Calls the record lookup directly and does not read the native from the record, so the time
  // beyond that of Ref_empty is mainly the cost of the lookup.
  ProxyRecord* record = jsb_find_proxy_by_jsobject(self);
  if (!record) return fail(cx, "Ref_lookup : Invalid Native Object");
  args.rval().setUndefined();
  return true;
}

bool Ref_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  TestRef* native = TestRef::create();
  // By cocos2d-x convention create() returns an autoreleased object, so the wrapper needs a
  // reference of its own. The constructor's wrapper takes over the one from `new` instead.
  setObjectOrNull(args.rval(), jsb_new_retaining_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

bool Ref_createChild(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The pointer is held as a TestRef, so the wrapping code has to find out from the object itself
  // that it is a TestRefChild.
  TestRef* native = TestRefChild::create();
  setObjectOrNull(args.rval(), jsb_wrap_native<TestRef>(cx, native));
  return true;
}

bool Ref_createUnregistered(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Same path as createChild, but for a class that the registration at the end of the file does
  // not list. This shows which script class such a native gets.
  TestRef* native = TestRefUnregistered::create();
  setObjectOrNull(args.rval(), jsb_wrap_native<TestRef>(cx, native));
  return true;
}

bool Ref_liveCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setInt32(TestRef::liveCount());
  return true;
}

// --- omtest.Plain -------------------------------------------------------------------

bool Plain_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Plain is registered with isRef false, so unlike the Ref functions this involves no reference
  // count.
  setObjectOrNull(args.rval(), jsb_wrap_native<TestPlain>(cx, TestPlain::getInstance()));
  return true;
}

bool Plain_value(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* native = args.thisv().isObject() ? jsb_native_of<TestPlain>(&args.thisv().toObject()) : nullptr;
  if (!native) return fail(cx, "Plain_value : Invalid Native Object");
  args.rval().setInt32(native->value);
  return true;
}

// --- omtest.CStruct (a C-structure class as the physics bindings make them) ------

void CStruct_finalize(JS::GCContext*, JSObject* obj) {
  // The order matters. The handle leaves the table before its memory is freed, so the table does
  // not keep a freed address, and the record is detached last because handle and flags are read
  // from it until then.
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  if (!proxy) return;
  jsb_unregister_handle_object(proxy->handle);
  // A reference object shares a structure that belongs to somebody else, so only the owned kind
  // frees it.
  if (proxy->flags == JSB_CSTRUCT_OWNED) cocos2d::test::testCStructFree(static_cast<TestCStruct*>(proxy->handle));
  jsb_detach_cstruct_proxy(obj);
}

// The entries go by position, and the finalizer is the seventh.
const JSClassOps kCStructOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, CStruct_finalize, nullptr, nullptr, nullptr};
// Foreground finalizing keeps CStruct_finalize on the main thread, where the natives below use the
// same handle table and records.
const JSClass kCStructClass = {"CStruct", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                               &kCStructOps};
JsbPrototypeGlobal jsb_proto_omtest_CStruct;

bool CStruct_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  int value = args.get(0).isNumber() ? static_cast<int>(args[0].toNumber()) : 0;
  JS::RootedObject proto(cx, jsb_proto_omtest_CStruct);
  JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, &kCStructClass, proto));
  // The structure is allocated after this check, so a failed object creation leaves no structure
  // behind.
  if (!obj) return false;
  TestCStruct* handle = cocos2d::test::testCStructNew(value);
  // Both registrations are needed: the table leads from handle to object, which objectFor uses,
  // and the record leads from object to handle, which value() and the finalizer use. The owned
  // flag makes this object the one that frees the structure.
  jsb_register_handle_object(cx, obj, handle);
  jsb_attach_cstruct_proxy(cx, obj, handle, JSB_CSTRUCT_OWNED);
  args.rval().setObject(*obj);
  return true;
}

bool CStruct_value(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  CStructProxy* proxy = args.thisv().isObject() ? jsb_cstruct_proxy_of(&args.thisv().toObject()) : nullptr;
  if (!proxy) return fail(cx, "CStruct_value : Invalid Native Object");
  args.rval().setInt32(static_cast<TestCStruct*>(proxy->handle)->value);
  return true;
}

// CStruct.objectFor(obj): the object for obj's structure as a handed-out
// structure gets it: the registered object, else a new reference object.
bool CStruct_objectFor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  CStructProxy* proxy = objArg(args, 0) ? jsb_cstruct_proxy_of(objArg(args, 0)) : nullptr;
  if (!proxy) return fail(cx, "CStruct_objectFor : Invalid Native Object");
  // The handle is copied out first, so the record is not needed any more once new objects are
  // allocated below.
  void* handle = proxy->handle;
  // An object made by the constructor is registered under its handle, so objectFor gives that same
  // object back and identity is kept.
  if (JSObject* existing = jsb_object_for_handle(handle)) {
    args.rval().setObject(*existing);
    return true;
  }
  JS::RootedObject proto(cx, jsb_proto_omtest_CStruct);
  JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, &kCStructClass, proto));
  if (!obj) return false;
  jsb_register_handle_object(cx, obj, handle);
  // Marked as a reference, so when this object is collected its table entry and record go but the
  // structure stays.
  jsb_attach_cstruct_proxy(cx, obj, handle, JSB_CSTRUCT_REFERENCE);
  args.rval().setObject(*obj);
  return true;
}

bool CStruct_counts(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result) return false;
  // The three numbers are counted separately, so a test can see after a collection whether a
  // structure, a table entry or a record stayed behind.
  JS_DefineProperty(cx, result, "structs", cocos2d::test::testCStructLiveCount(), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "entries", static_cast<double>(jsb_handle_table_count()), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "records", static_cast<double>(jsb_cstruct_proxy_count()), JSPROP_ENUMERATE);
  args.rval().setObject(*result);
  return true;
}

// --- omtest.api ------------------------------------------------------------------------

#define API_NATIVE(name) bool api_##name(JSContext* cx, unsigned argc, JS::Value* vp)
// Declares `args` for the body, while argc stays in reach for the natives that loop over their
// arguments or tell a missing one from undefined.
#define API_ARGS JS::CallArgs args = JS::CallArgsFromVp(argc, vp)

// newNative(kind = 0) -> id of a new object (count 1, not autoreleased);
// kind 1 makes a TestRefChild, 2 a TestRefUnregistered.
API_NATIVE(newNative) {
  API_ARGS;
  int kind = args.get(0).isNumber() ? static_cast<int>(args[0].toNumber()) : 0;
  // Kinds other than 1 and 2 make a plain TestRef, as a missing argument does. The first reference
  // belongs to the test, which has to give it up later, for example with release or by handing the
  // native to newOwning.
  TestRef* native = kind == 1 ? new TestRefChild() : kind == 2 ? new TestRefUnregistered() : new TestRef();
  args.rval().setInt32(native->getId());
  return true;
}

API_NATIVE(retain) {
  API_ARGS;
  // An id that finds no object is ignored here and in release, so a test may use it for a native
  // that could be gone.
  if (TestRef* native = refArg(args, 0)) native->retain();
  args.rval().setUndefined();
  return true;
}

API_NATIVE(release) {
  API_ARGS;
  if (TestRef* native = refArg(args, 0)) native->release();
  args.rval().setUndefined();
  return true;
}

// refCount(id) -> the count, or -1 when the object is gone.
API_NATIVE(refCount) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  args.rval().setInt32(native ? static_cast<int32_t>(native->getReferenceCount()) : -1);
  return true;
}

API_NATIVE(inPool) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  args.rval().setBoolean(native && cocos2d::PoolManager::getInstance()->isObjectInPools(native));
  return true;
}

API_NATIVE(drain) {
  API_ARGS;
  // Empties the current pool, whereas inPool looks through every pool on the stack.
  cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
  args.rval().setUndefined();
  return true;
}

API_NATIVE(link) {
  API_ARGS;
  // Mind the argument order: link takes the id first and the object second, while retainAndHook,
  // hookWithoutRetain and relink start with the object.
  JS::RootedObject obj(cx, objArg(args, 1));
  args.rval().setBoolean(jsb_link_proxy(refArg(args, 0), obj) != nullptr);
  return true;
}

API_NATIVE(unlink) {
  API_ARGS;
  // Script names the record by its object, because records themselves are not exposed. What the
  // lookup gives is passed on as it is, also when no record was found.
  jsb_unlink_proxy(jsb_find_proxy_by_jsobject(objArg(args, 0)));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unlinkFirst) {
  API_ARGS;
  // The two records are looked up separately, so a test can pass two unrelated objects as well as
  // a matching pair.
  jsb_unlink_first_proxy(jsb_find_proxy_by_jsobject(objArg(args, 0)), jsb_find_proxy_by_jsobject(objArg(args, 1)));
  args.rval().setUndefined();
  return true;
}

// nativeOf(obj) -> id or null
API_NATIVE(nativeOf) {
  API_ARGS;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(objArg(args, 0));
  // The cast is unchecked, so the object must belong to a TestRef or a class derived from it. A
  // Plain wrapper must not be passed here.
  if (record) args.rval().setInt32(static_cast<TestRef*>(record->ptr)->getId());
  else args.rval().setNull();
  return true;
}

// objectOf(id) -> the native's script object (by native) or null
API_NATIVE(objectOf) {
  API_ARGS;
  // The reverse of nativeOf: this search begins at the native, so a test can check that both
  // directions agree.
  setObjectOrNull(args.rval(), jsb_find_jsobject_of_native(refArg(args, 0)));
  return true;
}

// This and the next four natives share one shape: find the native by id, look up its type record,
// and return the wrapper or null. They differ in the core function called, which decides about
// reuse and references.
API_NATIVE(newUnowned) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  setObjectOrNull(args.rval(), jsb_new_unowned_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

API_NATIVE(findOrNewUnowned) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  setObjectOrNull(args.rval(), jsb_find_or_new_unowned_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

API_NATIVE(newRetaining) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  setObjectOrNull(args.rval(), jsb_new_retaining_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

API_NATIVE(findOrNewRetaining) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  setObjectOrNull(args.rval(),
                  jsb_find_or_new_retaining_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

API_NATIVE(newOwning) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  // Meant for a native that still has its reference from newNative. If null comes back, nothing is
  // released here, unlike in Ref_constructor, because the test still has the id and can do it.
  setObjectOrNull(args.rval(), jsb_new_owning_wrapper(cx, native, jsb_find_type_record<TestRef>(native)));
  return true;
}

API_NATIVE(wrap) {
  API_ARGS;
  // Uses the same template as firstChild and createChild, so script can test that path with a
  // native of its choice.
  setObjectOrNull(args.rval(), jsb_wrap_native<TestRef>(cx, refArg(args, 0)));
  return true;
}

API_NATIVE(retainAndHook) {
  API_ARGS;
  // objArg returns an unrooted pointer, so it is rooted before the call that gets the context and
  // may allocate.
  JS::RootedObject obj(cx, objArg(args, 0));
  jsb_retain_and_hook(cx, obj, refArg(args, 1));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(hookWithoutRetain) {
  API_ARGS;
  JS::RootedObject obj(cx, objArg(args, 0));
  jsb_hook_without_retain(cx, obj, refArg(args, 1));
  args.rval().setUndefined();
  return true;
}

// relink(obj, oldId, newId) -> bool (a record was made)
API_NATIVE(relink) {
  API_ARGS;
  JS::RootedObject obj(cx, objArg(args, 0));
  // The old record comes from the object and not from oldId, which is passed separately. A test
  // can therefore also try an id that does not fit the object's record.
  ProxyRecord* old = jsb_find_proxy_by_jsobject(obj);
  args.rval().setBoolean(jsb_relink_wrapper(cx, obj, old, refArg(args, 1), refArg(args, 2)) != nullptr);
  return true;
}

API_NATIVE(dropProxyOfNative) {
  API_ARGS;
  jsb_drop_proxy_of_native(cx, refArg(args, 0));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(rememberHookOwner) {
  API_ARGS;
  JS::RootedObject hook(cx, objArg(args, 0));
  JS::RootedObject owner(cx, objArg(args, 1));
  jsb_remember_hook_owner(cx, hook, owner);
  args.rval().setUndefined();
  return true;
}

API_NATIVE(takeHookOwner) {
  API_ARGS;
  setObjectOrNull(args.rval(), jsb_take_hook_owner(objArg(args, 0)));
  return true;
}

API_NATIVE(attachHook) {
  API_ARGS;
  JS::RootedObject obj(cx, objArg(args, 0));
  // Takes no native id, so a hook can be tested on an object that was not linked to a native.
  jsb_attach_finalize_hook(cx, obj);
  args.rval().setUndefined();
  return true;
}

API_NATIVE(className) {
  API_ARGS;
  JSObject* obj = objArg(args, 0);
  // This is the name in the engine's JSClass, not that of the script constructor, so it shows
  // which native class an object was created with. A value that is not an object gives an empty
  // string.
  JSString* name = JS_NewStringCopyZ(cx, obj ? JS::GetClass(obj)->name : "");
  if (!name) return false;
  args.rval().setString(name);
  return true;
}

API_NATIVE(counts) {
  API_ARGS;
  JS::RootedObject result(cx, JS_NewPlainObject(cx));
  if (!result) return false;
  // The counts are running totals for the process, so tests should compare values from before and
  // after a step. Going through double keeps counts exact up to 2^53, where an int32 would end
  // much earlier.
  JS_DefineProperty(cx, result, "proxies", static_cast<double>(jsb_proxy_count()), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "types", static_cast<double>(jsb_type_record_count()), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "kept", static_cast<double>(jsb_kept_values_count()), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "refs", TestRef::liveCount(), JSPROP_ENUMERATE);
  JS_DefineProperty(cx, result, "moves", static_cast<double>(jsb_proxy_move_count()), JSPROP_ENUMERATE);
  args.rval().setObject(*result);
  return true;
}

// --- the host's native-reference and root operations, by ids ---

API_NATIVE(addRefRoot) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  // An unknown id gives false without the host being asked, so false alone does not tell whether
  // the host refused.
  args.rval().setBoolean(native && ScriptingCore::shared()->addRefRoot(native));
  return true;
}

API_NATIVE(removeRefRoot) {
  API_ARGS;
  if (TestRef* native = refArg(args, 0)) ScriptingCore::shared()->removeRefRoot(native);
  args.rval().setUndefined();
  return true;
}

API_NATIVE(isRooted) {
  API_ARGS;
  TestRef* native = refArg(args, 0);
  args.rval().setBoolean(native && native->isRooted());
  return true;
}

API_NATIVE(dropRefWrapper) {
  API_ARGS;
  if (TestRef* native = refArg(args, 0)) ScriptingCore::shared()->dropRefWrapper(native);
  args.rval().setUndefined();
  return true;
}

API_NATIVE(linkNativeRef) {
  API_ARGS;
  // Ids that find nothing arrive at the host as null in this group of link and unlink natives,
  // while addRefRoot, removeRefRoot and dropRefWrapper stop them beforehand.
  ScriptingCore::shared()->linkNativeRef(refArg(args, 0), refArg(args, 1));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unlinkNativeRef) {
  API_ARGS;
  ScriptingCore::shared()->unlinkNativeRef(refArg(args, 0), refArg(args, 1));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(linkNativeRefToRoot) {
  API_ARGS;
  ScriptingCore::shared()->linkNativeRefToRoot(refArg(args, 0));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unlinkNativeRefFromRoot) {
  API_ARGS;
  ScriptingCore::shared()->unlinkNativeRefFromRoot(refArg(args, 0));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unlinkAllNativeRefsOf) {
  API_ARGS;
  ScriptingCore::shared()->unlinkAllNativeRefsOf(refArg(args, 0));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(forwardConfig) {
  API_ARGS;
  std::string text;
  // A second argument that is not a string leaves the text empty, and a first that is not a number
  // makes the type 0.
  if (args.get(1).isString()) {
    JS::RootedString str(cx, args[1].toString());
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
    if (chars) text = chars.get();
  }
  int type = args.get(0).isNumber() ? static_cast<int>(args[0].toNumber()) : 0;
  args.rval().setBoolean(
      ScriptingCore::shared()->forwardConfig(static_cast<cocos2d::ConfigType>(type), text));
  return true;
}

// callOwnerMethod(owner, name, ...args) -> {ok, value}
API_NATIVE(callOwnerMethod) {
  API_ARGS;
  std::string name;
  if (args.get(1).isString()) {
    JS::RootedString str(cx, args[1].toString());
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
    if (chars) name = chars.get();
  }
  JS::RootedValueVector callArgs(cx);
  // The first two arguments are the owner and the name, so the rest start at 2: callOwnerMethod(o,
  // "f", 7, 8) calls f with 7 and 8.
  for (unsigned i = 2; i < argc; ++i)
    if (!callArgs.append(args[i])) return false;
  JS::RootedValue result(cx, JS::Int32Value(-12345));  // kept when nothing is called
  bool ok = ScriptingCore::shared()->callOwnerMethodForResult(args.get(0), name.c_str(), callArgs, &result);
  // Separates two kinds of failure. A call that threw passes its exception on to the test, while a
  // failure without one comes back as ok false, with the value still -12345 if nothing wrote to
  // it.
  if (!ok && JS_IsExceptionPending(cx)) return false;  // the call threw: let it through
  JS::RootedObject report(cx, JS_NewPlainObject(cx));
  if (!report) return false;
  JS::RootedValue okValue(cx, JS::BooleanValue(ok));
  JS_DefineProperty(cx, report, "ok", okValue, JSPROP_ENUMERATE);
  JS_DefineProperty(cx, report, "value", result, JSPROP_ENUMERATE);
  args.rval().setObject(*report);
  return true;
}

API_NATIVE(registerNativeRef) {
  API_ARGS;
  // These four natives pass on the script values themselves, unlike linkNativeRef and its
  // relatives above, which work with ids of natives.
  jsb_register_native_ref(args.get(0), args.get(1));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unregisterNativeRef) {
  API_ARGS;
  jsb_unregister_native_ref(args.get(0), args.get(1));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(registerRootRef) {
  API_ARGS;
  jsb_register_root_ref(args.get(0));
  args.rval().setUndefined();
  return true;
}

API_NATIVE(unregisterRootRef) {
  API_ARGS;
  jsb_unregister_root_ref(args.get(0));
  args.rval().setUndefined();
  return true;
}

// --- callback and function wrappers held by "the engine" (this table) ---

std::unordered_map<int, JSCallbackWrapper*>& callbackWrappers() {
  // The table holds raw pointers and with them one reference to each wrapper, which cbRelease or
  // release_object_model_test_tables must give back. Erasing an entry alone would leak it.
  static std::unordered_map<int, JSCallbackWrapper*> map;
  return map;
}
std::unordered_map<int, std::shared_ptr<JSFunctionWrapper>>& functionWrappers() {
  // Here the shared pointers do the counting, so erasing an entry is enough to drop its share.
  static std::unordered_map<int, std::shared_ptr<JSFunctionWrapper>> map;
  return map;
}
// One counter serves both tables, so an id is not found in both. It is not reset when the tables
// are cleared, which keeps ids from before a runtime restart from naming newer wrappers.
int g_nextWrapperId = 1;

// newCallbackWrapper([owner]) -> id (no argument: the root owner)
API_NATIVE(newCallbackWrapper) {
  API_ARGS;
  // The argument count decides, not the value: newCallbackWrapper(undefined) passes undefined as
  // the owner, while a call without arguments uses the default constructor.
  JSCallbackWrapper* wrapper = argc == 0 ? new JSCallbackWrapper() : new JSCallbackWrapper(args[0]);
  int id = g_nextWrapperId++;
  callbackWrappers()[id] = wrapper;
  args.rval().setInt32(id);
  return true;
}

JSCallbackWrapper* callbackArg(const JS::CallArgs& args) {
  // Both a non-numeric id and one not in the table give nullptr, which cbStore and cbGet turn into
  // an exception.
  if (!args.get(0).isNumber()) return nullptr;
  auto it = callbackWrappers().find(static_cast<int>(args[0].toNumber()));
  return it == callbackWrappers().end() ? nullptr : it->second;
}

// cbStore(id, "function" | "this" | "extra", value)
API_NATIVE(cbStore) {
  API_ARGS;
  JSCallbackWrapper* wrapper = callbackArg(args);
  if (!wrapper || !args.get(1).isString()) return fail(cx, "cbStore: bad wrapper");
  JS::RootedString which(cx, args[1].toString());
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, which);
  std::string field = chars ? chars.get() : "";
  // Names other than "function" and "this" end up as the extra value, so a misspelt name does not
  // raise an error.
  if (field == "function") wrapper->storeCallbackFunction(args.get(2));
  else if (field == "this") wrapper->storeCallbackThis(args.get(2));
  else wrapper->storeExtraValue(args.get(2));
  args.rval().setUndefined();
  return true;
}

// cbGet(id) -> {owner, function, this, extra}
API_NATIVE(cbGet) {
  API_ARGS;
  JSCallbackWrapper* wrapper = callbackArg(args);
  if (!wrapper) return fail(cx, "cbGet: bad wrapper");
  JS::RootedObject report(cx, JS_NewPlainObject(cx));
  if (!report) return false;
  // One rooted value is reused for the four properties. It keeps each value reachable while
  // defining the property may allocate.
  JS::RootedValue v(cx, wrapper->ownerValue());
  JS_DefineProperty(cx, report, "owner", v, JSPROP_ENUMERATE);
  v = wrapper->callbackFunction();
  JS_DefineProperty(cx, report, "function", v, JSPROP_ENUMERATE);
  v = wrapper->callbackThis();
  JS_DefineProperty(cx, report, "this", v, JSPROP_ENUMERATE);
  v = wrapper->extraValue();
  JS_DefineProperty(cx, report, "extra", v, JSPROP_ENUMERATE);
  args.rval().setObject(*report);
  return true;
}

API_NATIVE(cbRelease) {
  API_ARGS;
  if (!args.get(0).isNumber()) return fail(cx, "cbRelease: bad wrapper");
  auto it = callbackWrappers().find(static_cast<int>(args[0].toNumber()));
  if (it != callbackWrappers().end()) {
    // The pointer is read through the iterator, so the release has to come before the erase. An
    // unknown id does nothing, so releasing the same id twice has no further effect.
    it->second->release();
    callbackWrappers().erase(it);
  }
  args.rval().setUndefined();
  return true;
}

// newFunctionWrapper(thisObj|null, fn[, owner]) -> id; two arguments use the root owner.
API_NATIVE(newFunctionWrapper) {
  API_ARGS;
  JS::RootedObject self(cx, objArg(args, 0));
  std::shared_ptr<JSFunctionWrapper> wrapper =
      argc >= 3 ? std::make_shared<JSFunctionWrapper>(cx, self, args[1], args[2])
                : std::make_shared<JSFunctionWrapper>(cx, self, args.get(1));
  int id = g_nextWrapperId++;
  functionWrappers()[id] = wrapper;
  args.rval().setInt32(id);
  return true;
}

// fwCall(id, ...args) -> {ok, value}; a failed call's exception stays pending.
API_NATIVE(fwCall) {
  API_ARGS;
  // An id that is not a number takes the end iterator, so it meets the same check as an unknown
  // id.
  auto it = args.get(0).isNumber() ? functionWrappers().find(static_cast<int>(args[0].toNumber()))
                                   : functionWrappers().end();
  if (it == functionWrappers().end()) return fail(cx, "fwCall: bad wrapper");
  JS::RootedValueVector callArgs(cx);
  // Argument 0 is the wrapper's id, so fwCall(3, "a", "b") calls wrapper 3 with "a" and "b".
  for (unsigned i = 1; i < argc; ++i)
    if (!callArgs.append(args[i])) return false;
  JS::RootedValue result(cx);
  bool ok = it->second->callWithThis(callArgs, &result);
  // A failure without an exception is reported as ok false, so a test can tell a call that did not
  // take place from one that threw.
  if (!ok && JS_IsExceptionPending(cx)) return false;
  JS::RootedObject report(cx, JS_NewPlainObject(cx));
  if (!report) return false;
  JS::RootedValue okValue(cx, JS::BooleanValue(ok));
  JS_DefineProperty(cx, report, "ok", okValue, JSPROP_ENUMERATE);
  JS_DefineProperty(cx, report, "value", result, JSPROP_ENUMERATE);
  args.rval().setObject(*report);
  return true;
}

// fwCopy(id) -> a new id sharing the same wrapper (a copied engine callback).
API_NATIVE(fwCopy) {
  API_ARGS;
  auto it = args.get(0).isNumber() ? functionWrappers().find(static_cast<int>(args[0].toNumber()))
                                   : functionWrappers().end();
  if (it == functionWrappers().end()) return fail(cx, "fwCopy: bad wrapper");
  int id = g_nextWrapperId++;
  // Copies the shared pointer, not the wrapper. After fwDestroy of one id the other still works,
  // and the wrapper goes with its last share.
  functionWrappers()[id] = it->second;
  args.rval().setInt32(id);
  return true;
}

API_NATIVE(fwDestroy) {
  API_ARGS;
  if (args.get(0).isNumber()) functionWrappers().erase(static_cast<int>(args[0].toNumber()));
  args.rval().setUndefined();
  return true;
}

#undef API_NATIVE
#undef API_ARGS

// The attributes make the methods enumerable and not deletable, but leave them writable, so script
// can still assign over them.
const JSFunctionSpec kRefMethods[] = {
    JS_FN("ctor", Ref_ctor, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("getId", Ref_getId, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("refCount", Ref_refCount, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("addChild", Ref_addChild, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("removeAllChildren", Ref_removeAllChildren, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("getChildren", Ref_getChildren, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("appendChildren", Ref_appendChildren, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("getChildMap", Ref_getChildMap, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("setTag", Ref_setTag, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("firstChild", Ref_firstChild, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("setCallback", Ref_setCallback, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("setDetachedCallback", Ref_setDetachedCallback, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("fire", Ref_fire, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("empty", Ref_empty, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("lookup", Ref_lookup, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FS_END};

// These sit on the constructor, so liveCount can be read without a wrapper that would itself add
// to the count.
const JSFunctionSpec kRefStatics[] = {
    JS_FN("create", Ref_create, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("createChild", Ref_createChild, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("createUnregistered", Ref_createUnregistered, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("liveCount", Ref_liveCount, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FS_END};

const JSFunctionSpec kPlainMethods[] = {JS_FN("value", Plain_value, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
                                        JS_FS_END};
const JSFunctionSpec kPlainStatics[] = {
    JS_FN("getInstance", Plain_getInstance, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE), JS_FS_END};

const JSFunctionSpec kCStructMethods[] = {JS_FN("value", CStruct_value, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE),
                                          JS_FS_END};
const JSFunctionSpec kCStructStatics[] = {
    JS_FN("objectFor", CStruct_objectFor, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("counts", CStruct_counts, 0, JSPROP_PERMANENT | JSPROP_ENUMERATE), JS_FS_END};

// Builds both names from one word: API_FN(wrap, 1) becomes the script function "wrap" backed by
// api_wrap, so the two cannot drift apart.
#define API_FN(name, n) JS_FN(#name, api_##name, n, JSPROP_PERMANENT | JSPROP_ENUMERATE)
// A native defined above is reachable from script once it is listed here. The number is just the
// function's length property: callOwnerMethod says 2 but accepts more, and the natives check their
// own arguments.
const JSFunctionSpec kApi[] = {
    API_FN(newNative, 1), API_FN(retain, 1), API_FN(release, 1), API_FN(refCount, 1), API_FN(inPool, 1),
    API_FN(drain, 0), API_FN(link, 2), API_FN(unlink, 1), API_FN(unlinkFirst, 2), API_FN(nativeOf, 1),
    API_FN(objectOf, 1), API_FN(newUnowned, 1), API_FN(findOrNewUnowned, 1), API_FN(newRetaining, 1),
    API_FN(findOrNewRetaining, 1), API_FN(newOwning, 1), API_FN(wrap, 1), API_FN(retainAndHook, 2),
    API_FN(hookWithoutRetain, 2), API_FN(relink, 3), API_FN(dropProxyOfNative, 1),
    API_FN(rememberHookOwner, 2), API_FN(takeHookOwner, 1), API_FN(attachHook, 1), API_FN(className, 1),
    API_FN(counts, 0), API_FN(addRefRoot, 1), API_FN(removeRefRoot, 1), API_FN(isRooted, 1),
    API_FN(dropRefWrapper, 1), API_FN(linkNativeRef, 2), API_FN(unlinkNativeRef, 2),
    API_FN(linkNativeRefToRoot, 1), API_FN(unlinkNativeRefFromRoot, 1), API_FN(unlinkAllNativeRefsOf, 1),
    API_FN(forwardConfig, 2), API_FN(callOwnerMethod, 2), API_FN(registerNativeRef, 2),
    API_FN(unregisterNativeRef, 2), API_FN(registerRootRef, 1), API_FN(unregisterRootRef, 1),
    API_FN(newCallbackWrapper, 1), API_FN(cbStore, 3), API_FN(cbGet, 1), API_FN(cbRelease, 1),
    API_FN(newFunctionWrapper, 3), API_FN(fwCall, 1), API_FN(fwCopy, 1), API_FN(fwDestroy, 1), JS_FS_END};
#undef API_FN

}  // namespace

// Releases what the test tables hold (called before the runtime goes, and
// by tests that restart the runtime).
void release_object_model_test_tables() {
  // The callback wrappers must be released one by one before the clear, which would drop nothing
  // but the pointers. Calling this again is harmless to the counts, since the tables are then
  // empty.
  for (auto& kv : callbackWrappers()) kv.second->release();
  callbackWrappers().clear();
  functionWrappers().clear();
}

void register_object_model_test_classes(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx, JS_NewPlainObject(cx));
  // The namespace is attached to the global before it is filled. If that fails, none of the
  // classes are registered.
  if (!ns || !JS_DefineProperty(cx, global, "omtest", ns, JSPROP_ENUMERATE)) return;

  JsbClassDef ref;
  ref.name = "Ref";
  ref.namespacePath = "omtest";
  ref.className = "TestRef";
  ref.constructor = Ref_constructor;
  ref.methods = kRefMethods;
  ref.staticMethods = kRefStatics;
  ref.isRef = true;
  ref.extendable = true;
  // Has to come before RefChild, whose registration takes the prototype stored here as its parent.
  jsb_register_class<TestRef>(cx, ns, ref, nullptr, &jsb_proto_omtest_Ref);

  JsbClassDef child;
  child.name = "RefChild";
  child.namespacePath = "omtest";
  child.className = "TestRefChild";
  child.constructor = RefChild_constructor;
  child.isRef = true;
  child.extendable = true;
  // RefChild lists no methods of its own; getId, addChild and the others come through the Ref
  // prototype given as parent.
  jsb_register_class<TestRefChild>(cx, ns, child, jsb_proto_omtest_Ref, &jsb_proto_omtest_RefChild);

  JsbClassDef plain;
  plain.name = "Plain";
  plain.namespacePath = "omtest";
  plain.className = "TestPlain";
  // Script gets its Plain from getInstance, so the class has the shared refusing constructor in
  // place of one that makes a native.
  plain.constructor = jsb_refusing_constructor<TestPlain>;
  plain.methods = kPlainMethods;
  plain.staticMethods = kPlainStatics;
  plain.isRef = false;
  jsb_register_class<TestPlain>(cx, ns, plain, nullptr, &jsb_proto_omtest_Plain);

  // Registered with the engine directly, with its own JSClass, because objects of this class need
  // CStruct_finalize to free or leave their structure.
  JS::RootedObject cproto(cx, JS_InitClass(cx, ns, nullptr, &kCStructClass, CStruct_constructor, 1, nullptr,
                                           kCStructMethods, nullptr, kCStructStatics));
  if (cproto) {
    // A persistent root may be initialised just once. When classes are registered again and the
    // global is still initialised, its value is replaced instead.
    if (jsb_proto_omtest_CStruct.initialized()) jsb_proto_omtest_CStruct.set(cproto);
    else jsb_proto_omtest_CStruct.init(cx, cproto);
    jsb_track_prototype_global(&jsb_proto_omtest_CStruct);
  }

  // jsb.FinalizeHook belongs to the core manual module; define it when that
  // module has not.
  JS::RootedObject jsb(cx);
  jsb_obtain_namespace_object(cx, global, "jsb", &jsb);
  JS::RootedValue hookValue(cx);
  // Defined just when the property reads as undefined, so a FinalizeHook that is already there is
  // not replaced.
  if (jsb && JS_GetProperty(cx, jsb, "FinalizeHook", &hookValue) && hookValue.isUndefined())
    jsb_define_class_jsb_FinalizeHook(cx, jsb);

  JS::RootedObject api(cx, JS_NewPlainObject(cx));
  // The functions are defined before the object is attached, so script does not see omtest.api
  // half filled.
  if (!api || !JS_DefineFunctions(cx, api, kApi) || !JS_DefineProperty(cx, ns, "api", api, JSPROP_ENUMERATE))
    return;
}
