#include "base/CCRefHolder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "2d/CCComponent.h"
#include "2d/CCMenu.h"
#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "base/CCEventListener.h"
#include "base/CCScriptSupport.h"
#include "cocosbuilder/CocosBuilder.h"
#include "cocostudio/CCArmature.h"
#include "physics3d/CCPhysics3DComponent.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysicsSprite3D.h"
#include "physics3d/CCPhysics3DWorld.h"

NS_CC_BEGIN

namespace {

// The notes of noteEngineHolder, both ways. Never destroyed: objects that
// outlive static destruction still find it.
struct HolderNotes {
  std::unordered_map<const Ref*, std::vector<Ref*>> holdersOf;
  std::unordered_map<const Ref*, std::vector<Ref*>> partsOf;
};

HolderNotes& holderNotes() {
  static auto* table = new HolderNotes();
  return *table;
}

void eraseNote(std::unordered_map<const Ref*, std::vector<Ref*>>& map, const Ref* key, const Ref* value) {
  auto it = map.find(key);
  if (it == map.end()) return;
  auto& list = it->second;
  auto pos = std::find(list.begin(), list.end(), value);
  if (pos != list.end()) {
    *pos = list.back();
    list.pop_back();
  }
  if (list.empty()) map.erase(it);
}

// The holders noted for `ref` (null when none).
const std::vector<Ref*>* notedHoldersOf(const Ref* ref) {
  if (!ref->_inHolderTable) return nullptr;
  auto it = holderNotes().holdersOf.find(ref);
  return it == holderNotes().holdersOf.end() ? nullptr : &it->second;
}

// The first object noted as holding `ref` that still keeps references to it.
Ref* firstNotedHolder(const Ref* ref) {
  if (const std::vector<Ref*>* holders = notedHoldersOf(ref)) {
    for (Ref* holder : *holders)
      if (!holder->isDestroying() && holder->heldReferencesTo(ref) > 0) return holder;
  }
  return nullptr;
}

// A node's parent; for a child armature without one, the bone showing it;
// for a menu item without one, the toggle that keeps it as a sub-item.
Node* nodeHolderOf(const Node* node) {
  if (Node* parent = node->getParent()) return parent;
  if (auto* armature = dynamic_cast<const cocostudio::Armature*>(node)) return armature->getHoldingBone();
  if (auto* item = dynamic_cast<const MenuItem*>(node)) return item->getHoldingToggle();
  return nullptr;
}

// The references of a toggle's sub-item list to `item`, when the toggle is
// the item's holder.
unsigned subItemReferences(const MenuItem* item, const Node* holder) {
  MenuItemToggle* toggle = item->getHoldingToggle();
  if (!toggle || toggle != holder) return 0;
  const auto& items = toggle->getSubItems();
  return static_cast<unsigned>(std::count(items.begin(), items.end(), item));
}

// The node a registered scene-graph listener belongs to: the dispatcher
// keeps the listener for that node, for as long as the node is there.
Node* listenerHolderOf(const EventListener* listener) {
  return listener->isRegistered() ? listener->getAssociatedNode() : nullptr;
}

// The builder manager that keeps a call-function action for a selector,
// else the composite action that keeps an action as its part.
Ref* actionHolderOf(const Action* action) {
  if (dynamic_cast<const CallFunc*>(action)) {
    if (Ref* manager = cocosbuilder::CCBAnimationManager::holderOfCallFunc(action)) return manager;
  }
  return action->getHoldingAction();
}

// The holder whose script object keeps the object's, but for the objects
// noted as holding it.
Ref* primaryScriptHolderOf(const Ref* ref) {
  if (auto* node = dynamic_cast<const Node*>(ref)) return nodeHolderOf(node);
  if (auto* component = dynamic_cast<const Component*>(ref)) return component->getHoldingOwner();
  if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) {
    if (Physics3DComponent* component = object->getHoldingComponent()) return component;
    Physics3DWorld* world = object->getPhysicsWorld();
    if (Scene* scene = sceneOfPhysics3DWorld(world)) return scene;
    return world;
  }
  if (auto* manager = dynamic_cast<const cocosbuilder::CCBAnimationManager*>(ref)) return manager->getHoldingRoot();
  if (auto* action = dynamic_cast<const Action*>(ref)) return actionHolderOf(action);
  if (auto* listener = dynamic_cast<const EventListener*>(ref)) return listenerHolderOf(listener);
  return nullptr;
}

}  // namespace

Ref* engineHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (auto* node = dynamic_cast<const Node*>(ref)) return nodeHolderOf(node);
  if (auto* component = dynamic_cast<const Component*>(ref)) return component->getHoldingOwner();
  if (auto* object = dynamic_cast<const Physics3DObject*>(ref)) {
    if (Physics3DComponent* component = object->getHoldingComponent()) return component;
    return object->getPhysicsWorld();
  }
  if (auto* world = dynamic_cast<const Physics3DWorld*>(ref)) return sceneOfPhysics3DWorld(world);
  if (auto* manager = dynamic_cast<const cocosbuilder::CCBAnimationManager*>(ref)) return manager->getHoldingRoot();
  if (auto* action = dynamic_cast<const Action*>(ref)) return actionHolderOf(action);
  if (auto* listener = dynamic_cast<const EventListener*>(ref)) return listenerHolderOf(listener);
  return nullptr;
}

