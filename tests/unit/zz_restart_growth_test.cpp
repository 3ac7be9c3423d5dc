// Restarts give back what a run of the game took: a hundred restarts of a
// scene with sprites, schedules, actions, buttons and a physics space leave
// the process within a few megabytes of its size after the first one.
// (The file name sorts last: the restarts run after every other test of a
// one-process run.)
#include <cstdio>

#include "ScriptingCore.h"
#include "host_fixture.h"

namespace {

class RestartGrowthTest : public HostTest {};

// A scene of the kinds of objects a game keeps, running for a few frames.
const char* kScene = R"(
  (function () {
    var scene = new cc.Scene();
    var space = new cp.Space();
    space.setGravity({x: 0, y: -100});
    for (var i = 0; i < 20; i++) {
      var sprite = new cc.Sprite("images/quad.png");
      sprite.setPosition(20 + i * 10, 100);
      sprite.schedule(function () {}, 0);
      sprite.runAction(cc.MoveBy.create(1, {x: 10, y: 0}));
      scene.addChild(sprite);
      var body = new cp.Body(1, 10);
      body.setPosition({x: i * 10, y: 100});
      space.addBody(body);
      space.addShape(new cp.CircleShape(body, 4, {x: 0, y: 0}));
    }
    for (var j = 0; j < 5; j++) {
      var button = new ccui.Button();
      button.addTouchEventListener(function () {});
      button.addClickEventListener(function () {});
      scene.addChild(button);
    }
    scene.addChild(new cc.LabelTTF("score 0", "Arial", 18));
    scene.addChild(new cc.TMXTiledMap("maps/ortho.tmx"));
    scene.addChild(new cc.ParticleSystem("res/fire.plist"));
    var crate = new cc.PhysicsSprite("images/quad.png");
    crate._setCPBody(new cp.Body(1, 1).getHandle());
    scene.addChild(crate);
    var debug = new cc.PhysicsDebugNode();
    debug._setSpace(space.getHandle());
    scene.addChild(debug);
    scene.schedule(function (dt) { space.step(dt); }, 0);
    var director = cc.Director.getInstance();
    if (director.getRunningScene()) director.replaceScene(scene);
    else director.runWithScene(scene);
  })();
)";

TEST_F(RestartGrowthTest, HundredRestartsStayWithinFiveMegabytesOfTheFirst) {
  auto cycle = [&]() {
    eval(kScene);
    testhost::step(5);
    eval("__restartVM()");
    // The restart happens at the next frame, outside any script.
    TearDown();
    testhost::step();
    SetUp();
    ASSERT_TRUE(ScriptingCore::shared()->isRunning());
  };
  cycle();
  const size_t afterFirst = testhost::residentBytes();
  for (int i = 1; i < 100; ++i) cycle();
  const size_t afterHundred = testhost::residentBytes();
  const double grownMb = (static_cast<double>(afterHundred) - static_cast<double>(afterFirst)) / (1024.0 * 1024.0);
  std::printf("resident after the first restart %.1f MB, after 100 %.1f MB\n", afterFirst / 1048576.0,
              afterHundred / 1048576.0);
  EXPECT_LT(grownMb, 5.0) << "resident after the first restart " << afterFirst << ", after 100 " << afterHundred;
}

}  // namespace
