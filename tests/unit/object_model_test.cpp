// The object model where the native side is the point: the type registry,
// the C-struct registry, the native-reference walk over a node tree, and a
// restart while wrappers, hooks, callback and function wrappers and C-struct
// objects are alive.
#include <gtest/gtest.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "base/CCAutoreleasePool.h"
#include "host_fixture.h"
#include "jsb_callback_wrapper.h"
#include "jsb_class.h"
#include "jsb_cstruct.h"
#include "jsb_function_wrapper.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"
#include "jsb_type_registry.h"
#include "test_objects.h"

namespace {

using cocos2d::test::TestRef;

struct GtBase : cocos2d::Ref {};
struct GtDerived : GtBase {};
struct GtUnregisteredDerived : GtDerived {};
struct GtOther : cocos2d::Ref {};
struct GtNoVirtual {
  int value = 3;
};
struct GtNeverRegistered {
  int value = 4;
};

class ObjectModelTest : public HostTest {
 protected:
  void drain() {
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
  }
  void collect() {
    JS_GC(cx(), JS::GCReason::API);
    JS::PrepareForFullGC(cx());
    JS::NonIncrementalGC(cx(), JS::GCOptions::Shrink, JS::GCReason::API);
    drain();
  }
  JSObject* plainObject() { return JS_NewPlainObject(cx()); }
};

// --- the type registry ----------------------------------------------------------------

TEST_F(ObjectModelTest, TypeRecordsAreAddedOncePerRuntime) {
  JS::RootedObject proto(cx(), plainObject());
  JS::RootedObject other(cx(), plainObject());
  JSClass* first = jsb_allocate_class("GtBaseFirst");
  JSClass* second = jsb_allocate_class("GtBaseSecond");
  NativeTypeRecord* record = jsb_add_type_record<GtBase>(cx(), first, proto, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(jsb_add_type_record<GtBase>(cx(), second, other, nullptr), nullptr);
  GtBase native;
  NativeTypeRecord* found = jsb_find_type_record<GtBase>(&native);
  EXPECT_EQ(found, record);
  EXPECT_EQ(found->script_class, first);
  EXPECT_EQ(found->prototype.get(), proto.get());
  EXPECT_EQ(found->parent_prototype.get(), nullptr) << "a class without a parent";
}

TEST_F(ObjectModelTest, LookupsTryTheDynamicTypeFirst) {
  JS::RootedObject baseProto(cx(), plainObject());
  JS::RootedObject derivedProto(cx(), plainObject());
  // GtBase may already be registered by the test above; either way it has a record.
  jsb_add_type_record<GtBase>(cx(), jsb_allocate_class("GtBase"), baseProto, nullptr);
  NativeTypeRecord* base = jsb_find_type_record_by_name(jsb_native_type_name<GtBase>());
  NativeTypeRecord* derived =
      jsb_add_type_record<GtDerived>(cx(), jsb_allocate_class("GtDerived"), derivedProto, baseProto);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->parent_prototype.get(), baseProto.get());

  GtDerived d;
  GtUnregisteredDerived u;
  GtOther o;
  struct Case {
    const char* name;
    NativeTypeRecord* got;
    NativeTypeRecord* expected;
  } cases[] = {
      {"a derived object through a base pointer", jsb_find_type_record<GtBase>(&d), derived},
      {"an unregistered subclass through its registered base", jsb_find_type_record<GtBase>(&u), base},
      {"an unregistered subclass through a registered derived type", jsb_find_type_record<GtDerived>(&u),
       derived},
      {"neither name registered", jsb_find_type_record<GtOther>(&o), nullptr},
      {"a null pointer of a polymorphic type", jsb_find_type_record<GtDerived>(nullptr), derived},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST_F(ObjectModelTest, TypesWithoutVirtualFunctionsAreLookedUpByTheirOwnName) {
  JS::RootedObject proto(cx(), plainObject());
  NativeTypeRecord* record =
      jsb_add_type_record<GtNoVirtual>(cx(), jsb_allocate_class("GtNoVirtual"), proto, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(jsb_find_type_record<GtNoVirtual>(nullptr), record) << "the pointer is never read";
  EXPECT_EQ(jsb_find_type_record<GtNeverRegistered>(nullptr), nullptr);
}

TEST_F(ObjectModelTest, WrapNativeWithoutAnyRecordGivesNull) {
  auto* native = new GtOther();
  EXPECT_EQ(jsb_wrap_native<GtOther>(cx(), native), nullptr);
  EXPECT_EQ(native->getReferenceCount(), 1u) << "nothing retained";
  native->release();
  GtNeverRegistered plain;
  EXPECT_EQ(jsb_wrap_native<GtNeverRegistered>(cx(), &plain), nullptr);
}

// --- lookups by native -------------------------------------------------------------------------

// A reference-counted native finds its record through the record it was last
// linked to; whatever links, relinks, unlinks and collections happen, that
// gives what the by-native entries give.
TEST_F(ObjectModelTest, LookupByRefAgreesWithTheByNativeEntries) {
  auto* native = new GtOther();
  JS::RootedObject a(cx(), plainObject()), b(cx(), plainObject());
  ProxyRecord *recA = nullptr, *recB = nullptr;
  struct Step {
    const char* what;
    std::function<void()> run;
    std::function<ProxyRecord*()> expected;
  };
  const Step steps[] = {
      {"link to a", [&] { recA = jsb_link_proxy(native, a); }, [&] { return recA; }},
      {"link to b as well", [&] { recB = jsb_link_proxy(native, b); }, [&] { return recB; }},
      {"unlink the older record", [&] { jsb_unlink_proxy(recA); }, [] { return nullptr; }},
      {"link to a again", [&] { recA = jsb_link_proxy(native, a); }, [&] { return recA; }},
      {"link to b untyped", [&] { recB = jsb_link_proxy(static_cast<void*>(native), b); }, [&] { return recB; }},
      {"drop the native's record", [&] { jsb_drop_proxy_of_native(cx(), native); }, [] { return nullptr; }},
      {"link to a, then a is collected",
       [&] {
         recA = jsb_link_proxy(native, a);
         a = nullptr;
         collect();
       },
       [] { return nullptr; }},
      {"link to b", [&] { recB = jsb_link_proxy(native, b); }, [&] { return recB; }},
      {"b's record unlinked", [&] { jsb_unlink_proxy(recB); }, [] { return nullptr; }},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(jsb_find_proxy_by_native(native), step.expected()) << step.what;
    EXPECT_EQ(jsb_find_proxy_by_ref(native), step.expected()) << step.what;
  }
  native->release();
}

// --- the C-struct registry -----------------------------------------------------------------

const JSClass kStructClass = {"GtStruct", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr};

TEST_F(ObjectModelTest, HandleTableRegisterLookUpUnregister) {
  int a = 0, b = 0;
  JS::RootedObject first(cx(), JS_NewObjectWithGivenProto(cx(), &kStructClass, nullptr));
  JS::RootedObject second(cx(), JS_NewObjectWithGivenProto(cx(), &kStructClass, nullptr));
  size_t before = jsb_handle_table_count();

  jsb_register_handle_object(cx(), first, &a);
  EXPECT_EQ(jsb_object_for_handle(&a), first.get());
  EXPECT_EQ(jsb_object_for_handle(&b), nullptr);
  jsb_unregister_handle_object(&a);
  EXPECT_EQ(jsb_object_for_handle(&a), nullptr);
  jsb_unregister_handle_object(&a);  // not registered: nothing
  EXPECT_EQ(jsb_handle_table_count(), before);

  // A second object for a registered handle adds a second entry; one
  // unregistration removes one of them.
  jsb_register_handle_object(cx(), first, &b);
  jsb_register_handle_object(cx(), second, &b);
  JSObject* found = jsb_object_for_handle(&b);
  EXPECT_TRUE(found == first.get() || found == second.get());
  jsb_unregister_handle_object(&b);
  EXPECT_NE(jsb_object_for_handle(&b), nullptr);
  jsb_unregister_handle_object(&b);
  EXPECT_EQ(jsb_object_for_handle(&b), nullptr);
  EXPECT_EQ(jsb_handle_table_count(), before);

  // After the last entry went, the next registration works as on an empty table.
  jsb_register_handle_object(cx(), second, &a);
  EXPECT_EQ(jsb_object_for_handle(&a), second.get());
  jsb_unregister_handle_object(&a);
}

TEST_F(ObjectModelTest, CStructRecordsAttachAndDetach) {
  int handle = 0;
  JS::RootedObject obj(cx(), JS_NewObjectWithGivenProto(cx(), &kStructClass, nullptr));
  JS::RootedObject plain(cx(), plainObject());
  EXPECT_EQ(jsb_cstruct_proxy_of(obj), nullptr);
  jsb_detach_cstruct_proxy(obj);  // nothing attached: nothing happens
  EXPECT_EQ(jsb_cstruct_proxy_of(obj), nullptr);

  size_t records = jsb_cstruct_proxy_count();
  jsb_attach_cstruct_proxy(cx(), obj, &handle, JSB_CSTRUCT_REFERENCE);
  CStructProxy* proxy = jsb_cstruct_proxy_of(obj);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->flags, JSB_CSTRUCT_REFERENCE);
  EXPECT_EQ(proxy->handle, &handle);
  EXPECT_EQ(proxy->obj.get(), obj.get());
  // Attaching again replaces the record (the old one is freed, not leaked).
  jsb_attach_cstruct_proxy(cx(), obj, &handle, JSB_CSTRUCT_OWNED);
  EXPECT_EQ(jsb_cstruct_proxy_of(obj)->flags, JSB_CSTRUCT_OWNED);
  EXPECT_EQ(jsb_cstruct_proxy_count(), records + 1);
  jsb_detach_cstruct_proxy(obj);
  EXPECT_EQ(jsb_cstruct_proxy_of(obj), nullptr);
  EXPECT_EQ(jsb_cstruct_proxy_count(), records);

  // An object without a reserved slot takes no record.
  jsb_attach_cstruct_proxy(cx(), plain, &handle, JSB_CSTRUCT_OWNED);
  EXPECT_EQ(jsb_cstruct_proxy_of(plain), nullptr);
}

TEST_F(ObjectModelTest, HandleTableFollowsMovesAndForgetsCollectedObjects) {
  std::vector<int> handles(2000);
  {
    JS::RootedObject keep(cx(), JS::NewArrayObject(cx(), 0));
    for (size_t i = 0; i < handles.size(); ++i) {
      JS::RootedObject obj(cx(), JS_NewObjectWithGivenProto(cx(), &kStructClass, nullptr));
      jsb_register_handle_object(cx(), obj, &handles[i]);
      if (i % 2 == 0) { ASSERT_TRUE(JS_SetElement(cx(), keep, i / 2, obj)); }
    }
    collect();
    for (size_t i = 0; i < handles.size(); i += 2) {
      JS::RootedValue v(cx());
      ASSERT_TRUE(JS_GetElement(cx(), keep, i / 2, &v));
      ASSERT_EQ(jsb_object_for_handle(&handles[i]), &v.toObject()) << i;
      ASSERT_EQ(jsb_object_for_handle(&handles[i + 1]), nullptr) << "collected without unregistering";
    }
  }
  for (int& h : handles) jsb_unregister_handle_object(&h);
}

// A class whose finalizer detaches its record, as the C-structure classes'
// do; the finalizer notes whether its dying object was ever handed out.
bool g_dyingHandedOut = false;
int g_structsFinalized = 0;
void finalizeStruct(JS::GCContext*, JSObject* obj) {
  if (CStructProxy* proxy = jsb_cstruct_proxy_of(obj)) {
    if (jsb_object_for_handle(proxy->handle) == obj || jsb_cstruct_record_object(proxy) ||
        jsb_cstruct_owner_of(proxy->handle) == obj)
      g_dyingHandedOut = true;
  }
  ++g_structsFinalized;
  jsb_detach_cstruct_proxy(obj);
}
const JSClassOps kFinalizedStructOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, finalizeStruct, nullptr, nullptr, nullptr};
const JSClass kFinalizedStructClass = {"GtFinalizedStruct", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                       &kFinalizedStructOps};

TEST_F(ObjectModelTest, FinalizedObjectsTakeTheirEntriesAlongAndMovedOnesAreFollowed) {
  std::vector<int> handles(2000);
  size_t entries = jsb_handle_table_count(), records = jsb_cstruct_proxy_count();
  g_dyingHandedOut = false;
  g_structsFinalized = 0;
  {
    JS::RootedObject keep(cx(), JS::NewArrayObject(cx(), 0));
    for (size_t i = 0; i < handles.size(); ++i) {
      JS::RootedObject obj(cx(), JS_NewObjectWithGivenProto(cx(), &kFinalizedStructClass, nullptr));
      // Both orders of registering and attaching, and a second object of
      // some handles, which the sweep follows.
      if (i % 4 == 1) jsb_register_handle_object(cx(), obj, &handles[i]);
      jsb_attach_cstruct_proxy(cx(), obj, &handles[i], JSB_CSTRUCT_OWNED);
      if (i % 4 != 1) jsb_register_handle_object(cx(), obj, &handles[i]);
      if (i % 8 == 0) {
        JS::RootedObject other(cx(), JS_NewObjectWithGivenProto(cx(), &kStructClass, nullptr));
        jsb_register_handle_object(cx(), other, &handles[i]);
      }
      if (i % 2 == 0) { ASSERT_TRUE(JS_SetElement(cx(), keep, i / 2, obj)); }
    }
    // An incremental collection in small steps, then a compacting one.
    JS::PrepareForFullGC(cx());
    JS::StartIncrementalGC(cx(), JS::GCOptions::Normal, JS::GCReason::API, js::SliceBudget(js::WorkBudget(100)));
    while (JS::IsIncrementalGCInProgress(cx()))
      JS::IncrementalGCSlice(cx(), JS::GCReason::API, js::SliceBudget(js::WorkBudget(100)));
    EXPECT_EQ(g_structsFinalized, 1000);
    EXPECT_EQ(jsb_cstruct_proxy_count(), records + 1000);
    EXPECT_EQ(jsb_handle_table_count(), entries + 1000) << "entries of dead objects";
    collect();
    EXPECT_FALSE(g_dyingHandedOut);
    for (size_t i = 0; i < handles.size(); i += 2) {
      JS::RootedValue v(cx());
      ASSERT_TRUE(JS_GetElement(cx(), keep, i / 2, &v));
      ASSERT_EQ(jsb_object_for_handle(&handles[i]), &v.toObject()) << i;
      ASSERT_EQ(jsb_cstruct_owner_of(&handles[i]), &v.toObject()) << i;
      ASSERT_EQ(jsb_cstruct_proxy_of(&v.toObject())->obj.get(), &v.toObject()) << i;
      ASSERT_EQ(jsb_object_for_handle(&handles[i + 1]), nullptr) << i + 1;
    }
  }
  collect();
  EXPECT_EQ(g_structsFinalized, 2000);
  EXPECT_EQ(jsb_cstruct_proxy_count(), records);
  EXPECT_EQ(jsb_handle_table_count(), entries);
}

// A holder's script object keeps the script objects of the parts its native
// holds (a sprite's frame, a toggle's sub-items) by tracing them itself:
// parts taken and let go while an incremental collection is under way,
// moved by a compacting one, and more of them than a holder keeps in
// place, keep their own properties while only the holder keeps them.
TEST_F(ObjectModelTest, HeldPartsAreKeptByTheirHolderThroughEveryKindOfCollection) {
  eval(R"(
    var heldTest = { tag: 0, sprites: [], toggle: new cc.MenuItemToggle() };
    heldTest.frame = function() { var f = new cc.SpriteFrame(); f.tag = ++heldTest.tag; return f; };
    heldTest.take = function() {
      heldTest.sprites.forEach(function(s) { s.setSpriteFrame(heldTest.frame()); });
    };
    for (var i = 0; i < 20; i++) {
      var s = new cc.Sprite();
      s.setSpriteFrame(heldTest.frame());
      heldTest.sprites.push(s);
      var item = new cc.MenuItemFont("item " + i);
      item.tag = "item " + i;
      heldTest.toggle.addSubItem(item);
    }
    null;
  )");
  auto expectTagged = [&](const char* when) {
    JS::Value ok = eval(R"(
      heldTest.sprites.every(function(s) { return typeof s.getSpriteFrame().tag === "number"; }) &&
      heldTest.sprites.every(function(s, i) {
        heldTest.toggle.setSelectedIndex(i);
        return heldTest.toggle.getSelectedItem().tag === "item " + i;
      })
    )");
    EXPECT_TRUE(ok.isBoolean() && ok.toBoolean()) << when;
  };
  collect();
  expectTagged("after a compacting collection");
  for (int round = 0; round < 3; ++round) {
    JS::PrepareForFullGC(cx());
    JS::StartIncrementalGC(cx(), JS::GCOptions::Normal, JS::GCReason::API, js::SliceBudget(js::WorkBudget(50)));
    for (int slice = 0; JS::IsIncrementalGCInProgress(cx()); ++slice) {
      // New frames taken (and the old ones let go) between slices.
      if (slice % 3 == round) eval("heldTest.take(); null;");
      // (the script's own allocations may have finished the collection)
      if (!JS::IsIncrementalGCInProgress(cx())) break;
      JS::IncrementalGCSlice(cx(), JS::GCReason::API, js::SliceBudget(js::WorkBudget(50)));
    }
    expectTagged("after an incremental collection");
    collect();
    expectTagged("after the next compacting collection");
  }
  eval("heldTest = null;");
  collect();
}

// --- native references over a node tree ----------------------------------------------------

TEST_F(ObjectModelTest, UnlinkChildRefsRecursivelyWithdrawsEveryParentChildLink) {
  // root -> a -> a1 -> a1x ; root -> b
  auto make = [](const char* name) {
    auto* n = cocos2d::Node::create();
    n->setName(name);
    return n;
  };
  cocos2d::Node* root = make("root");
  root->retain();
  cocos2d::Node *a = make("a"), *b = make("b"), *a1 = make("a1"), *a1x = make("a1x");
  root->addChild(a);
  root->addChild(b);
  a->addChild(a1);
  a1->addChild(a1x);
  JS::RootedObject holder(cx(), plainObject());
  for (cocos2d::Node* n : {root, a, b, a1, a1x}) {
    JS::RootedObject obj(cx(), plainObject());
    JS::RootedValue name(cx(), JS::StringValue(JS_NewStringCopyZ(cx(), n->getName().c_str())));
    ASSERT_TRUE(JS_SetProperty(cx(), obj, "name", name));
    ASSERT_TRUE(JS_DefineProperty(cx(), holder, n->getName().c_str(), obj, JSPROP_ENUMERATE));
    ASSERT_NE(jsb_link_proxy(n, obj), nullptr);
  }
  JS::RootedValue holderValue(cx(), JS::ObjectValue(*holder));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "__gtNodes", holderValue));
  // Each parent-child pair registered once (root>a twice), and one other
  // registration that stays.
  eval("var __gtPairs = [['root', 'a'], ['root', 'a'], ['a', 'a1'], ['a1', 'a1x'], ['root', 'b']];"
       "__gtPairs.forEach(function (p) { jsb.registerNativeRef(__gtNodes[p[0]], __gtNodes[p[1]]); });"
       "jsb.registerNativeRef(__gtNodes.b, __gtNodes.a1x);");
  ScriptingCore::shared()->unlinkChildRefsRecursively(root);
  JS::RootedValue left(cx(), eval("['root', 'a', 'b', 'a1', 'a1x'].map(function (n) {"
                                  "  return n + ':' + Array.from(jsb.nativeRefsOf(__gtNodes[n]).entries())"
                                  "      .map(function (e) { return e[0].name + 'x' + e[1]; }).join(',');"
                                  "}).join(' ')"));
  EXPECT_EQ(str(left), "root:ax1 a: b:a1xx1 a1: a1x:");
  for (cocos2d::Node* n : {root, a, b, a1, a1x}) jsb_drop_proxy_of_native(cx(), n);
  eval("delete __gtNodes; delete __gtPairs;");
  root->release();
}

