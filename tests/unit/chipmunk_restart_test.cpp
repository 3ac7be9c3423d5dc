// Chipmunk structures across a restart of the script engine: the old
// runtime's owned structures are freed with it (members of spaces included),
// and so is what its script made by handle and never freed; a structure a
// node still holds goes when the node lets go; kept user data is released,
// and the new runtime's cp works.
#include <gtest/gtest.h>

#include "ScriptingCore.h"
#include "extensions/physics-nodes/CCPhysicsSprite.h"
#include "host_fixture.h"
#include "jsb_cp_registry.h"
#include "jsb_cstruct.h"

namespace {

class ChipmunkRestartTest : public HostTest {
 protected:
  void collect() {
    JS_GC(cx(), JS::GCReason::API);
    JS_GC(cx(), JS::GCReason::API);
  }
};

// Runs late (the name sorts late): restarts the shared host.
TEST_F(ChipmunkRestartTest, ZRestartFreesTheOldRuntimesStructures) {
  collect();
  const size_t ownedBefore = jsb_cp_owned_count();
  const size_t freedBefore = jsb_cp_freed_count();
  int32_t bodyId = 0, heldId = 0;
  auto* sprite = cocos2d::extension::PhysicsSprite::create();
  sprite->retain();
  {  // (roots of the old context end before it does)
    JS::RootedValue v(cx(), eval(
        "var __cpKeep = new cp.Space();"
        "var __cpBody = __cpKeep.addBody(new cp.Body(1, 1));"
        "__cpKeep.addShape(new cp.CircleShape(__cpBody, 1, {x: 0, y: 0}));"
        "cp.bodySetUserData(__cpBody.getHandle(), {tag: 1});"
        "var __cpLoose = new cp.PinJoint(new cp.Body(1, 1), new cp.Body(1, 1), {x: 0, y: 0}, {x: 1, y: 0});"
        // Made by handle and never freed: a shape in the space, one outside it, a loose body.
        "cp.spaceAddShape(__cpKeep.getHandle(), cp.circleShapeNew(__cpBody.getHandle(), 2, {x: 0, y: 0}));"
        "cp.boxShapeNew(__cpBody.getHandle(), 1, 1, 0);"
        "cp.bodyNew(1, 1);"
        "__cpBody.getHandle()"));
    bodyId = v.toInt32();
    JS::RootedValue held(cx(), eval("var __cpHeld = new cp.Body(1, 1); __cpHeld.getHandle()"));
    heldId = held.toInt32();
    EXPECT_EQ(jsb_cp_owned_count(), ownedBefore + 7);
    ASSERT_NE(jsb_cp_structure(bodyId), nullptr);
  }
  sprite->setCPBody(static_cast<cpBody*>(jsb_cp_structure(heldId)));

  TearDown();
  ScriptingCore::shared()->rebootEngine();
  SetUp();

  EXPECT_EQ(jsb_cp_freed_count(), freedBefore + 9);
  EXPECT_EQ(jsb_cp_structure(bodyId), nullptr);
  EXPECT_EQ(jsb_handle_table_count(), 0u);
  // The sprite outlived the runtime: its body stays until it lets go.
  ASSERT_EQ(jsb_cp_structure(heldId), sprite->getCPBody());
  EXPECT_EQ(jsb_cp_owned_count(), ownedBefore + 1);
  sprite->release();
  testhost::step();  // (the sprite's autorelease from create)
  EXPECT_EQ(jsb_cp_structure(heldId), nullptr);
  EXPECT_EQ(jsb_cp_owned_count(), ownedBefore);
  EXPECT_EQ(jsb_cp_freed_count(), freedBefore + 10);

  JS::RootedValue after(cx(), eval(
      "(function () {"
      "  const s = new cp.Space(); s.setGravity({x: 0, y: -100});"
      "  const b = s.addBody(new cp.Body(1, 1));"
      "  for (let i = 0; i < 60; i++) s.step(1 / 60);"
      "  return typeof __cpKeep + ',' + Math.round(b.getPosition().y * 100);"
      "})()"));
  EXPECT_EQ(str(after), "undefined,-4917");
}

}  // namespace
