/*
 * Puts Bullet's dynamics world behind the engine's reference-counted objects, joints and
 * components. Objects and joints are held in lists of their own, apart from what Bullet holds, and
 * refreshConstraints() decides after each change of objects or joints which joints Bullet may see.
 * stepSimulate() drives a frame: components before the step, Bullet's step, components after it,
 * then the collision callbacks. Since those callbacks may change or drop nearly anything, the step
 * works on copied lists and holds what it touches until it is done. Ray casts, shape sweeps and
 * debug lines read the same Bullet world.
 */
#include "physics3d/CCPhysics3DWorld.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <memory>
#include <new>

#include "2d/CCScene.h"
#include "CCPhysics3DBullet.h"
#include "base/CCDirector.h"
#include "base/CCRefHolder.h"
#include "base/ccRefHold.h"
#include "base/CCScriptSupport.h"
#include "platform/CCCommon.h"
#include "physics3d/CCPhysics3DComponent.h"
#include "physics3d/CCPhysics3DConstraint.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysics3DShape.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

using physics3d::finite;
using physics3d::fromBt;
using physics3d::toBt;

// Held by Physics3DWorld::Bullet, so named outside the anonymous namespace.
namespace physics3d_world_detail {

// Collects Bullet's debug lines.
class LineCollector : public btIDebugDraw {
 public:
  // Two entries for each line, start then end, while colors has one: line n is lines[2n] and
  // lines[2n + 1] with colors[n].
  std::vector<Vec3> lines;
  std::vector<Vec3> colors;

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    lines.push_back(fromBt(from));
    lines.push_back(fromBt(to));
    colors.push_back(fromBt(color));
  }
  // Contact points, warnings and text are dropped, but Bullet declares these methods pure virtual,
  // so each needs a body.
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int debugMode) override { _mode = debugMode; }
  int getDebugMode() const override { return _mode; }

 private:
  int _mode = DBG_DrawWireframe | DBG_DrawConstraints;
};

}  // namespace physics3d_world_detail

using physics3d_world_detail::LineCollector;

namespace {

// Before main, and so before the engine makes any Bullet object.
[[maybe_unused]] const bool s_bulletMemoryCounted = (physics3d::countBulletMemory(), true);

// Objects of a Bullet object: every Bullet object this engine makes points
// back at its physics object.
Physics3DObject* objectOf(const btCollisionObject* object) {
  // The void pointer is cast straight back, so what is stored must have been a Physics3DObject
  // pointer, not one to a derived class whose address could differ.
  return object ? static_cast<Physics3DObject*>(object->getUserPointer()) : nullptr;
}

// Each retain here is paired with one endCallHold() in releaseAllCallHolds(), which must be given
// the same unchanged list.
template <class T>
void retainAll(const std::vector<T*>& list) {
  for (T* item : list) item->retain();
}
// (holds for the length of a step)
template <class T>
void releaseAllCallHolds(const std::vector<T*>& list) {
  for (T* item : list) item->endCallHold();
}

// Links (or unlinks) the script object of `object` to that of `holder`, its
// script holder while it is in a world (the world's scene, or the world).
void linkToHolder(Ref* holder, Physics3DObject* object, bool link) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine || !holder) return;
  if (link)
    engine->linkNativeRef(holder, object);
  else
    engine->unlinkNativeRef(holder, object);
}

}  // namespace

// Everything Bullet needs for one world. Members are built from top to bottom and destroyed in
// reverse, and the dispatcher and the world keep pointers to members above them, so the order of
// these declarations matters.
struct Physics3DWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  LineCollector drawer;
  // The storage of the last collision pass's records, kept for the next.
  std::vector<Physics3DCollisionInfo> spareRecords;

  Bullet() { world.setDebugDrawer(&drawer); }
};

Ref* Physics3DWorld::structuralHolder() const { return sceneOfPhysics3DWorld(this); }

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDes* info) {
  auto* world = new (std::nothrow) Physics3DWorld();
  if (world && world->init(info)) {
    world->autorelease();
    return world;
  }
  delete world;
  return nullptr;
}

