#include "base/CCRefHolder.h"

#include <algorithm>

#include "2d/CCActionInstant.h"
#include "2d/CCComponent.h"
#include "2d/CCMenu.h"
#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "base/CCEngineRoots.h"
#include "base/CCEventListener.h"
#include "base/CCScriptSupport.h"
#include "cocosbuilder/CocosBuilder.h"
#include "cocostudio/CCArmature.h"
#include "physics3d/CCPhysics3DComponent.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysicsSprite3D.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

const char* engineRootName(EngineRoot root) {
  switch (root) {
    case EngineRoot::kDirector:
      return "director";
    case EngineRoot::kScheduler:
      return "scheduler";
    case EngineRoot::kActionManager:
      return "action manager";
    case EngineRoot::kEventDispatcher:
      return "event dispatcher";
    case EngineRoot::kCaches:
      return "caches";
    case EngineRoot::kAudioEngine:
      return "audio engine";
    case EngineRoot::kNetwork:
      return "network";
    case EngineRoot::kAutoreleasePool:
      return "autorelease pool";
  }
  return "engine root";
}

// --- retaining members ---------------------------------------------------------

namespace {

// Only an object that was ever linked to a script object needs its link to
// follow its holders: one that gets its script object later is linked to
// its holders then.
void tellScriptEngine(Ref* owner, Ref* part, bool held) {
  if (!part->_scriptRecord) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  if (held) engine->partHeld(owner, part);
  else engine->partLetGo(owner, part);
}

}  // namespace

void takeHold(Ref* owner, Ref* part) {
  part->retain();
  if (owner && owner != part && part->declareHolder(owner)) tellScriptEngine(owner, part, true);
}

void withdrawHold(Ref* owner, Ref* part) {
  if (owner && owner != part && part->withdrawHolder(owner)) tellScriptEngine(owner, part, false);
}

// --- structural holders ----------------------------------------------------------

Ref* Node::structuralHolder() const { return _parent; }
bool Node::mayHaveStructuralParts() const { return !_children.empty(); }

// Without a parent, the toggle that keeps it as a sub-item.
Ref* MenuItem::structuralHolder() const {
  if (Node* parent = getParent()) return parent;
  return getHoldingToggle();
}

Ref* Component::structuralHolder() const { return getHoldingOwner(); }

bool Physics3DComponent::mayHaveStructuralParts() const { return getPhysics3DObject() != nullptr; }

Ref* Physics3DObject::structuralHolder() const {
  if (Physics3DComponent* component = getHoldingComponent()) return component;
  return getPhysicsWorld();
}

// The script object of the scene that made its world keeps it (the world's
// own when no scene made it).
Ref* Physics3DObject::structuralScriptHolder() const {
  if (Physics3DComponent* component = getHoldingComponent()) return component;
  Physics3DWorld* world = getPhysicsWorld();
  if (Scene* scene = sceneOfPhysics3DWorld(world)) return scene;
  return world;
}

Ref* Physics3DWorld::structuralHolder() const { return sceneOfPhysics3DWorld(this); }

Ref* Action::structuralHolder() const { return _holdingAction; }

// The builder manager that keeps it for a selector, else its composite.
Ref* CallFunc::structuralHolder() const {
  if (Ref* manager = cocosbuilder::CCBAnimationManager::holderOfCallFunc(this)) return manager;
  return Action::structuralHolder();
}

// The dispatcher keeps a registered scene-graph listener for its node, for
// as long as the node is there.
Ref* EventListener::structuralHolder() const { return isRegistered() ? getAssociatedNode() : nullptr; }

// --- asking ----------------------------------------------------------------------

namespace {

// The references of a toggle's sub-item list to `item`, when the toggle is
// the item's holder.
unsigned subItemReferences(const MenuItem* item, const Node* holder) {
  MenuItemToggle* toggle = item->getHoldingToggle();
  if (!toggle || toggle != holder) return 0;
  const auto& items = toggle->getSubItems();
  return static_cast<unsigned>(std::count(items.begin(), items.end(), item));
}

// The first declared holder of `ref` that is not being destroyed.
Ref* firstDeclaredHolder(const Ref* ref) {
  Ref* found = nullptr;
  ref->forEachDeclaredHolder([&](const Ref::HolderEntry& e) {
    if (!found && !e.holder->isDestroying()) found = e.holder;
  });
  return found;
}

}  // namespace

