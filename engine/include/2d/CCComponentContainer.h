#pragma once
// The components of one node, by name, in the order they were added.
#include <string>
#include <vector>

#include "2d/CCComponent.h"

NS_CC_BEGIN

class ComponentContainer {
 public:
  explicit ComponentContainer(Node* owner) : _owner(owner) {}
  virtual ~ComponentContainer();

  // The component named `name`, or null.
  Component* get(const std::string& name) const;
  // Fails for null, for a component that already has an owner and for a
  // name that is taken. The container retains what it holds.
  virtual bool add(Component* component);
  virtual bool remove(const std::string& name);
  virtual bool remove(Component* component);
  virtual void removeAll();
  // Updates every enabled component.
  virtual void visit(float delta);
  virtual void onEnter();
  virtual void onExit();
  bool isEmpty() const { return _components.empty(); }
  size_t size() const { return _components.size(); }
  Node* getOwner() const { return _owner; }

 private:
  void detach(size_t index);

  std::vector<Component*> _components;
  Node* _owner;
};

NS_CC_END