// Runs init() with the defaults, so a world has its gravity and debug setting even before create()
// runs init() again with the caller's description.
Physics3DWorld::Physics3DWorld() : _bullet(new Bullet()) { init(nullptr); }

// Joints go before objects, so that Bullet never holds a joint whose body has left and
// refreshConstraints() has nothing to walk for each object. The components are not owned here;
// their link back is cleared so that none keeps a pointer to a dead world.
Physics3DWorld::~Physics3DWorld() {
  removeAllPhysics3DConstraints();
  removeAllPhysics3DObjects();
  for (Physics3DComponent* component : _components) component->_syncWorld = nullptr;
  _components.clear();
}

bool Physics3DWorld::init(Physics3DWorldDes* info) {
  Physics3DWorldDes defaults;
  if (!info) info = &defaults;
  setGravity(info->gravity);
  setDebugDrawEnable(info->isDebugDrawEnabled);
  return true;
}

btDiscreteDynamicsWorld* Physics3DWorld::getbtWorld() const { return &_bullet->world; }

// The one mask serves as both Bullet's group and its mask, so two objects can collide when their
// masks share a bit: 1 and 3 share bit 1 and meet, 1 and 2 share none and pass through each other.
// Rigid bodies need their own call, as Bullet keeps a separate list of the bodies it moves.
void Physics3DWorld::addToBullet(Physics3DObject* physicsObj) {
  btCollisionObject* object = physicsObj->getCollisionObject();
  const int filter = static_cast<int>(physicsObj->getMask());
  if (auto* body = btRigidBody::upcast(object)) {
    _bullet->world.addRigidBody(body, filter, filter);
  } else if (object) {
    _bullet->world.addCollisionObject(object, filter, filter);
  }
}

void Physics3DWorld::removeFromBullet(Physics3DObject* physicsObj) {
  btCollisionObject* object = physicsObj->getCollisionObject();
  if (auto* body = btRigidBody::upcast(object)) {
    _bullet->world.removeRigidBody(body);
  } else if (object) {
    _bullet->world.removeCollisionObject(object);
  }
}

void Physics3DWorld::addPhysics3DObject(Physics3DObject* physicsObj) {
  if (!physicsObj || !physicsObj->getCollisionObject() || physicsObj->_physicsWorld == this) return;
  // Taken before the object leaves its old world, whose release could otherwise be the last one.
  physicsObj->retain();
  if (physicsObj->_physicsWorld) physicsObj->_physicsWorld->removePhysics3DObject(physicsObj);
  try {
    _objects.push_back(physicsObj);  // takes over the reference above
  } catch (...) {
    physicsObj->release();
    throw;
  }
  try {
    addToBullet(physicsObj);
  } catch (...) {
    // Bullet had no memory for it: whatever it took in goes again.
    removeFromBullet(physicsObj);
    _objects.pop_back();
    physicsObj->release();
    throw;
  }
  // Set before refreshConstraints(), which compares each body's world with this one: joints that
  // waited for this object enter Bullet there.
  physicsObj->_physicsWorld = this;
  linkToHolder(scriptHolderOf(physicsObj), physicsObj, true);
  refreshConstraints();
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* physicsObj) {
  if (!physicsObj || physicsObj->_physicsWorld != this) return;
  auto it = std::find(_objects.begin(), _objects.end(), physicsObj);
  if (it == _objects.end()) return;
  _objects.erase(it);
  // Looked up while the object still counts as being in this world, because the link to undo is
  // the one made for that holder.
  Ref* holder = scriptHolderOf(physicsObj);
  // Cleared before refreshConstraints(), so that joints on this object are found not ready and are
  // detached while Bullet still has the body.
  physicsObj->_physicsWorld = nullptr;
  refreshConstraints();  // joints that need the object leave Bullet's world first
  removeFromBullet(physicsObj);
  linkToHolder(holder, physicsObj, false);
  // Gives back the list's reference and may destroy the object, so it comes last.
  physicsObj->release();
}

// Ends only because each listed object has _physicsWorld set to this world; for another one
// removePhysics3DObject() would return early and the list would not shrink. Taking from the back
// spares moving the rest.
void Physics3DWorld::removeAllPhysics3DObjects() {
  while (!_objects.empty()) removePhysics3DObject(_objects.back());
}

