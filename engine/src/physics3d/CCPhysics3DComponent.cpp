#include "physics3d/CCPhysics3DComponent.h"

#include <new>

#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "CCPhysics3DBullet.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysics3DWorld.h"
#include "physics3d/CCPhysicsSprite3D.h"

NS_CC_BEGIN

Physics3DComponent* Physics3DComponent::create() {
  auto* component = new (std::nothrow) Physics3DComponent();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
  Physics3DComponent* component = create();
  if (component) {
    component->setPhysics3DObject(physicsObj);
    component->setTransformInPhysics(translateInPhysics, rotInPhsyics);
  }
  return component;
}

const std::string& Physics3DComponent::getPhysics3DComponentName() {
  static const std::string name = "___Physics3DComponent___";
  return name;
}

Physics3DComponent::Physics3DComponent() = default;

Physics3DComponent::~Physics3DComponent() {
  if (_syncWorld) _syncWorld->removePhysicsComponent(this);
  setPhysics3DObject(nullptr);
}

bool Physics3DComponent::mayHaveStructuralParts() const { return getPhysics3DObject() != nullptr; }

// A physics sprite's own component: the sprite's reference too.
unsigned Physics3DComponent::structuralReferences() const {
  auto* sprite = dynamic_cast<const PhysicsSprite3D*>(getHoldingOwner());
  if (sprite && sprite->getPhysicsComponent() == this) return 2;
  return Component::structuralReferences();
}

void Physics3DComponent::forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const {
  Physics3DObject* object = getPhysics3DObject();
  if (object && object->getHoldingComponent() == this) visit(context, object);
}

bool Physics3DComponent::placedItsObject() const {
  return _joinedWorld && _physics3DObj && _syncWorld && _physics3DObj->getPhysicsWorld() == _syncWorld;
}

bool Physics3DComponent::init() {
  setName(getPhysics3DComponentName());
  return Component::init();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj) {
  if (physicsObj == _physics3DObj) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  CC_SAFE_RETAIN(physicsObj);
  Physics3DObject* old = _physics3DObj;
  _physics3DObj = physicsObj;
  // The component holds its object as a part: the object's script object
  // (and the callbacks kept with it) is kept with the component's.
  if (physicsObj && !physicsObj->_holdingComponent) {
    physicsObj->_holdingComponent = this;
    if (engine) engine->linkToScriptHolders(physicsObj);
  }
  if (old) {
    if (old->_holdingComponent == this) {
      old->_holdingComponent = nullptr;
      if (engine) engine->unlinkNativeRef(this, old);
    }
    old->release();
  }
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
  const Vec3 t = physics3d::finite(translateInPhysics) ? translateInPhysics : Vec3::ZERO;
  _transformInPhysics = physics3d::rotationTranslation(t, rotInPhsyics);
  _invTransformInPhysics = _transformInPhysics.getInversed();
  _offsetIsIdentity = _transformInPhysics.isIdentity();
}

void Physics3DComponent::syncWith(Physics3DWorld* world) {
  if (world == _syncWorld) return;
  if (_syncWorld) _syncWorld->removePhysicsComponent(this);
  _syncWorld = world;
  if (_syncWorld) _syncWorld->addPhysicsComponent(this);
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
  if (!world) return;
  if (_physics3DObj) world->addPhysics3DObject(_physics3DObj);
  syncWith(world);
}

// The node's world transform without its scale, times the offset.
void Physics3DComponent::syncNodeToPhysics() {
  if (!_owner || !_physics3DObj) return;
  const Mat4 world = _owner->getNodeToWorldTransform();
  // Without an offset the object takes the node's transform as it is: the
  // object reduces a scaled matrix to its rotation itself.
  if (_offsetIsIdentity) {
    _physics3DObj->setWorldTransform(world);
    return;
  }
  Vec3 scale, translation;
  Quaternion rotation;
  if (!world.decompose(&scale, &rotation, &translation)) rotation.setIdentity();
  _physics3DObj->setWorldTransform(physics3d::rotationTranslation(translation, rotation) * _transformInPhysics);
}

// The node takes the object's transform (less the offset) in its parent's
// space; its scale stays.
void Physics3DComponent::syncPhysicsToNode() {
  if (!_owner || !_physics3DObj) return;
  Mat4 world = _physics3DObj->getWorldTransform();
  if (!_offsetIsIdentity) world = world * _invTransformInPhysics;
  if (Node* parent = _owner->getParent()) {
    if (parent->getParent()) {
      world = parent->getNodeToWorldTransform().getInversed() * world;
    } else if (!parent->getNodeToParentTransform().isIdentity()) {
      // A root (the scene) keeps its inverse until it moves.
      world = parent->getParentToNodeTransform() * world;
    }
  }
  Vec3 scale, translation;
  Quaternion rotation;
  if (!world.decompose(&scale, &rotation, &translation)) return;
  if (!physics3d::finite(translation)) return;
  _owner->setPosition3D(translation);
  _owner->setRotationQuat(physics3d::unitRotation(rotation));
}

void Physics3DComponent::preSimulate() {
  if (static_cast<int>(_syncFlag) & static_cast<int>(PhysicsSyncFlag::NODE_TO_PHYSICS)) syncNodeToPhysics();
}

void Physics3DComponent::postSimulate() {
  if (static_cast<int>(_syncFlag) & static_cast<int>(PhysicsSyncFlag::PHYSICS_TO_NODE)) syncPhysicsToNode();
}

// Entering a running scene with a physics world: the object joins it
// (unless it is in a world) and the node is synced around its steps.
void Physics3DComponent::joinScene() {
  if (!_owner) return;
  Scene* scene = _owner->getScene();
  Physics3DWorld* world = scene ? scene->getPhysics3DWorld() : nullptr;
  if (!world) return;
  if (_physics3DObj && !_physics3DObj->getPhysicsWorld()) {
    world->addPhysics3DObject(_physics3DObj);
    _joinedWorld = _physics3DObj->getPhysicsWorld() == world;
  }
  syncWith(world);
}

void Physics3DComponent::leaveScene() {
  if (_joinedWorld && _physics3DObj && _syncWorld && _physics3DObj->getPhysicsWorld() == _syncWorld)
    _syncWorld->removePhysics3DObject(_physics3DObj);
  _joinedWorld = false;
  syncWith(nullptr);
}

void Physics3DComponent::onEnter() {
  Component::onEnter();
  joinScene();
}

void Physics3DComponent::onExit() {
  leaveScene();
  Component::onExit();
}

void Physics3DComponent::onAdd() {
  Component::onAdd();
  // The node takes its object's transform when the component is attached.
  syncPhysicsToNode();
  // A node that runs already (it is marked running once its components
  // have entered).
  if (_owner && _owner->isRunning()) joinScene();
}

void Physics3DComponent::onRemove() {
  leaveScene();
  Component::onRemove();
}

NS_CC_END
