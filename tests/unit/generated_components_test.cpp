// Component containers (no native hands one to scripts, so the tests make one
// and give scripts its wrapper) and the engine side of a few generated natives.
#include <gtest/gtest.h>

#include "2d/CCComponentContainer.h"
#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "host_fixture.h"
#include "jsb_templates.h"
#include "platform/CCDevice.h"

namespace {

// Runs scripts against generated natives and checks the result on both sides, in what the script
// gets back and in the engine object's own state. The fixture makes a node and a container in C++,
// publishes their wrappers as the globals container and owner, and keeps the raw pointers for
// direct checks. Calls that must fail go through evalError, which gives the error text to compare.
// The later tests need no fixture objects and work on the engine's shared director and device
// state instead.
class ComponentContainerTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    owner_ = new cocos2d::Node();
    container_ = new cocos2d::ComponentContainer(owner_);
    // The wrappers are rooted here only for the length of SetUp; afterwards the global properties
    // keep them reachable.
    JS::RootedValue wrapper(cx(), jsb_wrap_native_value(cx(), container_));
    ASSERT_TRUE(wrapper.isObject());
    JS::RootedValue node(cx(), jsb_wrap_native_value(cx(), owner_));
    ASSERT_TRUE(JS_SetProperty(cx(), global(), "container", wrapper));
    ASSERT_TRUE(JS_SetProperty(cx(), global(), "owner", node));
  }
  void TearDown() override {
    // Script lets go first, then the container's proxy is dropped while its native still exists.
    // The container goes before the node it was built on, and the base teardown comes last because
    // eval and cx() need the running host.
    eval("container = undefined; owner = undefined;");
    jsb_drop_proxy_of_native(cx(), container_);
    delete container_;
    owner_->release();
    HostTest::TearDown();
  }

  cocos2d::Node* owner_ = nullptr;
  cocos2d::ComponentContainer* container_ = nullptr;
};

// In the joined list the second add of a and the add of null give false. The unknown name "zz"
// gives null, which join writes as nothing, hence the trailing comma.
TEST_F(ComponentContainerTest, AddFindAndRemoveByComponentNameOrNumber) {
  EXPECT_EQ(str(*std::make_unique<JS::RootedValue>(cx(), eval(R"(
    var a = new cc.Component(); a.setName("a");
    var b = new cc.Component(); b.setName("7");
    var c = new cc.Component(); c.setName("c");
    [container.isEmpty(), container.add(a), container.add(b), container.add(c), container.add(a), container.add(null),
     container.isEmpty(), container.getComponent("a") === a, a.getOwner() === owner, container.getComponent("zz")].join()
  )"))),
            "true,true,true,true,false,false,false,true,true,");
  EXPECT_EQ(container_->size(), 3u);
  // By component, by name, by a number read as a name.
  JS::RootedValue removed(cx(), eval("[container.remove(a), container.remove(a), container.remove('c'), container.remove(7)].join()"));
  // The second removal of a finds it gone. The number 7 matches b, whose name is "7", so all three
  // are out.
  EXPECT_EQ(str(removed), "true,false,true,true");
  EXPECT_TRUE(container_->isEmpty());
  JS::RootedValue owner(cx(), eval("a.getOwner()"));
  EXPECT_TRUE(owner.isNull());
}

TEST_F(ComponentContainerTest, RemoveRefusesPlainObjectsAndOtherKinds) {
  // This one component stays in through every refused call below, so the size of 1 at the end
  // shows that none of them removed it.
  eval("var d = new cc.Component(); d.setName('d'); container.add(d);");
  // The object's toString would set called and give a matching name, so a fallback to removal by
  // name would show.
  EXPECT_EQ(evalError("var called = false; container.remove({toString() { called = true; return 'd'; }})"),
            "Invalid Native Object");
  JS::RootedValue called(cx(), eval("called"));
  EXPECT_FALSE(called.toBoolean()) << "the name form is not tried after an object without a native";
  // One argument of an unsupported type gets the same message as too many arguments.
  EXPECT_EQ(evalError("container.remove(true)"), "js_cocos2dx_ComponentContainer_remove : wrong number of arguments");
  EXPECT_EQ(evalError("container.remove('d', 1)"), "js_cocos2dx_ComponentContainer_remove : wrong number of arguments");
  EXPECT_EQ(evalError("container.remove(new cc.Node())"), "Invalid Native Object");
  // Unlike the wrong objects above, null raises no error and just gives false.
  JS::RootedValue result(cx(), eval("container.remove(null)"));
  EXPECT_FALSE(result.toBoolean());
  EXPECT_EQ(container_->size(), 1u);
  eval("container.removeAll()");
  EXPECT_TRUE(container_->isEmpty());
}

// Counts the engine's calls (the script side of component events is the
// script-event dispatch's business).
class CountingComponent : public cocos2d::Component {
 public:
  void update(float delta) override { updates.push_back(delta); }
  void onAdd() override { ++added; }
  void onRemove() override { ++removed; }
  // The deltas in call order, so one comparison checks both how often and with what value.
  std::vector<float> updates;
  int added = 0;
  int removed = 0;
};

TEST_F(ComponentContainerTest, VisitUpdatesEnabledComponents) {
  auto* on = new CountingComponent();
  auto* off = new CountingComponent();
  on->setName("on");
  off->setName("off");
  off->setEnabled(false);
  // The cast hands the wrapping call a Component pointer rather than one of the test's own type.
  JS::RootedValue onValue(cx(), jsb_wrap_native_value(cx(), static_cast<cocos2d::Component*>(on)));
  JS::RootedValue offValue(cx(), jsb_wrap_native_value(cx(), static_cast<cocos2d::Component*>(off)));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "on", onValue));
  ASSERT_TRUE(JS_SetProperty(cx(), global(), "off", offValue));
  on->release();  // the wrappers hold them now
  off->release();
  eval("container.add(on); container.add(off); container.visit(0.5); container.visit(0.25);");
  // 0.5 and 0.25 are exact in binary, so the floats can be compared for equality.
  EXPECT_EQ(on->updates, (std::vector<float>{0.5f, 0.25f}));
  EXPECT_TRUE(off->updates.empty());
  EXPECT_EQ(on->added, 1);
  EXPECT_EQ(evalError("container.visit('x')"), "js_cocos2dx_ComponentContainer_visit : Error processing arguments");
  // The message ends in get, although script calls getComponent.
  EXPECT_EQ(evalError("container.getComponent()"),
            "js_cocos2dx_ComponentContainer_get : wrong number of arguments: 0, was expecting 1");
  eval("container.removeAll(); on = off = undefined;");
  EXPECT_EQ(on->removed, 1);
}

