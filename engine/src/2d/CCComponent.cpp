/*
 * Attaches named behaviour objects to a node and forwards their life events to script. A
 * ComponentContainer retains its components and points them back at its node through attachTo(),
 * which takes no hold, whereas setOwner() does take one. Adding, removing and updating run
 * callbacks that may change the list, so the container finishes its own bookkeeping around them or
 * walks a retained copy.
 */
#include "2d/CCComponent.h"
#include "base/CCHeld.h"

#include <new>

#include "2d/CCComponentContainer.h"
#include "2d/CCNode.h"
#include "base/CCScriptSupport.h"

NS_CC_BEGIN

namespace {

// Links (or unlinks) the script object of a held component to that of the
// node holding it, as a child's is to its parent's: script that keeps the
// node keeps the component's script object and the callbacks kept with it.
void linkToOwner(Node* owner, Component* component, bool link) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  // A node whose destruction has begun is never handed to script.
  if (!engine || !owner || owner->getReferenceCount() == 0) return;
  if (link)
    engine->linkNativeRef(owner, component);
  else
    engine->unlinkNativeRef(owner, component);
}

void tellHeld(Component* component, bool held) {
  if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) engine->componentHeld(component, held);
}

}  // namespace

Component* Component::create() {
  auto* component = new (std::nothrow) Component();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  // Deleting null is harmless, so this also serves a failed allocation.
  delete component;
  return nullptr;
}

Ref* Component::structuralHolder() const { return getHoldingOwner(); }

Component::~Component() {
  // Only an owner taken through setOwner() is held; one given by attachTo() has nothing to give
  // back.
  if (_ownerRetained) letGoHold(this, _owner);
}

// The new hold is taken before the old one is let go. Passing an owner that was merely attached is
// not a no-op: it turns the plain pointer into a held one.
void Component::setOwner(Node* owner) {
  if (_ownerRetained && owner == _owner) return;
  if (owner) takeHold(this, owner);
  if (_ownerRetained) letGoHold(this, _owner);
  _owner = owner;
  _ownerRetained = owner != nullptr;
}

// Used by the container, whose node already keeps the component through the list. A hold in the
// other direction would form a cycle.
void Component::attachTo(Node* owner) {
  if (_ownerRetained) letGoHold(this, _owner);
  _owner = owner;
  _ownerRetained = false;
}

void Component::update(float delta) { ScriptEngineManager::sendComponentEventToJS(this, kComponentOnUpdate); }
void Component::onEnter() { ScriptEngineManager::sendComponentEventToJS(this, kComponentOnEnter); }
void Component::onExit() { ScriptEngineManager::sendComponentEventToJS(this, kComponentOnExit); }
void Component::onAdd() { ScriptEngineManager::sendComponentEventToJS(this, kComponentOnAdd); }
void Component::onRemove() { ScriptEngineManager::sendComponentEventToJS(this, kComponentOnRemove); }

// ---------------------------------------------------------------------------

ComponentContainer::~ComponentContainer() {
  // Components may outlive the container if others retain them, so the back pointer is cleared
  // before the release. No onRemove() is sent on this path.
  for (Component* component : _components) {
    tellHeld(component, false);
    component->attachTo(nullptr);
    component->release();
  }
}

Component* ComponentContainer::get(const std::string& name) const {
  for (Component* component : _components) {
    if (component->getName() == name) return component;
  }
  return nullptr;
}

// Refuses null, a component that already has an owner, and a name in use, which keeps names unique
// at the time of adding. The component is listed and attached before onAdd(), so that callback can
// already use its owner.
bool ComponentContainer::add(Component* component) {
  if (!component || component->getOwner() || get(component->getName())) return false;
  component->retain();
  _components.push_back(component);
  component->attachTo(_owner);
  tellHeld(component, true);
  linkToOwner(_owner, component, true);
  component->onAdd();
  return true;
}

// The index must be valid. The component is off the list before onRemove() runs but still has its
// owner there. The release comes last because it may destroy the component.
void ComponentContainer::detach(size_t index) {
  Component* component = _components[index];
  _components.erase(_components.begin() + static_cast<std::ptrdiff_t>(index));
  component->onRemove();
  linkToOwner(_owner, component, false);
  tellHeld(component, false);
  component->attachTo(nullptr);
  component->release();
}

bool ComponentContainer::remove(const std::string& name) {
  for (size_t i = 0; i < _components.size(); ++i) {
    if (_components[i]->getName() == name) {
      // The erase shifts later entries down, so the search ends here instead of going on with a
      // stale index.
      detach(i);
      return true;
    }
  }
  return false;
}

bool ComponentContainer::remove(Component* component) {
  for (size_t i = 0; i < _components.size(); ++i) {
    if (_components[i] == component) {
      detach(i);
      return true;
    }
  }
  return false;
}

// Takes the last component first and rereads the list on each turn, so callbacks may change it. A
// component added by an onRemove() is removed too.
void ComponentContainer::removeAll() {
  while (!_components.empty()) detach(_components.size() - 1);
}

// Components may add or remove components while they run: work on a
// retained copy of the list.
void ComponentContainer::visit(float delta) {
  std::vector<Component*> snapshot(_components);
  for (Component* c : snapshot) c->retain();
  for (Component* c : snapshot) {
    // A component detached by an earlier one in this walk is still alive through the copy, but its
    // owner no longer matches and it is skipped. One added during the walk waits for the next
    // visit.
    if (c->isEnabled() && c->getOwner() == _owner) c->update(delta);
  }
  for (Component* c : snapshot) c->release();
}

void ComponentContainer::onEnter() {
  // A retained copy, as in visit(), because onEnter() may change the list; disabled components are
  // told as well.
  std::vector<Component*> snapshot(_components);
  for (Component* c : snapshot) c->retain();
  for (Component* c : snapshot) c->onEnter();
  for (Component* c : snapshot) c->release();
}

void ComponentContainer::onExit() {
  std::vector<Component*> snapshot(_components);
  for (Component* c : snapshot) c->retain();
  for (Component* c : snapshot) c->onExit();
  for (Component* c : snapshot) c->release();
}

NS_CC_END