// _inBullet makes this and detachConstraint() harmless to repeat, so refreshConstraints() can call
// them for every joint without adding one to Bullet twice.
void Physics3DWorld::attachConstraint(Physics3DConstraint* constraint) {
  if (constraint->_inBullet) return;
  try {
    _bullet->world.addConstraint(constraint->_constraint, constraint->_disableCollisions);
  } catch (...) {
    _bullet->world.removeConstraint(constraint->_constraint);  // what it took in goes again
    throw;
  }
  constraint->_inBullet = true;
}

void Physics3DWorld::detachConstraint(Physics3DConstraint* constraint) {
  if (!constraint->_inBullet) return;
  _bullet->world.removeConstraint(constraint->_constraint);
  constraint->_inBullet = false;
}

// A joint is in Bullet's world while each of its bodies is in this one.
void Physics3DWorld::refreshConstraints() {
  for (Physics3DConstraint* constraint : _constraints) {
    Physics3DRigidBody* a = constraint->getBodyA();
    Physics3DRigidBody* b = constraint->getBodyB();
    // A joint needs a first body; without a second one it ties the first to the world and is ready
    // as soon as that body is here. With two bodies, adding the first leaves the joint out and
    // adding the second lets it in.
    const bool ready = a && a->getPhysicsWorld() == this && (!b || b->getPhysicsWorld() == this);
    if (ready) {
      attachConstraint(constraint);
    } else {
      detachConstraint(constraint);
    }
  }
}

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs) {
  // A joint already in this world is left alone, including its collision setting: to change that,
  // remove the joint and add it again.
  if (!constraint || !constraint->_constraint || constraint->_world == this) return;
  // Keeps the joint alive between leaving the old world's list and entering this one.
  RefHold hold(constraint);
  if (constraint->_world) constraint->_world->removePhysics3DConstraint(constraint);
  _constraints.pushBack(constraint);
  constraint->_world = this;
  // Stored on the joint rather than passed on, since Bullet may get the joint only later, when its
  // second body arrives.
  constraint->_disableCollisions = disableCollisionsBetweenLinkedObjs;
  if (constraint->getBodyA()) constraint->getBodyA()->addConstraint(constraint);
  if (constraint->getBodyB()) constraint->getBodyB()->addConstraint(constraint);
  refreshConstraints();
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint) {
  if (!constraint || constraint->_world != this) return;
  const long index = _constraints.getIndex(constraint);
  if (index < 0) return;
  // Erasing from the list may drop the last other reference, and the joint is still used below to
  // tell its bodies.
  RefHold hold(constraint);
  detachConstraint(constraint);
  _constraints.erase(static_cast<size_t>(index));
  constraint->_world = nullptr;
  if (constraint->getBodyA()) constraint->getBodyA()->removeConstraint(constraint);
  if (constraint->getBodyB()) constraint->getBodyB()->removeConstraint(constraint);
}

// Relies on each listed joint having _world set to this world, as removeAllPhysics3DObjects() does
// for objects.
void Physics3DWorld::removeAllPhysics3DConstraints() {
  while (!_constraints.empty()) removePhysics3DConstraint(_constraints.back());
}

void Physics3DWorld::stepSimulate(float dt) {
  if (!finite(dt)) return;
  // Bullet counts whole fixed steps of the time in an int: keep it in range.
  dt = std::min(std::max(dt, 0.0f), 1.0e6f);
  _elapsed += dt;
  retain();  // a collision callback may let go of the world
  // A copy, since a component may register or unregister others while it runs. The _syncWorld
  // tests in both loops pass over those that have left this world in the meantime.
  std::vector<Physics3DComponent*> components(_components);
  retainAll(components);
  for (Physics3DComponent* component : components) {
    if (component->_syncWorld == this) component->preSimulate();
  }
  try {
    _bullet->world.stepSimulation(dt);
  } catch (const std::bad_alloc&) {
    // Bullet's allocator found no memory: the step ends where it was, and
    // the world stays usable for the next one.
    log("Physics3DWorld: the step failed: out of memory");
  }
  for (Physics3DComponent* component : components) {
    if (component->_syncWorld == this) component->postSimulate();
  }
  releaseAllCallHolds(components);
  if (needCollisionChecking()) collisionChecking();
  // Ends the hold taken by retain() above. The world may be gone afterwards, so no member may be
  // touched after this.
  endCallHold();
}

