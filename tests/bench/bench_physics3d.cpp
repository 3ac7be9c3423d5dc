// Cost of the 3D physics bindings.
//   BM_StepScript / BM_StepNative: one stepSimulate(1/60) of 1,000 spheres
//     resting on a box, the scene built and stepped from script against the
//     same scene built and stepped in C++.
//   BM_StepNativeScriptWorld: the script's world of BM_StepScript stepped
//     from C++ (the same scene, without the call from script).
//   BM_RayCastScript / BM_RayCastNative: a hitting world.rayCast from
//     script (its record included) against Bullet's closest-ray test in C++
//     on that world (items/s is casts/s).
//   BM_StepCallbacks / BM_StepQuiet / BM_RecordInScript: a step of 100
//     resting spheres whose collision callbacks are set (100 calls a step)
//     or not, and a script loop making the same records in script and
//     calling the function (items/s is calls/s; the time is that of 100
//     calls). Extra step time per call: (callbacks - quiet) / 100, against
//     the record loop's time / 100.
//   BM_HingeChainScript / BM_HingeChainNative: one step of a chain of 100
//     hinged boxes built from script or in C++.
//   BM_SyncSpritesScript / BM_SyncSpritesNative: one frame's syncing both
//     ways of 1,000 physics sprites of a running scene (the world's step of
//     them is left out: their bodies sleep) against a bare C++ loop copying
//     the same transforms between nodes and bodies.
//   BM_SliderGetter / BM_CoreFloatGetter: getLinearPos against a generated
//     core getter returning a float (cc.Node's getRotationX), per call.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "2d/CCScene.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "bench_support.h"
#include "jsb_proxy.h"
#include "platform/CCFileUtils.h"
#include "physics3d/CCPhysics3D.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

// Casts or getter calls made per benchmark iteration. A batch of 1,000 spreads the one entry from
// C++ into script over many calls, and the native ray loop uses the same count so that the rates
// compare.
constexpr int kCalls = 1000;

// Evaluating this text already builds and settles the three sphere worlds, the chain and the
// slider, so that work falls outside the timed loops; only the sprites' scene waits for
// scriptComponents. The functions that take n run their work n times inside script. The worlds are
// assigned after the literal because their builders, and the callback set on bench.small, are
// reached through bench itself. The slider joins two bodies of bench.small but is added to no
// world, so it does not change that scene's steps.
const char* kSetup = R"(
function translation(x, y, z) { return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]; }
var bench = {
  resting: function (count, settle) {
    var world = new jsb.Physics3DWorld();
    world.setGravity({x: 0, y: -10, z: 0});
    world.addPhysics3DObject(jsb.Physics3DRigidBody.create({mass: 0,
      shape: jsb.Physics3DShape.createBox({x: 100, y: 0.5, z: 100}), originalTransform: translation(0, -0.5, 0)}));
    var sphere = jsb.Physics3DShape.createSphere(0.5);
    var bodies = [];
    for (var i = 0; i < count; i++) {
      var b = jsb.Physics3DRigidBody.create({mass: 1, shape: sphere,
        originalTransform: translation((i % 40) * 1.5 - 30, 0.5, Math.floor(i / 40) * 1.5 - 30)});
      world.addPhysics3DObject(b);
      bodies.push(b);
    }
    for (var s = 0; s < settle; s++) world.stepSimulate(1 / 60);
    return {world: world, bodies: bodies};
  },
  step: function (n) { for (var i = 0; i < n; i++) bench.big.world.stepSimulate(1 / 60); },
  ray: function (n) {
    var from = {x: 0.1, y: 10, z: 0.1}, to = {x: 0.1, y: -10, z: 0.1};
    for (var i = 0; i < n; i++) if (!bench.big.world.rayCast(from, to)) throw new Error("no hit");
  },
  calls: 0,
  // Keeps the record, so that the record made in script is made for real
  // (a record that never escapes is optimised away by the script engine).
  last: null,
  callback: function (info) { bench.calls++; bench.last = info; },
  stepSmall: function (n) { for (var i = 0; i < n; i++) bench.small.world.stepSimulate(1 / 60); },
  stepQuiet: function (n) { for (var i = 0; i < n; i++) bench.quiet.world.stepSimulate(1 / 60); },
  record: function (n) {
    var b = bench.small.bodies[0];
    for (var i = 0; i < n; i++) {
      var p = {localPositionOnA: {x: 0, y: -0.5, z: 0}, localPositionOnB: {x: 0, y: 0.5, z: 0},
               worldPositionOnA: {x: 0, y: 0, z: 0}, worldPositionOnB: {x: 0, y: 0, z: 0},
               worldNormalOnB: {x: 0, y: 1, z: 0}};
      bench.callback.call(null, {objA: b, objB: b, collisionPointList: [p]});
    }
  },
  chain: function () {
    var world = new jsb.Physics3DWorld();
    world.setGravity({x: 0, y: -10, z: 0});
    var shape = jsb.Physics3DShape.createBox({x: 0.5, y: 0.1, z: 0.1});
    var prev = jsb.Physics3DRigidBody.create({mass: 0, shape: shape});
    world.addPhysics3DObject(prev);
    for (var i = 1; i <= 100; i++) {
      var b = jsb.Physics3DRigidBody.create({mass: 1, shape: shape, originalTransform: translation(i, 0, 0),
                                             disableSleep: true});
      world.addPhysics3DObject(b);
      world.addPhysics3DConstraint(jsb.Physics3DHingeConstraint.create(prev, b, {x: 0.5, y: 0, z: 0},
        {x: -0.5, y: 0, z: 0}, {x: 0, y: 0, z: 1}, {x: 0, y: 0, z: 1}));
      prev = b;
    }
    return world;
  },
  stepChain: function (n) { for (var i = 0; i < n; i++) bench.chainWorld.stepSimulate(1 / 60); },
  sprites: function (path) {
    var scene = new cc.Scene();
    scene.initWithPhysics();
    scene.getPhysics3DWorld().setGravity({x: 0, y: 0, z: 0});
    for (var i = 0; i < 1000; i++) {
      var s = jsb.PhysicsSprite3D.create(path, {mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
        originalTransform: translation(i % 40, Math.floor(i / 40), 0)});
      scene.addChild(s);
    }
    return scene;
  },
  slider: null,
  node: new cc.Node(),
  linearPos: function (n) { var s = bench.slider; for (var i = 0; i < n; i++) s.getLinearPos(); },
  rotationX: function (n) { var s = bench.node; for (var i = 0; i < n; i++) s.getRotationX(); },
};
bench.big = bench.resting(1000, 240);
bench.small = bench.resting(100, 240);
bench.quiet = bench.resting(100, 240);
bench.small.bodies.forEach(function (b) { b.setCollisionCallback(bench.callback, null); });
bench.chainWorld = bench.chain();
bench.slider = jsb.Physics3DSliderConstraint.create(bench.small.bodies[0], bench.small.bodies[1], translation(0, 0, 0),
                                                    translation(0, 0, 0), true);
)";