// --- restart -----------------------------------------------------------------------------------

// Runs late (the name sorts late): restarts the shared host.
TEST_F(ObjectModelTest, ZRestartWhileEverythingIsAliveTouchesNothingOfTheOldRuntime) {
  using cocos2d::test::testCStructLiveCount;
  collect();
  const int structsBefore = testCStructLiveCount();
  const int refsBefore = TestRef::liveCount();

  // Natives the "engine" (this test) holds, and natives only script holds.
  TestRef* engineHeld = new TestRef();
  int scriptOnlyIds[3] = {0, 0, 0};
  JSCallbackWrapper* callbackWrapper = nullptr;
  std::shared_ptr<JSFunctionWrapper> functionWrapper;
  {
    JS::RootedValue v(cx(), eval(
        "var __gtKeep = {"
        "  owning: new omtest.Ref(), created: omtest.Ref.create(),"
        "  sub: new (omtest.Ref.extend({}))(),"
        "  structs: [new omtest.CStruct(1), new omtest.CStruct(2)],"
        "  fn: function (x) { return x + 1; },"
        "};"
        "__gtKeep.hook = new jsb.FinalizeHook(__gtKeep.owning);"
        "__gtKeep.owning.setCallback(function () { this.fired = true; });"
        "[__gtKeep.owning.getId(), __gtKeep.created.getId(), __gtKeep.sub.getId()]"));
    JS::RootedObject ids(cx(), &v.toObject());
    for (int i = 0; i < 3; ++i) {
      JS::RootedValue id(cx());
      ASSERT_TRUE(JS_GetElement(cx(), ids, i, &id));
      scriptOnlyIds[i] = id.toInt32();
    }
    // A wrapper of the engine-held native, rooted, and a callback wrapper and a
    // function wrapper holding script values.
    JS::RootedObject wrapper(cx(), jsb_find_or_new_retaining_wrapper(
                                         cx(), engineHeld, jsb_find_type_record<TestRef>(engineHeld)));
    ASSERT_NE(wrapper, nullptr);
    ASSERT_TRUE(ScriptingCore::shared()->addRefRoot(engineHeld));
    JS::RootedValue wrapperValue(cx(), JS::ObjectValue(*wrapper));
    callbackWrapper = new JSCallbackWrapper(wrapperValue);
    JS::RootedValue fn(cx(), eval("__gtKeep.fn"));
    callbackWrapper->storeCallbackFunction(fn);
    callbackWrapper->storeExtraValue(wrapperValue);
    functionWrapper = std::make_shared<JSFunctionWrapper>(cx(), wrapper, fn, wrapperValue);
    JS::RootedValue rval(cx());
    JS::RootedValueArray<1> args(cx());
    args[0].setInt32(41);
    ASSERT_TRUE(functionWrapper->callWithThis(args, &rval));
    EXPECT_EQ(rval.toInt32(), 42);
  }
  ASSERT_EQ(engineHeld->getReferenceCount(), 2u);
  TestRef* firedNative = TestRef::byId(scriptOnlyIds[0]);
  firedNative->retain();  // keep it to fire its callback after the restart
  collect();

  TearDown();
  ScriptingCore::shared()->rebootEngine();
  SetUp();

  // The old runtime's values are gone from the wrappers; calls refuse.
  EXPECT_EQ(functionWrapper->context(), nullptr);
  JS::RootedValue rval(cx());
  EXPECT_FALSE(functionWrapper->callWithThis(0, nullptr, &rval));
  EXPECT_TRUE(callbackWrapper->callbackFunction().isUndefined());
  EXPECT_TRUE(callbackWrapper->ownerValue().isUndefined());
  EXPECT_TRUE(firedNative->fire()) << "the engine still calls its callback, which does nothing";
  functionWrapper.reset();
  callbackWrapper->release();

  // Each wrapper gave back its reference when the proxies were dropped.
  EXPECT_EQ(engineHeld->getReferenceCount(), 1u);
  EXPECT_FALSE(engineHeld->isRooted());
  EXPECT_EQ(jsb_find_proxy_by_native(engineHeld), nullptr);
  EXPECT_EQ(firedNative->getReferenceCount(), 1u);
  drain();
  EXPECT_EQ(TestRef::byId(scriptOnlyIds[1]), nullptr);
  EXPECT_EQ(TestRef::byId(scriptOnlyIds[2]), nullptr);
  firedNative->release();
  engineHeld->release();
  EXPECT_EQ(TestRef::liveCount(), refsBefore);
  // The C-struct objects were finalized with their runtime.
  EXPECT_EQ(testCStructLiveCount(), structsBefore);
  EXPECT_EQ(jsb_handle_table_count(), 0u);

  // The new runtime works, with records of its own.
  JS::RootedValue v(cx(), eval("typeof __gtKeep + ',' + new omtest.Ref().refCount() + ',' + "
                               "(omtest.Ref.createChild() instanceof omtest.RefChild)"));
  EXPECT_EQ(str(v), "undefined,1,true");
  collect();
  EXPECT_EQ(TestRef::liveCount(), refsBefore);
  EXPECT_EQ(jsb_kept_values_count(), 0u);
}

}  // namespace
