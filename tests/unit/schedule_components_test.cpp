// Component and action events where the native side is the point: handlers
// that are not functions or that fail, action steps, events of objects
// without script objects, and the script component's native messages.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "2d/CCAction.h"
#include "2d/CCComponentContainer.h"
#include "2d/CCNode.h"
#include "base/CCEvent.h"
#include "base/CCTouch.h"
#include "ComponentJS.h"
#include "ScriptingCore.h"
#include "host_fixture.h"
#include "jsb_proxy.h"
#include "jsb_templates.h"

namespace {

// Drives component, action and touch handlers written in script from the native side. A test
// defines its handlers with eval, takes the engine object behind them through nativeOf, calls that
// object or dispatches a ScriptEvent, and reads back what the handlers pushed into the script
// global `events`. The fixture owns one node and one component container for that node, both made
// afresh for each test. The last test instead checks the exact error texts of the script
// component's native functions and how its ctor forwards arguments.
class ComponentEventsTest : public HostTest {
 protected:
  // The base class goes first because the eval below needs its script runtime.
  void SetUp() override {
    HostTest::SetUp();
    owner_ = new cocos2d::Node();
    container_ = new cocos2d::ComponentContainer(owner_);
    eval("var events = [];");
  }
  // Undoes SetUp in reverse. The container was built on a plain pointer to the node, so it goes
  // while the node is still alive, and the base class comes last because eval still needs the
  // runtime.
  void TearDown() override {
    delete container_;
    owner_->release();
    eval("events = undefined;");
    HostTest::TearDown();
  }
  // The engine object behind a script value.
  template <class T>
  T* nativeOf(const std::string& expression) {
    JS::RootedValue v(cx(), eval(expression));
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one. A value that is not an object therefore fails the test and
    // also yields null, which callers can stop on.
    EXPECT_TRUE(v.isObject()) << expression;
    return v.isObject() ? jsb_native_of<T>(&v.toObject()) : nullptr;
  }
  std::string events() {
    // splice(0) empties the array as it reads it, so each call reports only what was pushed since
    // the call before. A test can check several stages in a row without resetting anything.
    JS::RootedValue v(cx(), eval("JSON.stringify(events.splice(0))"));
    return str(v);
  }
  void writeScript(const std::string& name, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so a
    // script can load the file straight afterwards.
    std::ofstream(testhost::scratchDir() + name) << text;
  }