Ref* engineHolderOf(const Ref* ref) { return ref ? ref->structuralHolder() : nullptr; }

unsigned holderReferencesOf(const Ref* ref) {
  if (!ref) return 0;
  Ref* holder = ref->structuralHolder();
  if (!holder) return 0;
  auto* node = dynamic_cast<const Node*>(ref);
  if (!node) {
    // A component's object: the world's reference too while the object is
    // in the world the component put it into.
    if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) {
      if (Physics3DComponent* component = object->getHoldingComponent())
        return 1 + (component->placedItsObject() ? 1 : 0);
    }
    // A physics sprite's own component: the sprite's reference too.
    if (auto* component = dynamic_cast<const Physics3DComponent*>(ref)) {
      auto* sprite = dynamic_cast<const PhysicsSprite3D*>(component->getHoldingOwner());
      if (sprite && sprite->getPhysicsComponent() == component) return 2;
    }
    // A composite's part: its slots are declared.
    if (auto* action = dynamic_cast<const Action*>(ref); action && action->getHoldingAction() == holder) return 0;
    return 1;
  }
  auto* item = dynamic_cast<const MenuItem*>(node);
  if (Node* parent = node->getParent()) {
    auto* bone = dynamic_cast<const cocostudio::Bone*>(node);
    auto* armature = dynamic_cast<const cocostudio::Armature*>(parent);
    return 1 + (bone && armature ? armature->boneListReferences(bone) : 0) + (item ? subItemReferences(item, parent) : 0);
  }
  if (item && item->getHoldingToggle()) return subItemReferences(item, item->getHoldingToggle());
  if (auto* armature = dynamic_cast<const cocostudio::Armature*>(node)) {
    if (cocostudio::Bone* bone = armature->getHoldingBone())
      return bone->getDisplayManager()->referencesTo(armature);
  }
  return 0;
}

void forEachEngineHolder(const Ref* ref, void (*visit)(void* context, Ref* holder, unsigned references),
                         void* context) {
  if (!ref) return;
  Ref* primary = ref->structuralHolder();
  if (primary) visit(context, primary, holderReferencesOf(ref) + ref->referencesFrom(primary));
  ref->forEachDeclaredHolder([&](const Ref::HolderEntry& e) {
    if (e.holder != primary && !e.holder->isDestroying()) visit(context, e.holder, e.count);
  });
  const auto& readers = cocosbuilder::CCBReader::liveReaders();
  if (readers.empty()) return;
  for (cocosbuilder::CCBReader* reader : readers) {
    if (reader == ref || reader->getReferenceCount() == 0) continue;
    if (unsigned n = reader->referencesTo(ref)) visit(context, reader, n);
  }
}

void forEachScriptPart(const Ref* holder, void (*visit)(void* context, Ref* part), void* context) {
  if (auto* action = dynamic_cast<const Action*>(holder)) {
    for (unsigned int i = 0;; ++i) {
      Action* part = action->part(i);
      if (!part) break;
      if (part->getHoldingAction() == action) visit(context, part);
    }
    return;
  }
  if (auto* component = dynamic_cast<const Physics3DComponent*>(holder)) {
    Physics3DObject* object = component->getPhysics3DObject();
    if (object && object->getHoldingComponent() == component) visit(context, object);
    return;
  }
  auto* node = dynamic_cast<const Node*>(holder);
  if (!node) return;
  if (auto* toggle = dynamic_cast<const MenuItemToggle*>(node)) {
    for (MenuItem* item : toggle->getSubItems()) {
      if (item->getHoldingToggle() == toggle) visit(context, item);
    }
  }
  for (Node* child : node->getChildren()) {
    auto* item = dynamic_cast<const MenuItem*>(child);
    if (!item || item->getHoldingToggle() != holder) visit(context, child);
  }
}

bool hasScriptParts(const Ref* holder) { return holder && holder->mayHaveStructuralParts(); }

Ref* scriptHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (Ref* holder = ref->structuralScriptHolder()) return holder;
  return ref->hasDeclaredHolders() ? firstDeclaredHolder(ref) : nullptr;
}

NS_CC_END

// Without a parent, the bone that shows it.
cocos2d::Ref* cocostudio::Armature::structuralHolder() const {
  if (cocos2d::Node* parent = getParent()) return parent;
  return getHoldingBone();
}

cocos2d::Ref* cocosbuilder::CCBAnimationManager::structuralHolder() const { return getHoldingRoot(); }