unsigned holderReferencesOf(const Ref* ref) {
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
    Ref* holder = engineHolderOf(ref);
    if (!holder) return 0;
    // A composite's part: each of its slots that holds it.
    if (auto* action = dynamic_cast<const Action*>(ref); action && action->getHoldingAction() == holder)
      return std::max(1u, holder->heldReferencesTo(ref));
    return 1;
  }
  auto* item = dynamic_cast<const MenuItem*>(node);
  if (Node* parent = node->getParent()) {
    auto* bone = dynamic_cast<const cocostudio::Bone*>(node);
    auto* armature = dynamic_cast<const cocostudio::Armature*>(parent);
    return 1 + (bone && armature ? armature->boneListReferences(bone) : 0) + (item ? subItemReferences(item, parent) : 0) +
           parent->heldReferencesTo(node);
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
  Ref* primary = engineHolderOf(ref);
  if (primary) visit(context, primary, holderReferencesOf(ref));
  if (const std::vector<Ref*>* holders = notedHoldersOf(ref)) {
    for (Ref* holder : *holders) {
      if (holder == primary || holder->isDestroying()) continue;
      if (unsigned n = holder->heldReferencesTo(ref)) visit(context, holder, n);
    }
  }
  for (cocosbuilder::CCBReader* reader : cocosbuilder::CCBReader::liveReaders()) {
    if (reader == ref || reader->getReferenceCount() == 0) continue;
    if (unsigned n = reader->referencesTo(ref)) visit(context, reader, n);
  }
}

void noteEngineHolder(Ref* holder, Ref* part, bool link) {
  if (!holder || !part || holder == part) return;
  HolderNotes& table = holderNotes();
  auto& holders = table.holdersOf[part];
  if (std::find(holders.begin(), holders.end(), holder) == holders.end()) {
    // Notes of holders that let go since are dropped as the list grows.
    if (holders.size() >= 4) {
      for (size_t i = holders.size(); i-- > 0;) {
        Ref* other = holders[i];
        if (other->isDestroying() || other->heldReferencesTo(part) > 0) continue;
        eraseNote(table.partsOf, other, part);
        holders[i] = holders.back();
        holders.pop_back();
      }
    }
    holders.push_back(holder);
    auto& parts = table.partsOf[holder];
    parts.push_back(part);
    // And the notes of parts it let go of, each time its list doubles (a
    // node given one user object after another that all live on).
    const size_t n = parts.size();
    if (n >= 16 && (n & (n - 1)) == 0) {
      for (size_t i = n; i-- > 0;) {
        Ref* other = parts[i];
        if (holder->heldReferencesTo(other) > 0) continue;
        eraseNote(table.holdersOf, other, holder);
        parts[i] = parts.back();
        parts.pop_back();
      }
    }
  }
  holder->_inHolderTable = true;
  part->_inHolderTable = true;
  if (!link || scriptHolderOf(part) != holder) return;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->linkToScriptHolder(part);
}

void forgetEngineHolds(Ref* ref) {
  HolderNotes& table = holderNotes();
  if (auto it = table.holdersOf.find(ref); it != table.holdersOf.end()) {
    for (Ref* holder : it->second) eraseNote(table.partsOf, holder, ref);
    table.holdersOf.erase(it);
  }
  if (auto it = table.partsOf.find(ref); it != table.partsOf.end()) {
    for (Ref* part : it->second) eraseNote(table.holdersOf, part, ref);
    table.partsOf.erase(it);
  }
  ref->_inHolderTable = false;
}

void forEachScriptPart(const Ref* holder, void (*visit)(void* context, Ref* part), void* context) {
  if (auto* action = dynamic_cast<const Action*>(holder)) {
    for (unsigned int i = 0;; ++i) {
      Action* part = action->part(i);
      if (!part) break;
      if (part->getHoldingAction() == action) visit(context, part);
    }
  } else if (auto* toggle = dynamic_cast<const MenuItemToggle*>(holder)) {
    for (MenuItem* item : toggle->getSubItems()) {
      if (item->getHoldingToggle() == toggle) visit(context, item);
    }
  } else if (auto* component = dynamic_cast<const Physics3DComponent*>(holder)) {
    Physics3DObject* object = component->getPhysics3DObject();
    if (object && object->getHoldingComponent() == component) visit(context, object);
  }
  if (auto* node = dynamic_cast<const Node*>(holder)) {
    for (Node* child : node->getChildren()) {
      auto* item = dynamic_cast<const MenuItem*>(child);
      if (!item || item->getHoldingToggle() != holder) visit(context, child);
    }
  }
  // Parts it noted holding that have no holder of their own. A copy: a
  // visit may note more.
  if (!holder->_inHolderTable) return;
  auto it = holderNotes().partsOf.find(holder);
  if (it == holderNotes().partsOf.end()) return;
  std::vector<Ref*> parts = it->second;
  for (Ref* part : parts)
    if (!primaryScriptHolderOf(part) && firstNotedHolder(part) == holder) visit(context, part);
}

bool hasScriptParts(const Ref* holder) {
  if (holder && holder->_inHolderTable && holderNotes().partsOf.count(holder)) return true;
  if (auto* action = dynamic_cast<const Action*>(holder)) return action->part(0) != nullptr;
  if (auto* node = dynamic_cast<const Node*>(holder)) return node->getChildrenCount() != 0;
  if (auto* component = dynamic_cast<const Physics3DComponent*>(holder)) return component->getPhysics3DObject();
  return false;
}

Ref* scriptHolderOf(const Ref* ref) {
  if (!ref) return nullptr;
  if (Ref* holder = primaryScriptHolderOf(ref)) return holder;
  return firstNotedHolder(ref);
}

NS_CC_END