  cocos2d::Node* owner_ = nullptr;
  cocos2d::ComponentContainer* container_ = nullptr;
};

TEST_F(ComponentEventsTest, MissingHandlersAndHandlersThatAreNotFunctionsGetNothing) {
  // A number and a string stand where functions are expected, and onExit is not set at all, so the
  // three calls below cover both kinds of unusable handler.
  auto* component = nativeOf<cocos2d::Component>(
      "var c = new cc.Component(); c.onEnter = 7; c.update = 'update'; c;");
  ASSERT_NE(component, nullptr);
  ASSERT_TRUE(container_->add(component));
  container_->onEnter();
  container_->visit(0.25f);
  container_->onExit();
  // Trying to call 7 or 'update' as a function would raise a TypeError, which would show up here
  // as a pending exception.
  EXPECT_FALSE(JS_IsExceptionPending(cx()));
  EXPECT_EQ(events(), "[]");
  container_->removeAll();
}

TEST_F(ComponentEventsTest, AFailingHandlerIsReportedAndClearedAndTheOthersStillRun) {
  auto* component = nativeOf<cocos2d::Component>(R"(
    var c = new (cc.Component.extend({
      onEnter: function () { throw new Error("component enter failed"); },
      onExit: function (n) { events.push(n); },
    }))(); c;)");
  ASSERT_TRUE(container_->add(component));
  container_->onEnter();
  // An exception left pending would leak into whatever script call comes next, so it has to be
  // gone as soon as onEnter returns.
  EXPECT_FALSE(JS_IsExceptionPending(cx()));
  EXPECT_NE(std::string(jsb_last_formatted_log()).find("component enter failed"), std::string::npos);
  container_->onExit();
  // The 1 is the argument onExit received. Its arrival also shows that the throw in onEnter did
  // not stop later handlers on the same component.
  EXPECT_EQ(events(), "[1]");
  container_->removeAll();
}

// --- actions ---------------------------------------------------------------------------

TEST_F(ComponentEventsTest, AnActionWhoseScriptOverridesUpdateGetsTheElapsedTime) {
  // The handler pushes String(t) and not t itself because JSON.stringify writes NaN as null, which
  // would hide the third value.
  auto* scripted = nativeOf<cocos2d::Action>(R"(
    var Scripted = cc.Action.extend({ update: function (t) { events.push([typeof t, String(t)]); } });
    var scripted = new Scripted(); scripted;)");
  ASSERT_NE(scripted, nullptr);
  // Sent directly, the event returns true because a script update handled it. The two step calls
  // then reach the same handler with their own times, NaN included.
  EXPECT_TRUE(scripted->sendUpdateEventToScript(0.25f));
  scripted->step(0.5f);
  scripted->step(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(events(), R"([["number","0.25"],["number","0.5"],["number","NaN"]])");

  // No script "update": the engine's own update stands.
  auto* plain = nativeOf<cocos2d::Action>("new cc.Action()");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->sendUpdateEventToScript(0.25f));

  // A failing update: reported and cleared; the event counts as unhandled.
  auto* failing = nativeOf<cocos2d::Action>(
      "new (cc.Action.extend({ update: function () { throw new Error('action failed'); } }))()");
  EXPECT_FALSE(failing->sendUpdateEventToScript(0.25f));
  EXPECT_FALSE(JS_IsExceptionPending(cx()));
  EXPECT_EQ(events(), "[]");
}

TEST_F(ComponentEventsTest, EventsOfObjectsWithoutScriptObjectsAndUnknownEventsDoNothing) {
  auto* engine = ScriptingCore::shared();
  auto* bare = cocos2d::Component::create();
  // The event data takes the address of the code, so this variable has to outlive every dispatch
  // that uses it.
  int code = cocos2d::kComponentOnEnter;
  cocos2d::BasicScriptData data(bare, &code);
  cocos2d::ScriptEvent component(cocos2d::kComponentEvent, &data);
  EXPECT_EQ(engine->dispatchScriptEvent(&component), 0);
  int badCode = 17;
  cocos2d::BasicScriptData badData(bare, &badCode);
  cocos2d::ScriptEvent node(cocos2d::kNodeEvent, &badData);
  EXPECT_EQ(engine->dispatchScriptEvent(&node), 0);
  cocos2d::BasicScriptData nullData(nullptr, &code);
  cocos2d::ScriptEvent nullNode(cocos2d::kNodeEvent, &nullData);
  EXPECT_EQ(engine->dispatchScriptEvent(&nullNode), 0);
  // The numbers are cast straight to the event type and share one payload, so only the type
  // differs from one dispatch to the next.
  for (int type : {1, 2, 3, 6, 7, 8, 9, 13, 40}) {
    cocos2d::ScriptEvent other(static_cast<cocos2d::ScriptEventType>(type), &data);
    EXPECT_EQ(engine->dispatchScriptEvent(&other), 0) << type;
  }
  EXPECT_EQ(engine->dispatchScriptEvent(nullptr), 0);
}

TEST_F(ComponentEventsTest, NodeTouchEventsReachTheNodesTouchHandlers) {
  auto* node = nativeOf<cocos2d::Node>(R"(
    var touched = new cc.Node();
    touched.onTouchEnded = function (touch, event) {
      events.push(["one", touch instanceof cc.Touch, event instanceof cc.EventTouch]);
      return true;
    };
    touched.onTouchesMoved = function (touches, event) { events.push(["all", touches.length]); };
    touched;)");
  ASSERT_NE(node, nullptr);
  auto* touch = new cocos2d::Touch();
  auto* event = new cocos2d::EventTouch();
  // The same touch is listed twice, which is enough for the handler to see a length of 2.
  std::vector<cocos2d::Touch*> touches{touch, touch};
  // The first field selects the handler: 2 reaches onTouchEnded, 1 in the next line reaches
  // onTouchesMoved, and 0 stands for a touch phase this node has no handler for.
  cocos2d::TouchScriptData one{2, node, touch, event};
  cocos2d::TouchesScriptData all{1, node, &touches, event};
  cocos2d::TouchScriptData unhandled{0, node, touch, event};
  cocos2d::ScriptEvent oneEvent(cocos2d::kTouchEvent, &one);
  cocos2d::ScriptEvent allEvent(cocos2d::kTouchesEvent, &all);
  cocos2d::ScriptEvent unhandledEvent(cocos2d::kTouchEvent, &unhandled);
  auto* engine = ScriptingCore::shared();
  EXPECT_EQ(engine->dispatchScriptEvent(&oneEvent), 1);
  // onTouchesMoved returns nothing and the result is still 1, so here the 1 tells that a handler
  // ran, not what it returned.
  EXPECT_EQ(engine->dispatchScriptEvent(&allEvent), 1);
  EXPECT_EQ(engine->dispatchScriptEvent(&unhandledEvent), 0);
  EXPECT_EQ(events(), R"([["one",true,true],["all",2]])");
  event->release();
  // One release is enough although the touch is listed twice: the vector holds plain pointers and
  // no references of its own.
  touch->release();
}

// --- script components -------------------------------------------------------------------

const char* kComponentScript = R"(
  (class Mover extends cc.ComponentJS {
    onEnter() { events.push(["onEnter"].concat([].slice.call(arguments))); }
    onExit() { events.push(["onExit"].concat([].slice.call(arguments))); }
    update(dt) { events.push(["update", dt]); }
    onAdd() { events.push(["onAdd"].concat([].slice.call(arguments))); }
  })
)";

