#pragma once
// Editor scene components, the named actions of editor scenes and the input
// switches of controllers (shells, as in CCArmature.h).
#include <string>

#include "2d/CCComponent.h"
#include "2d/CCNode.h"

namespace cocostudio {

// Touch, keypad and accelerometer switches (not reference counted).
class InputDelegate {
 public:
  InputDelegate() = default;
  virtual ~InputDelegate() = default;
};

class ComAttribute : public cocos2d::Component {
 public:
  ComAttribute() = default;
};

class ComAudio : public cocos2d::Component {
 public:
  ComAudio() = default;
};

class ComController : public cocos2d::Component, public InputDelegate {
 public:
  ComController() = default;
};

class ComExtensionData : public cocos2d::Component {
 public:
  ComExtensionData() = default;
};

// Holds a node that it puts under its owner.
class ComRender : public cocos2d::Component {
 public:
  ComRender() = default;
  ComRender(cocos2d::Node* node, const char* comName) : _render(node) {
    if (_render) _render->retain();
    if (comName) _name = comName;
  }
  ~ComRender() override {
    if (_render) _render->release();
  }
  cocos2d::Node* getNode() const { return _render; }

 private:
  cocos2d::Node* _render = nullptr;
};

class ActionObject : public cocos2d::Ref {
 public:
  ActionObject() = default;
};

// The process-wide manager of editor actions.
class ActionManagerEx : public cocos2d::Ref {
 public:
  ActionManagerEx() = default;
};

}  // namespace cocostudio
