// The 3D physics engine on Bullet where the native side is the point: the
// engine's world against the same scene in bare Bullet, sweeps (no script
// form), and every order of letting go of worlds, bodies, shapes and joints.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/CCAutoreleasePool.h"
#include "base/CCRef.h"
#include "physics3d/CCPhysics3D.h"

using namespace cocos2d;

namespace {

Mat4 at(float x, float y, float z) {
  Mat4 m;
  Mat4::createTranslation(x, y, z, &m);
  return m;
}

// A body of `shape` (released by the caller's pool through autorelease).
Physics3DRigidBody* body(Physics3DShape* shape, float mass, const Mat4& transform) {
  // The description lives on this stack frame and is only needed for the create call. A mass of 0
  // gives a body that does not move, which is how the ground and the wall below are made.
  Physics3DRigidBodyDes des;
  des.mass = mass;
  des.shape = shape;
  des.originalTransform = transform;
  auto* b = Physics3DRigidBody::create(&des);
  // This reference belongs to the caller, so the body outlives a clear of the autorelease pool and
  // every call of this helper needs a matching release.
  b->retain();
  return b;
}

// The sphere-on-box scene in bare Bullet: y after each of `steps` steps and
// the first step with a contact point.
struct BareRun {
  std::vector<float> y;
  // Steps count from 1, so 0 means no contact so far; the height after step i is y[i - 1].
  int firstContact = 0;
};

BareRun bareSphereOnBox(int steps) {
  // The world keeps pointers to the four objects declared before it. Locals are destroyed in
  // reverse order, so the world goes first and they must stay above it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -10, 0));
  btSphereShape sphere(0.5f);
  btBoxShape box(btVector3(10, 0.5f, 10));
  btVector3 inertia(0, 0, 0);
  // For mass 1 and radius 0.5 this gives 0.4 * 1 * 0.25 = 0.1 on each axis; with zero inertia
  // Bullet would not let the ball turn.
  sphere.calculateLocalInertia(1, inertia);
  btRigidBody::btRigidBodyConstructionInfo ballInfo(1, nullptr, &sphere, inertia);
  ballInfo.m_startWorldTransform.setOrigin(btVector3(0, 5, 0));
  btRigidBody ball(ballInfo);
  btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &box);
  // The box is 0.5 high either side of its centre, so its top lies at y = 0 and the ball touches
  // it when its centre reaches 0.5.
  groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
  btRigidBody ground(groundInfo);
  world.addRigidBody(&ball);
  world.addRigidBody(&ground);
  BareRun run;
  for (int i = 1; i <= steps; ++i) {
    // The time passed equals Bullet's default fixed step, so a call is meant to run one internal
    // step and the index i matches the simulated steps.
    world.stepSimulation(1.0f / 60.0f);
    run.y.push_back(ball.getWorldTransform().getOrigin().y());
    for (int m = 0; m < dispatcher.getNumManifolds() && !run.firstContact; ++m) {
      // A manifold can exist as soon as the bounding boxes overlap, so only one that holds points
      // counts as a contact.
      if (dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0) run.firstContact = i;
    }
  }
  // The bodies are declared after the world and die before it; left in, they would be dangling
  // pointers when the world cleans up.
  world.removeRigidBody(&ball);
  world.removeRigidBody(&ground);
  return run;
}

}  // namespace

// Outside the anonymous namespace: the generated test classes derive from it.
class Physics3DEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Objects left in the pool by earlier code are freed before counting, otherwise their later
    // release would upset the comparison in TearDown.
    PoolManager::getInstance()->getCurrentPool()->clear();
    _live = Ref::liveObjectCount();
  }
  void TearDown() override {
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Ref::liveObjectCount(), _live) << "every object was freed";
  }
  int64_t _live = 0;
};