TEST_F(ComponentContainerTest, TheContainerObjectHoldsNoReferenceOfItsOwn) {
  JS::RootedValue hook(cx(), eval("container.__hook"));
  EXPECT_TRUE(hook.isUndefined());
}

class GeneratedNativesTest : public HostTest {};

// 255 becomes 1, 0 stays 0 and 51 / 255 gives 0.2. The director is shared, so its earlier colour
// is put back.
TEST_F(GeneratedNativesTest, ClearColourChannelsAreDividedBy255) {
  auto* director = cocos2d::Director::getInstance();
  cocos2d::Color4F before = director->getClearColor();
  eval("cc.Director.getInstance().setClearColor({r: 255, g: 0, b: 51, a: 255})");
  EXPECT_EQ(director->getClearColor(), cocos2d::Color4F(1.0f, 0.0f, 0.2f, 1.0f));
  director->setClearColor(before);
}

TEST_F(GeneratedNativesTest, DeviceSettingsReachTheEngine) {
  eval("cc.Device.setAccelerometerEnabled(true); cc.Device.setAccelerometerInterval(0.25); cc.Device.setKeepScreenOn(1);");
  EXPECT_TRUE(cocos2d::Device::isAccelerometerEnabled());
  EXPECT_FLOAT_EQ(cocos2d::Device::getAccelerometerInterval(), 0.25f);
  EXPECT_TRUE(cocos2d::Device::isKeepScreenOn());
  // The vibration time adds up over calls, so only the growth is checked: 0.5 counts and -1 adds
  // nothing.
  double before = cocos2d::Device::getVibrationTime();
  eval("cc.Device.vibrate(0.5); cc.Device.vibrate(-1);");
  EXPECT_DOUBLE_EQ(cocos2d::Device::getVibrationTime(), before + 0.5);
  eval("cc.Device.setAccelerometerEnabled(false); cc.Device.setKeepScreenOn(false);");
}

TEST_F(GeneratedNativesTest, SceneStackNativesForwardToTheEngine) {
  auto* director = cocos2d::Director::getInstance();
  // Other tests may have left scenes on the shared director, so counts are relative to this one.
  size_t before = director->getSceneCount();
  eval("var s1 = new cc.Scene(); cc.Director.getInstance().pushScene(s1);");
  EXPECT_EQ(director->getSceneCount(), before + 1);
  eval("cc.Director.getInstance().pushScene(null);");
  EXPECT_EQ(director->getSceneCount(), before + 1) << "a null scene is passed on and ignored";
  eval("cc.Director.getInstance().popScene();");
  EXPECT_EQ(director->getSceneCount(), before);
  // With no scene before, the pop took the last one, which makes the director ask to end; that
  // request is withdrawn here.
  if (before == 0) director->cancelEnd();
}

}  // namespace