void Physics3DWorld::setDebugDrawEnable(bool enableDebugDraw) { _debugDrawEnabled = enableDebugDraw; }

// The points of the last debugDraw() that drew; the reference stays, but its content is replaced
// by the next one.
const std::vector<Vec3>& Physics3DWorld::getDebugLines() const { return _bullet->drawer.lines; }

void Physics3DWorld::debugDraw(Renderer* renderer) {
  if (!_debugDrawEnabled || !renderer) return;
  _bullet->drawer.lines.clear();
  _bullet->drawer.colors.clear();
  _bullet->world.debugDrawWorld();
  if (_bullet->drawer.lines.empty()) return;
  // Copies shared with the queued function, because the drawer's own vectors are cleared by the
  // next debugDraw(), whenever the function runs.
  auto lines = std::make_shared<std::vector<Vec3>>(_bullet->drawer.lines);
  auto colors = std::make_shared<std::vector<Vec3>>(_bullet->drawer.colors);
  renderer->addFunction([renderer, lines, colors]() {
    if (!glfwGetCurrentContext()) return;
    // Back to the fixed pipeline, which the matrix, colour and vertex calls below depend on.
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(renderer->getProjection().m);
    glMatrixMode(GL_MODELVIEW);
    // Bullet gives the points in world space, so no model transform applies and the renderer's
    // projection matrix must do the rest.
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (size_t i = 0; i + 1 < lines->size(); i += 2) {
      // i steps over points in pairs, so at i = 4 the third line is drawn with colour 2.
      const Vec3& c = (*colors)[i / 2];
      glColor4f(c.x, c.y, c.z, 1.0f);
      glVertex3f((*lines)[i].x, (*lines)[i].y, (*lines)[i].z);
      glVertex3f((*lines)[i + 1].x, (*lines)[i + 1].y, (*lines)[i + 1].z);
    }
    glEnd();
    glColor4f(1, 1, 1, 1);
  });
}

// Finds the nearest hit between the two points. A null result asks only whether something is hit;
// on a miss, result is left untouched. The object in it is not retained for the caller.
bool Physics3DWorld::rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result) {
  if (!finite(startPos) || !finite(endPos)) return false;
  const btVector3 from = toBt(startPos), to = toBt(endPos);
  btCollisionWorld::ClosestRayResultCallback callback(from, to);
  // Every object is seen, whatever its mask.
  callback.m_collisionFilterGroup = -1;
  callback.m_collisionFilterMask = -1;
  _bullet->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return false;
  if (result) {
    result->hitPosition = fromBt(callback.m_hitPointWorld);
    result->hitNormal = fromBt(callback.m_hitNormalWorld);
    result->hitObj = objectOf(callback.m_collisionObject);
  }
  return true;
}

bool Physics3DWorld::sweepShape(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform,
                                HitResult* result) {
  // Bullet can sweep convex shapes only, and the cast to btConvexShape below relies on this test.
  if (!shape || !shape->getbtShape() || !shape->getbtShape()->isConvex()) return false;
  if (!finite(startTransform) || !finite(endTransform)) return false;
  const btTransform from = toBt(startTransform), to = toBt(endTransform);
  btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
  // All bits are set in both: Bullet ANDs each side's group with the other's mask, so an object of
  // mask 4 gives 4 both ways and is tested.
  callback.m_collisionFilterGroup = -1;
  callback.m_collisionFilterMask = -1;
  _bullet->world.convexSweepTest(static_cast<btConvexShape*>(shape->getbtShape()), from, to, callback);
  if (!callback.hasHit()) return false;
  if (result) {
    result->hitPosition = fromBt(callback.m_hitPointWorld);
    result->hitNormal = fromBt(callback.m_hitNormalWorld);
    result->hitObj = objectOf(callback.m_hitCollisionObject);
  }
  return true;
}