TEST_F(Physics3DEngineTest, TheWorldRunsAsBareBullet) {
  const BareRun bare = bareSphereOnBox(120);
  // Each step adds to the speed first, so free fall gives y = 5 - n(n + 1) / 720: 0.567 after step
  // 56 and 0.408 after step 57. Collisions are looked for before the bodies move, so step 58 is
  // the first to see the overlap.
  EXPECT_EQ(bare.firstContact, 58);
  EXPECT_NEAR(bare.y[59], 0.453067f, 1e-5f);

  auto* world = new Physics3DWorld();
  world->setGravity(Vec3(0, -10, 0));
  auto* sphere = new Physics3DShape();
  ASSERT_TRUE(sphere->initSphere(0.5f));
  auto* box = new Physics3DShape();
  ASSERT_TRUE(box->initBox(Vec3(10, 0.5f, 10)));
  Physics3DRigidBody* ball = body(sphere, 1, at(0, 5, 0));
  Physics3DRigidBody* ground = body(box, 0, at(0, -0.5f, 0));
  // The bodies go on using the shapes, so from here their own references keep them alive.
  sphere->release();
  box->release();
  world->addPhysics3DObject(ball);
  world->addPhysics3DObject(ground);
  // The callback runs inside stepSimulate and reads step by reference, so the counter is declared
  // outside the loop.
  int firstContact = 0, step = 0;
  ball->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
    if (!firstContact) firstContact = step;
    EXPECT_FALSE(info.collisionPointList.empty());
  });
  for (step = 1; step <= 120; ++step) {
    world->stepSimulate(1.0f / 60.0f);
    // Matrices are stored by column, so element 13 is the y translation.
    EXPECT_FLOAT_EQ(ball->getWorldTransform().m[13], bare.y[step - 1]) << "step " << step;
  }
  EXPECT_EQ(firstContact, bare.firstContact);
  ball->release();
  ground->release();
  world->release();
}

TEST_F(Physics3DEngineTest, SweepsHitTheClosestObject) {
  auto* world = new Physics3DWorld();
  auto* box = new Physics3DShape();
  ASSERT_TRUE(box->initBox(Vec3(1, 1, 1)));
  Physics3DRigidBody* wall = body(box, 0, at(5, 0, 0));
  world->addPhysics3DObject(wall);
  auto* sphere = new Physics3DShape();
  ASSERT_TRUE(sphere->initSphere(0.5f));
  Physics3DWorld::HitResult hit;
  ASSERT_TRUE(world->sweepShape(sphere, at(0, 0, 0), at(10, 0, 0), &hit));
  // The hit position is the touching point on the wall's near face, 5 - 1 = 4, not the sphere's
  // centre, which is then at 3.5. The normal points back towards the sphere.
  EXPECT_NEAR(hit.hitPosition.x, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.hitNormal.x, -1.0f, 1e-3f);
  EXPECT_EQ(hit.hitObj, wall);
  // At y = 5 the sphere reaches down to 4.5, while the wall ends at y = 1.
  EXPECT_FALSE(world->sweepShape(sphere, at(0, 5, 0), at(10, 5, 0), &hit));
  EXPECT_FALSE(world->sweepShape(nullptr, at(0, 0, 0), at(10, 0, 0), &hit));
  auto* mesh = new Physics3DShape();
  const Vec3 tri[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
  ASSERT_TRUE(mesh->initMesh(tri, 3));
  EXPECT_FALSE(world->sweepShape(mesh, at(0, 0, 0), at(10, 0, 0), &hit)) << "only convex shapes sweep";
  mesh->release();
  sphere->release();
  box->release();
  wall->release();
  world->release();
}

TEST_F(Physics3DEngineTest, ShapesKeepTheirOwnData) {
  std::vector<float> heights = {0, 0, 0, 0, 2, 0, 0, 0, 0};
  std::vector<Vec3> points = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(0, 0, 5)};
  auto* field = Physics3DShape::createHeightfield(3, 3, heights.data(), 1, 0, 2, true, false);
  auto* mesh = Physics3DShape::createMesh(points.data(), 3);
  field->retain();
  mesh->retain();
  // The sizes stay the same, so the buffers are overwritten in place and a shape still reading
  // them would see 100.
  heights.assign(heights.size(), 100.0f);
  points.assign(points.size(), Vec3(100, 100, 100));
  for (auto [shape, y] : {std::pair{field, 1.0f}, std::pair{mesh, 0.0f}}) {
    auto* world = new Physics3DWorld();
    Physics3DRigidBody* b = body(shape, 0, Mat4::IDENTITY);
    world->addPhysics3DObject(b);
    Physics3DWorld::HitResult hit;
    ASSERT_TRUE(world->rayCast(Vec3(0, 10, 0), Vec3(0, -10, 0), &hit));
    // Bullet centres a height field on the middle of its range, here 1, so the middle sample of 2
    // lies at y = 1. The triangle is flat at y = 0.
    EXPECT_NEAR(hit.hitPosition.y, y, 1e-5f);
    b->release();
    world->release();
  }
  field->release();
  mesh->release();
}

