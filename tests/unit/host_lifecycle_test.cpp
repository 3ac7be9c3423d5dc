// The script host's lifecycle, registrar list, restart and the shell's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "2d/CCScene.h"
#include "2d/CCTransition.h"
#include "AppDelegate.h"
#include "KvDirector.h"
#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "cocos2d_specifics.h"
#include "host_fixture.h"
#include "jsb_modules.h"
#include "platform/CCCommon.h"

namespace {

using LifecycleTest = HostTest;

// The option counts when the whole string at index 1 equals "-f", with case respected: "-F" and
// "-fs" fail, and {"game", "x", "-f"} fails because the match sits at index 2. Arguments after
// index 1 have no influence.
TEST(ShellTest, OnlyAnExactDashFAsArgumentOneMeansFullScreen) {
  struct Case {
    std::vector<const char*> argv;
    bool fullScreen;
  };
  const Case cases[] = {
      {{"game"}, false},          {{"game", "-f"}, true},        {{"game", "-F"}, false},
      {{"game", "/f"}, false},    {{"game", "--f"}, false},      {{"game", "-fs"}, false},
      {{"game", "x", "-f"}, false}, {{"game", "-f", "x"}, true}, {{"game", ""}, false},
  };
  for (const Case& c : cases) {
    // Unlike main's argv, the vector has no null pointer after its last element, so for {"game"}
    // the function has to go by the count of 1 and must not read argv[1].
    EXPECT_EQ(fullScreenArgument(static_cast<int>(c.argv.size()), c.argv.data()), c.fullScreen)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
  }
}

// The cut is made at the last dot of the whole string, so "a.b.c" gives "a.b". Folders get no
// special treatment: in "lib.v2/boot" the last dot belongs to the folder and the result is "lib".
// A dot at index 0 is not a cut point, which keeps ".hidden" whole.
TEST(ShellTest, CutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"script/jsb_boot.js", "script/jsb_boot"},
      {"main.js", "main"},
      {"noextension", "noextension"},
      {".hidden", ".hidden"},
      {"lib.v2/boot", "lib"},
      {"a.b.c", "a.b"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(ScriptingCore::cutExtension(path), expected) << path;
}

TEST_F(LifecycleTest, SharedIsOneHostWithTheFullRegistrarList) {
  EXPECT_EQ(ScriptingCore::shared(), ScriptingCore::shared());
  const auto& list = ScriptingCore::shared()->registrars();
  // 27 is installCoreGlobals plus the 26 module registrars; the test host's own come on top, hence
  // "at least".
  ASSERT_GE(list.size(), 27u);
  EXPECT_EQ(list[0], &installCoreGlobals);
  // The 26 modules follow in order (the test host adds its own registrars
  // before them).
  auto first = std::find(list.begin(), list.end(), jsb_all_module_registrars[0]);
  // Guards the indexing below. If the first module is missing, find gives end(), the sum exceeds
  // the size by 26 and the test stops here. With exactly 27 entries and the first module at index
  // 1, 1 + 26 = 27 still passes.
  ASSERT_LE(first - list.begin() + 26, static_cast<long>(list.size()));
  for (size_t i = 0; i < 26; ++i) EXPECT_EQ(first[i], jsb_all_module_registrars[i]) << "module " << i + 1;
  EXPECT_EQ(std::count(list.begin(), list.end(), &installCoreGlobals), 1);
  EXPECT_TRUE(ScriptingCore::shared()->isRunning());
  EXPECT_EQ(ScriptingCore::shared()->scriptKind(), cocos2d::kScriptTypeJavascript);
}

TEST_F(LifecycleTest, NamespaceObjects) {
  JS::RootedObject made(cx()), again(cx());
  jsb_obtain_namespace_object(cx(), global(), "testNamespace", &made);
  ASSERT_TRUE(made);
  // The first call had to create the object; this one must find it on the global under the same
  // name rather than replace it.
  jsb_obtain_namespace_object(cx(), global(), "testNamespace", &again);
  EXPECT_EQ(made.get(), again.get());

  eval("var nullNamespace = null; var numberNamespace = 5;");
  // Starts out as a non-null object, so that a null afterwards proves the call wrote it. The same
  // reset is needed before the number case.
  JS::RootedObject out(cx(), made);
  jsb_obtain_namespace_object(cx(), global(), "nullNamespace", &out);
  EXPECT_EQ(out.get(), nullptr);
  out = made;
  jsb_obtain_namespace_object(cx(), global(), "numberNamespace", &out);
  EXPECT_EQ(out.get(), nullptr);
  // A name already taken by a non-object is left as it was; no namespace object is put over it.
  JS::RootedValue still(cx(), eval("nullNamespace === null && numberNamespace === 5"));
  EXPECT_TRUE(still.isTrue());
}

TEST_F(LifecycleTest, ObjectAtPath) {
  // Removes any earlier root, so that the call below has to create both levels itself.
  eval("delete globalThis.pathRoot;");
  JS::RootedObject out(cx());
  jsb_obtain_object_at_path("pathRoot.inner", &out);
  ASSERT_TRUE(out);
  JS::RootedValue same(cx(), eval("pathRoot.inner"));
  EXPECT_EQ(&same.toObject(), out.get());

  // Empty segments before a name are skipped, so each of these splits down to pathRoot and inner
  // and reaches the same object.
  const char* equivalent[] = {".pathRoot.inner", "pathRoot..inner", "..pathRoot...inner"};
  for (const char* path : equivalent) {
    JS::RootedObject other(cx());
    jsb_obtain_object_at_path(path, &other);
    EXPECT_EQ(other.get(), out.get()) << path;
  }
  // Here the last segment is empty, so there is no name to deliver an object for. The handle is
  // preset to a known object to show that it is neither cleared nor redirected to pathRoot.
  for (const char* path : {"", "pathRoot.inner.", "."}) {
    JS::RootedObject untouched(cx(), out);
    jsb_obtain_object_at_path(path, &untouched);
    EXPECT_EQ(untouched.get(), out.get()) << "'" << path << "' leaves out unchanged";
  }

  JS::RootedObject root(cx());
  jsb_obtain_object_at_path("jsb._root", &root);
  JS::RootedValue expected(cx(), eval("jsb._root"));
  EXPECT_EQ(root.get(), &expected.toObject());
}

TEST_F(LifecycleTest, EvaluateExpression) {
  JS::RootedValue number(cx(), jsb_evaluate_expression(cx(), global(), "6 * 7"));
  EXPECT_TRUE(number.isNumber());
  EXPECT_EQ(number.toNumber(), 42);
  // One text for each way to fail: it does not parse, it throws, it names an unknown variable. All
  // must give undefined.
  for (const char* text : {"var = ;", "throw new Error('x')", "undefinedName.property"}) {
    JS::RootedValue result(cx(), jsb_evaluate_expression(cx(), global(), text));
    EXPECT_TRUE(result.isUndefined()) << text;
    // An exception left pending on the context could surface in a later, unrelated engine call.
    EXPECT_FALSE(JS_IsExceptionPending(cx())) << text;
  }
  // Another object as the scope.
  eval("var scopeObject = { answer: 41 };");
  JS::RootedValue scopeValue(cx(), eval("scopeObject"));
  JS::RootedObject scope(cx(), &scopeValue.toObject());
  // The free name answer is looked up on the object passed as scope: 41 + 1 = 42.
  JS::RootedValue scoped(cx(), jsb_evaluate_expression(cx(), scope, "answer + 1"));
  EXPECT_EQ(scoped.toNumber(), 42);
  // The class registrations' extend snippet.
  eval("var nsForExtend = { Thing: function () {} };");
  jsb_evaluate_expression(cx(), global(), "(function () { nsForExtend.Thing.extend = cc.Class.extend; })()");
  JS::RootedValue extended(cx(), eval("nsForExtend.Thing.extend === cc.Class.extend"));
  EXPECT_TRUE(extended.isTrue());
}

TEST_F(LifecycleTest, ClassSystemFromTheBootScripts) {
  // Derived has no ctor of its own, so the 3 reaches Base's ctor and lands in v. Inside the
  // overriding name(), _super is Base's version, which gives "derived>base".
  JS::RootedValue result(cx(), eval(R"(
    var Base = cc.Class.extend({ ctor: function (v) { this.v = v; }, name: function () { return "base"; } });
    var Derived = Base.extend({ name: function () { return "derived>" + this._super(); } });
    var d = new Derived(3);
    [d.v, d.name(), d instanceof Base, typeof d.__instanceId].join(",")
  )"));
  EXPECT_EQ(str(result), "3,derived>base,true,number");
}

TEST_F(LifecycleTest, NativeRefsOfTheHost) {
  // The size counts distinct targets while registrations are counted per target. Owners that are
  // not objects (null, undefined, 5) must be tolerated, since a throw would end the script before
  // its join. The final 0 shows that the bookkeeping adds no enumerable property to the owner.
  JS::RootedValue result(cx(), eval(R"(
    var owner = {}, a = {}, b = function () {};
    jsb.registerNativeRef(owner, a); jsb.registerNativeRef(owner, a); jsb.registerNativeRef(owner, b);
    var counts = [jsb.nativeRefsOf(owner).size];
    jsb.unregisterNativeRef(owner, a); counts.push(jsb.nativeRefsOf(owner).size);
    jsb.unregisterNativeRef(owner, a); counts.push(jsb.nativeRefsOf(owner).size);
    jsb.unregisterAllNativeRefs(owner); counts.push(jsb.nativeRefsOf(owner).size);
    jsb.registerNativeRef(null, a); jsb.unregisterNativeRef(undefined, a); jsb.unregisterAllNativeRefs(5);
    counts.join(",") + "," + Object.keys(owner).length
  )"));
  // a was registered twice: it goes with the second withdrawal.
  EXPECT_EQ(str(result), "2,2,1,0,0");
}

TEST_F(LifecycleTest, BackgroundAndForegroundSendTheirCustomEvents) {
  std::vector<std::string> seen;
  auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
  auto* hide = dispatcher->addCustomEventListener("game_on_hide", [&](cocos2d::EventCustom* e) {
    // The suffix makes user data visible, so the plain names expected below also prove that the
    // events carry none.
    seen.push_back(e->getEventName() + (e->getUserData() ? "+data" : ""));
  });
  auto* show = dispatcher->addCustomEventListener("game_on_show", [&](cocos2d::EventCustom* e) {
    seen.push_back(e->getEventName() + (e->getUserData() ? "+data" : ""));
  });
  auto* app = static_cast<AppDelegate*>(cocos2d::Application::getInstance());
  app->onEnterBackground();
  EXPECT_FALSE(cocos2d::Director::getInstance()->isAnimating());
  app->onEnterForeground();
  EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimating());
  EXPECT_EQ(seen, (std::vector<std::string>{"game_on_hide", "game_on_show"}));
  // Both listeners capture the local vector by reference and the dispatcher outlives this test, so
  // they must be removed before it returns.
  dispatcher->removeEventListener(hide);
  dispatcher->removeEventListener(show);
}

TEST_F(LifecycleTest, PopSceneWithTransition) {
  auto* director = cocos2d::Director::getInstance();
  auto* bottom = cocos2d::Scene::create();
  director->pushScene(bottom);
  testhost::step();
  ASSERT_EQ(director->getRunningScene(), bottom);

  // 1 selects the horizontal flip and 2 the slide from the left; 0, 3 and -1 all end up with the
  // fade.
  for (int type : {1, 2, 0, 3, -1}) {
    // Autoreleased objects die at the end of the frame unless held.
    director->pushScene(cocos2d::Scene::create());
    testhost::step();
    ASSERT_EQ(director->getSceneCount(), 2u);
    KvDirector::popSceneWithTransition(0.25f, type);
    // Looked at before the next frame is stepped, while the transition is still waiting to become
    // the running scene.
    auto* next = director->getNextScene();
    auto* transition = dynamic_cast<cocos2d::TransitionScene*>(next);
    ASSERT_NE(transition, nullptr) << type;
    EXPECT_EQ(transition->getInScene(), bottom);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.25f);
    bool expectedKind = type == 1   ? dynamic_cast<cocos2d::TransitionFlipX*>(next) != nullptr
                        : type == 2 ? dynamic_cast<cocos2d::TransitionSlideInL*>(next) != nullptr
                                    : dynamic_cast<cocos2d::TransitionFade*>(next) != nullptr;
    EXPECT_TRUE(expectedKind) << type;
    EXPECT_TRUE(director->isSendCleanupToScene());
    // 30 steps of 1/60 s make 0.5 s, twice the transition's 0.25 s, so it has finished and the
    // next round starts with one scene on the stack.
    testhost::step(30, 1.0f / 60.0f);
    EXPECT_EQ(director->getRunningScene(), bottom) << "the transition hands over to the scene below";
  }
  EXPECT_EQ(director->getSceneCount(), 1u);
  // With one scene on the stack the director ends.
  KvDirector::popSceneWithTransition(0.25f, 0);
  EXPECT_EQ(director->getSceneCount(), 0u);
  EXPECT_TRUE(director->isEnding());
  // The director is shared by the tests of this process; a pending end would otherwise take effect
  // in a later frame.
  director->cancelEnd();
}

// Runs last in this binary (the name sorts last): a restart rebuilds the
// runtime with the same registrars and runs main.js again.
TEST_F(LifecycleTest, ZzRestartRebuildsTheRuntime) {
  // A global set here can be seen after the restart only if the old global object survived.
  eval("var survivesRestart = 1;");
  JSContext* before = cx();
  eval("__restartVM()");
  // The restart happens at the next frame, outside any script.
  TearDown();
  testhost::step();
  // The framework calls TearDown once more after the body, so the manual one above needs this
  // SetUp to pair with it.
  SetUp();
  EXPECT_TRUE(ScriptingCore::shared()->isRunning());
  // The marker is gone and the run counter reads 1, not 2: main.js ran once, in a fresh global.
  // The last two entries show that the class system and the native root are installed again.
  JS::RootedValue result(cx(), eval("[typeof survivesRestart, __mainRuns, typeof cc.Class, typeof jsb._root].join()"));
  EXPECT_EQ(str(result), "undefined,1,function,object");
  const auto& list = ScriptingCore::shared()->registrars();
  EXPECT_EQ(list[0], &installCoreGlobals);
  // The registrar list has to come through the restart without duplicates; adding the registrars a
  // second time would give 2 here and for the first module.
  EXPECT_EQ(std::count(list.begin(), list.end(), &installCoreGlobals), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), jsb_all_module_registrars[0]), 1);
  (void)before;
}

}  // namespace
