#pragma once
// A named, enableable part of a node. The engine tells the component (and
// its script object) when it is added, entered, updated, exited and removed.
#include <string>

#include "base/CCRef.h"

NS_CC_BEGIN

class Node;

class Component : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  static Component* create();
  Component() = default;

  virtual bool init() { return true; }
  bool isEnabled() const { return _enabled; }
  virtual void setEnabled(bool enabled) { _enabled = enabled; }
  const std::string& getName() const { return _name; }
  virtual void setName(const std::string& name) { _name = name; }
  Node* getOwner() const { return _owner; }
  // An owner set directly is retained while it is the owner, so it cannot
  // vanish under the component; the owner that a container gives is not
  // (the node owns its container, which holds the component).
  virtual void setOwner(Node* owner);
  // The node whose component list holds this component (and one of its
  // references); null when it is in none or its owner was set directly.
  Node* getHoldingOwner() const { return _ownerRetained ? nullptr : _owner; }

  virtual void update(float delta);
  virtual void onEnter();
  virtual void onExit();
  virtual void onAdd();
  virtual void onRemove();

 protected:
  ~Component() override;

  Node* _owner = nullptr;
  std::string _name;
  bool _enabled = true;

 private:
  friend class ComponentContainer;
  void attachTo(Node* owner);
  bool _ownerRetained = false;
};

NS_CC_END