// Joints and bodies let go of in every order: nothing dangles, everything goes.
TEST_F(Physics3DEngineTest, FreeingInAnyOrderIsSafe) {
  for (int order = 0; order < 4; ++order) {
    auto* world = new Physics3DWorld();
    auto* shape = new Physics3DShape();
    ASSERT_TRUE(shape->initBox(Vec3(0.5f, 0.5f, 0.5f)));
    Physics3DRigidBody* a = body(shape, 1, at(1, 0, 0));
    Physics3DRigidBody* b = body(shape, 0, at(0, 0, 0));
    shape->release();
    // Both pivots meet at the world origin, since a stands at x = 1 and its pivot is at -1, so the
    // joint starts satisfied.
    auto* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(-1, 0, 0), Vec3(0, 0, 0));
    ASSERT_NE(joint, nullptr);
    joint->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();  // only the test and the world hold it
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    world->addPhysics3DConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 1u);
    // A third body lists the joint too (its list only).
    Physics3DRigidBody* c = body(a->getPhysicsShape(), 1, at(3, 0, 0));
    c->addConstraint(joint);
    world->stepSimulate(1.0f / 60.0f);
    switch (order) {
      case 0:  // the world first
        world->release();
        // The test still holds the bodies and the joint, so they outlive the world and their
        // pointers back to it must be cleared.
        EXPECT_EQ(a->getPhysicsWorld(), nullptr);
        EXPECT_EQ(joint->getPhysicsWorld(), nullptr);
        joint->release();
        a->release();
        b->release();
        c->release();
        break;
      case 1:  // the bodies first, then the joint, then the world
        // Only a is taken out; b is still in the world when the test lets go of it, and the later
        // step runs with what remains.
        world->removePhysics3DObject(a);
        world->stepSimulate(1.0f / 60.0f);
        a->release();
        b->release();
        c->release();
        joint->release();
        world->stepSimulate(1.0f / 60.0f);
        world->release();
        break;
      case 2:  // the joint first: the world and the lists still hold it
        joint->release();
        // The joint is reached through the list of a, because the test has already given up its
        // own reference.
        world->removePhysics3DConstraint(a->getConstraint(0));
        EXPECT_EQ(a->getConstraintCount(), 0u);
        EXPECT_EQ(c->getConstraintCount(), 0u) << "the joint left every list as it died";
        c->release();
        a->release();
        b->release();
        world->release();
        break;
      default:  // a listing body goes before the joint
        // The list of c still names the joint here, so the joint must forget c, or its own end
        // would reach into a freed body.
        c->release();
        world->removeAllPhysics3DConstraints();
        joint->release();
        world->removeAllPhysics3DObjects();
        a->release();
        b->release();
        world->release();
        break;
    }
  }
}