void Physics3DWorld::setGravity(const Vec3& gravity) {
  // A gravity with an infinite or NaN part is ignored, and the former one stays.
  if (finite(gravity)) _bullet->world.setGravity(toBt(gravity));
}

Vec3 Physics3DWorld::getGravity() const { return fromBt(_bullet->world.getGravity()); }

// One interested object is enough; without any, stepSimulate() skips the walk over the contacts.
bool Physics3DWorld::needCollisionChecking() const {
  for (Physics3DObject* object : _objects) {
    if (object->needCollisionCallback()) return true;
  }
  return false;
}

void Physics3DWorld::collisionChecking() {
  // Every record is made before any callback runs: a callback may remove or
  // change objects (each object of a record is held until all have run).
  // The records reuse the storage of the last pass (a pass started by a
  // callback starts from empty storage).
  std::vector<Physics3DCollisionInfo> records;
  records.swap(_bullet->spareRecords);
  // Records from here on are leftovers of an earlier pass with stale pointers: after five pairs
  // last time and three now, records 3 and 4 must not be read.
  size_t used = 0;
  btDispatcher* dispatcher = _bullet->world.getDispatcher();
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const int points = manifold->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, even when the shapes do not touch.
    if (points <= 0) continue;
    Physics3DObject* a = objectOf(manifold->getBody0());
    Physics3DObject* b = objectOf(manifold->getBody1());
    if (!a || !b || (!a->needCollisionCallback() && !b->needCollisionCallback())) continue;
    if (used == records.size()) records.emplace_back();
    Physics3DCollisionInfo& info = records[used++];
    info.objA = a;
    info.objB = b;
    info.collisionPointList.resize(points);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      Physics3DCollisionInfo::CollisionPoint& cp = info.collisionPointList[p];
      cp.localPositionOnA = fromBt(point.m_localPointA);
      cp.worldPositionOnA = fromBt(point.getPositionWorldOnA());
      cp.localPositionOnB = fromBt(point.m_localPointB);
      cp.worldPositionOnB = fromBt(point.getPositionWorldOnB());
      cp.worldNormalOnB = fromBt(point.m_normalWorldOnB);
    }
    // Held once for each record: an object in three records is retained three times and let go
    // three times below.
    a->retain();
    b->retain();
  }
  retain();
  for (size_t i = 0; i < used; ++i) {
    const Physics3DCollisionInfo& info = records[i];
    // Asked again at call time, since an earlier callback may have removed this one. When both
    // objects want a callback, both get the same record with A and B unswapped.
    if (info.objA->needCollisionCallback()) {
      // Called through a local copy, so a callback may replace or clear itself on the object while
      // it runs.
      Physics3DObject::CollisionCallbackFunc callback = info.objA->getCollisionCallback();
      callback(info);
    }
    if (info.objB->needCollisionCallback()) {
      Physics3DObject::CollisionCallbackFunc callback = info.objB->getCollisionCallback();
      callback(info);
    }
  }
  for (size_t i = 0; i < used; ++i) {
    records[i].objA->endCallHold();
    records[i].objB->endCallHold();
  }
  // A pass started by a callback may have left its own storage here; the larger of the two is
  // kept.
  if (_bullet->spareRecords.capacity() < records.capacity()) _bullet->spareRecords.swap(records);
  endCallHold();
}

Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* btObj) {
  if (!btObj) return nullptr;
  // Searches this world's list instead of following the user pointer, so a Bullet object that
  // belongs to another world gives null.
  for (Physics3DObject* object : _objects) {
    if (object->getCollisionObject() == btObj) return object;
  }
  return nullptr;
}

// Null and repeated components are ignored. The list does not retain, so a component must be taken
// out before it is destroyed.
void Physics3DWorld::addPhysicsComponent(Physics3DComponent* component) {
  if (component && std::find(_components.begin(), _components.end(), component) == _components.end())
    _components.push_back(component);
}

void Physics3DWorld::removePhysicsComponent(Physics3DComponent* component) {
  _components.erase(std::remove(_components.begin(), _components.end(), component), _components.end());
}

NS_CC_END