// The function-local static runs the setup once, whichever benchmark comes first, and keeps the
// result. A failed start is therefore remembered and not tried again, and the benchmarks that
// follow are skipped as well.
bool prepare() {
  static bool ready = testhost::prepareScript(kSetup, "bench_physics3d");
  return ready;
}

// The resting scene in C++ (as bench.resting does).
Physics3DWorld* nativeResting(int count, int settle) {
  // Made with new and so not in the autorelease pool: the reference belongs to the caller and
  // survives the pool clearing below.
  auto* world = new Physics3DWorld();
  world->setGravity(Vec3(0, -10, 0));
  Physics3DRigidBodyDes ground;
  ground.shape = Physics3DShape::createBox(Vec3(100, 0.5f, 100));
  Mat4::createTranslation(0, -0.5f, 0, &ground.originalTransform);
  world->addPhysics3DObject(Physics3DRigidBody::create(&ground));
  Physics3DRigidBodyDes des;
  // A mass above zero makes the spheres dynamic; Bullet treats mass 0 as a static body.
  des.mass = 1;
  // One shape is shared by all the spheres, as in the script, so both scenes have the same number
  // of shapes.
  des.shape = Physics3DShape::createSphere(0.5f);
  for (int i = 0; i < count; ++i) {
    // Rows of 40 at a spacing of 1.5; i / 40 is integer division and matches the script's
    // Math.floor. For example i = 41 gives x = 1 * 1.5 - 30 = -28.5 and z = -28.5. With a radius
    // of 0.5, neighbours stand 0.5 apart, so the spheres do not start in contact with one another.
    Mat4::createTranslation((i % 40) * 1.5f - 30, 0.5f, (i / 40) * 1.5f - 30, &des.originalTransform);
    world->addPhysics3DObject(Physics3DRigidBody::create(&des));
  }
  // With settle = 240 this is 4 seconds of simulated time, which lets the spheres come to rest
  // before anything is timed.
  for (int s = 0; s < settle; ++s) world->stepSimulate(1.0f / 60.0f);
  // The create functions return autoreleased objects. Clearing the pool here, after they have been
  // added, drops its references and leaves the world holding the bodies; doing it before the adds
  // would destroy them.
  PoolManager::getInstance()->getCurrentPool()->clear();
  return world;
}