TEST_F(ComponentEventsTest, NativeMessagesOfTheScriptComponent) {
  // Has to come before the cases, since the second one loads this file to get a component to call
  // getScriptObject on.
  writeScript("data/mover.js", kComponentScript);
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"cc.ComponentJS.create({})", "js_cocos2dx_ComponentJS_create : Error processing arguments"},
      {"cc.ComponentJS.create('data/mover.js').getScriptObject(1)",
       "js_cocos2dx_ComponentJS_getScriptObject : wrong number of arguments: 1, was expecting 0"},
      {"cc.ComponentJS.prototype.getScriptObject.call({})",
       "js_cocos2dx_ComponentJS_getScriptObject : Invalid Native Object"},
      {"cc.ComponentJS.prototype.getScriptObject.call(new cc.Component())",
       "js_cocos2dx_ComponentJS_getScriptObject : Invalid Native Object"},
      {"cc.ComponentJS.prototype.ctor.call({})", "js_cocos2d_ComponentJS_ctor : Error processing arguments"},
  };
  // The whole message is compared. A plain object and a cc.Component give the same text as
  // receivers, so being a native object is not enough; it has to be of the right class.
  for (const Case& c : cases) EXPECT_EQ(evalError(c.call), c.message) << c.call;

  // The ctor is called on a stand-alone object whose _ctor records its arguments. Expected are a
  // length of 1 for ctor and for create, a create that scripts cannot overwrite, and a single
  // _ctor call that received both arguments, the extra 2 included.
  JS::RootedValue ctor(cx(), eval(R"(
    var seen = [];
    var host = { _ctor: function () { seen.push([].slice.call(arguments)); } };
    cc.ComponentJS.prototype.ctor.call(host, "data/mover.js", 2);
    [cc.ComponentJS.prototype.ctor.length, cc.ComponentJS.create.length,
     Object.getOwnPropertyDescriptor(cc.ComponentJS, "create").writable, JSON.stringify(seen)].join(" "))"));
  EXPECT_EQ(str(ctor), R"(1 1 false [["data/mover.js",2]])");
}

}  // namespace
