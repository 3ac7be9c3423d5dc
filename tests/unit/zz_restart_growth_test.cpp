// Restarts give back what a run of the game took: a hundred restarts of a
// scene with sprites, schedules, actions, buttons and a physics space leave
// the process within a few megabytes of its size after the first one.
// (The file name sorts last: the restarts run after every other test of a
// one-process run.)
#include <malloc.h>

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
    space.gravity = cp.v(0, -100);
    for (var i = 0; i < 20; i++) {
      var sprite = new cc.Sprite("images/quad.png");
      sprite.setPosition(20 + i * 10, 100);
      sprite.schedule(function () {}, 0);
      sprite.runAction(cc.moveBy(1, 10, 0));
      scene.addChild(sprite);
      var body = new cp.Body(1, 10);
      body.setPosition(cp.v(i * 10, 100));
      space.addBody(body);
      space.addShape(new cp.CircleShape(body, 4, cp.v(0, 0)));
    }
    for (var j = 0; j < 5; j++) {
      var button = new ccui.Button();
      button.addTouchEventListener(function () {});
      button.addClickEventListener(function () {});
      scene.addChild(button);
    }
    scene.schedule(function (dt) { space.step(dt); }, 0);
    cc.director.runScene(scene);
  })();
)";

// Heap in use plus what is mapped outside the heap, after giving freed pages back.
size_t processBytes() {
  malloc_trim(0);
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * 4096;
}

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
  const size_t afterFirst = processBytes();
  for (int i = 1; i < 100; ++i) cycle();
  const size_t afterHundred = processBytes();
  const double grownMb = (static_cast<double>(afterHundred) - static_cast<double>(afterFirst)) / (1024.0 * 1024.0);
  RecordProperty("grown_mb_x100", static_cast<int>(grownMb * 100));
  EXPECT_LT(grownMb, 5.0) << "resident after the first restart " << afterFirst << ", after 100 " << afterHundred;
}

}  // namespace