// The count 1 is one world step per iteration, so the time reported is that of a single step, as
// in the native version.
void BM_StepScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "step", 1); }

void BM_StepNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  // The library may call this function several times while it looks for an iteration count. The
  // static keeps the 1,000 spheres and their 240 settling steps from being repeated on each call,
  // and later calls go on from the world as it was left.
  static Physics3DWorld* world = nativeResting(1000, 240);
  for (auto _ : state) world->stepSimulate(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}

// The script's own world (bench.big), stepped from C++: the same scene as
// BM_StepScript's, so the two differ only by the call from script.
void BM_StepNativeScriptWorld(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  // The realm must be entered before the evaluation, and the value is rooted because the collector
  // may run during it.
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  // The result must be an object before toObject is used on it below; a failed evaluation skips
  // the benchmark.
  if (!testhost::evaluate(cx, "bench.big.world", "bench_p3d_world", &rval) || !rval.isObject())
    return state.SkipWithError("no world");
  // The proxy ties a script object to its native one. The cast is unchecked and relies on the
  // expression naming a Physics3DWorld. The raw pointer stays usable through the loop because
  // bench.big still refers to the world.
  auto* world = static_cast<Physics3DWorld*>(jsb_find_proxy_by_jsobject(&rval.toObject())->ptr);
  for (auto _ : state) world->stepSimulate(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}

// Casts against bench.big, the world that BM_StepScript and BM_StepNativeScriptWorld also step.
void BM_RayCastScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "ray", kCalls); }

void BM_RayCastNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  // A world of its own, separate from BM_StepNative's static, built once with the same arguments.
  static Physics3DWorld* world = nativeResting(1000, 240);
  // Going to the Bullet world directly leaves the engine's own rayCast wrapper out of the native
  // figure.
  btDiscreteDynamicsWorld* bt = world->getbtWorld();
  // The vertical ray passes close to the sphere of index 820: column 20 gives x = 20 * 1.5 - 30 =
  // 0 and row 20 gives z = 0. The ray is about 0.14 from that centre, well within the radius of
  // 0.5. These are the end points bench.ray uses.
  const btVector3 from(0.1f, 10, 0.1f), to(0.1f, -10, 0.1f);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      // A new callback for each cast, since it remembers the closest hit fraction so far; a reused
      // one would carry the previous cast's hit into the next.
      btCollisionWorld::ClosestRayResultCallback hit(from, to);
      bt->rayTest(from, to, hit);
      benchmark::DoNotOptimize(hit.m_hitPointWorld);
      // A miss would time a cheaper path than the script's, which throws on a miss, so it ends the
      // benchmark with an error.
      if (!hit.hasHit()) return state.SkipWithError("no hit");
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Steps bench.small, whose bodies all have the callback set; bench.quiet below is built by the
// same call without callbacks, so the difference between the two is the cost of the callbacks.
void BM_StepCallbacks(benchmark::State& state) { benchsupport::callEach(state, prepare(), "stepSmall", 1); }
void BM_StepQuiet(benchmark::State& state) { benchsupport::callEach(state, prepare(), "stepQuiet", 1); }
// 100 matches the number of bodies in bench.small, so one iteration makes as many records as a
// step with callbacks is meant to.
void BM_RecordInScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "record", 100); }

void BM_HingeChainScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "stepChain", 1); }

void BM_HingeChainNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  // Built once by the lambda and kept across repeated calls, so the chain goes on swinging from
  // where the last call left it.
  static Physics3DWorld* world = [] {
    auto* w = new Physics3DWorld();
    w->setGravity(Vec3(0, -10, 0));
    Physics3DShape* shape = Physics3DShape::createBox(Vec3(0.5f, 0.1f, 0.1f));
    Physics3DRigidBodyDes des;
    des.shape = shape;
    // The anchor is created before mass and disableSleep are set, so it takes the descriptor's
    // defaults; moving those lines up would turn the fixed end into a moving link.
    Physics3DRigidBody* prev = Physics3DRigidBody::create(&des);
    w->addPhysics3DObject(prev);
    des.mass = 1;
    // Without this the links could fall asleep once they slow down, and later steps would cost
    // less than earlier ones.
    des.disableSleep = true;
    for (int i = 1; i <= 100; ++i) {
      Mat4::createTranslation(float(i), 0, 0, &des.originalTransform);
      Physics3DRigidBody* b = Physics3DRigidBody::create(&des);
      w->addPhysics3DObject(b);
      // Link i is centred at x = i, so the pivot is at 0.5 from the previous link and at -0.5 from
      // this one. For i = 3 both give x = 2.5, and the joint starts without any error to correct.
      // The axis is z, so gravity swings the chain in the x-y plane.
      w->addPhysics3DConstraint(Physics3DHingeConstraint::create(prev, b, Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0),
                                                                 Vec3(0, 0, 1), Vec3(0, 0, 1)));
      prev = b;
    }
    // Must follow the last use of prev and b, which until they are added are held by the pool
    // alone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    return w;
  }();
  for (auto _ : state) world->stepSimulate(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}

// The physics sprites' scene from script; its components synced both ways.
std::vector<Physics3DComponent*>& scriptComponents() {
  // The scene can be started only once, so both sync benchmarks share this list. The raw pointers
  // depend on the scene staying alive, which bench.scene and the director see to.
  static std::vector<Physics3DComponent*> components = [] {
    std::vector<Physics3DComponent*> out;
    std::string path = FileUtils::getInstance()->getWritablePath() + "bench_p3d_cube.obj";
    // A single triangle is enough of a model: the sync copies transforms and does not depend on
    // the mesh. The file must be written before bench.sprites loads it.
    FileUtils::getInstance()->writeStringToFile(
        "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nf 1 2 3\n", path);
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue rval(cx);
    // Storing the scene in bench keeps it reachable for the collector; the trailing expression
    // makes it the value returned. On failure the list stays empty, which the callers detect by
    // its size.
    if (!testhost::evaluate(cx, "bench.scene = bench.sprites(\"" + path + "\"); bench.scene", "bench_p3d_sprites",
                            &rval) ||
        !rval.isObject())
      return out;
    auto* scene = static_cast<Scene*>(jsb_find_proxy_by_jsobject(&rval.toObject())->ptr);
    Director::getInstance()->runWithScene(scene);
    // runWithScene only queues the scene; this frame makes it the running one, so the sprites have
    // entered it before their components are used.
    Director::getInstance()->mainLoop(1.0f / 60.0f);
    for (Node* child : scene->getChildren()) {
      // The cast passes over children that are not physics sprites, such as the scene's default
      // camera.
      if (auto* sprite = dynamic_cast<PhysicsSprite3D*>(child)) {
        auto* c = static_cast<Physics3DComponent*>(sprite->getComponent(Physics3DComponent::getPhysics3DComponentName()));
        if (c) out.push_back(c);
      }
    }
    return out;
  }();
  return components;
}

void BM_SyncSpritesScript(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  auto& components = scriptComponents();
  // The script makes 1,000 sprites; any other count would make the item rate below wrong.
  if (components.size() != 1000) return state.SkipWithError("no sprites");
  for (auto _ : state) {
    // All nodes are pushed to their bodies before any body is read back, the order a world step
    // between the two passes would need.
    for (Physics3DComponent* c : components) c->preSimulate();
    for (Physics3DComponent* c : components) c->postSimulate();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SyncSpritesNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  auto& components = scriptComponents();
  if (components.size() != 1000) return state.SkipWithError("no sprites");
  for (auto _ : state) {
    for (Physics3DComponent* c : components) {
      Node* node = c->getOwner();
      // First direction: the node's world transform goes to its body, with none of the component's
      // own work around it.
      c->getPhysics3DObject()->setWorldTransform(node->getNodeToWorldTransform());
    }
    for (Physics3DComponent* c : components) {
      Node* node = c->getOwner();
      Mat4 m = c->getPhysics3DObject()->getWorldTransform();
      Vec3 scale, t;
      Quaternion q;
      // The scale is taken out and dropped, so only position and rotation return to the node.
      m.decompose(&scale, &q, &t);
      // World values are written as local ones, which suits sprites that are direct children of
      // the scene; under a transformed parent they would first have to be converted.
      node->setPosition3D(t);
      node->setRotationQuat(q);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// Both getters run in the same kind of script loop, with the object held in a local, so the loop's
// own cost is alike and the difference lies in the calls.
void BM_SliderGetter(benchmark::State& state) { benchsupport::callEach(state, prepare(), "linearPos", kCalls); }
void BM_CoreFloatGetter(benchmark::State& state) { benchsupport::callEach(state, prepare(), "rotationX", kCalls); }

}  // namespace

// The unit changes only how times are printed; the item rates are unaffected.
BENCHMARK(BM_StepScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepNativeScriptWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayCastScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayCastNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepCallbacks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepQuiet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordInScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HingeChainScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HingeChainNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncSpritesScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncSpritesNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliderGetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoreFloatGetter)->Unit(benchmark::kMicrosecond);
