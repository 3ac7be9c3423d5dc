#pragma once
// Editor actions: named key-frame animations of nodes found by tag under a
// root, loaded from action lists and played over the director's frames.
//
//   {"actionlist": [{"name": "slide", "loop": false, "unittime": 0.05,
//     "actionnodelist": [{"tag": 7, "frames": [{"frame": 0, "position": [0, 0]},
//       {"frame": 4, "position": [100, 40], "scale": [2, 2], "rotation": 90,
//        "opacity": 55, "color": [255, 0, 0]}]}]}]}
//
// A frame's time is its index times the action's unit time. Each property
// moves linearly between the frames that carry it and holds its first or last
// value outside them.
#include <map>
#include <string>
#include <vector>

#include "base/ccJson.h"

#include "2d/CCActionInstant.h"
#include "2d/CCNode.h"
#include "base/CCEngineRoots.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCVector.h"

namespace cocostudio {

class ActionNode : public cocos2d::Ref {
 public:
  // In the order of cocos2d::keyed::Property.
  enum Property { kPosition, kScale, kRotation, kOpacity, kColor, kPropertyCount };
  struct Key {
    int frame = 0;
    float v[3] = {0, 0, 0};
  };

  ActionNode() = default;
  ~ActionNode() override;

  // Reads {"tag": n, "frames": [...]}; false (nothing kept) when it is not of
  // that shape. Frames of other shapes are skipped.
  bool initWithDictionary(const cocos2d::json::Value& dic, cocos2d::Ref* root);

  int getActionTag() const { return _actionTag; }
  void setActionTag(int tag) { _actionTag = tag; }
  // The node the entry drives (held), found by tag under the root.
  cocos2d::Node* getActionNode() const { return _node; }
  void setActionNode(cocos2d::Node* node);
  // Looks the node up again under a new root (depth first, the root included).
  void bindToRoot(cocos2d::Ref* root);

  void addKey(Property property, const Key& key);
  // Index of the last key frame over every property (0 without keys).
  int getLastFrameIndex() const;
  // Sets the node's properties to their values at `time`.
  void applyTime(float time, float unitTime) const;

 private:
  int _actionTag = 0;
  cocos2d::Held<cocos2d::Node> _node{this, "node"};
  std::vector<Key> _keys[kPropertyCount];  // by frame index
};

class ActionObject : public cocos2d::Ref {
 public:
  ActionObject() = default;
  ~ActionObject() override;

  // Reads one entry of an action list; false when it is not an object.
  bool initWithDictionary(const cocos2d::json::Value& dic, cocos2d::Ref* root);

  void setName(const char* name) { _name = name ? name : ""; }
  const char* getName() const { return _name.c_str(); }
  void setLoop(bool loop) { _loop = loop; }
  bool getLoop() const { return _loop; }
  // Seconds per frame index (a negative or NaN unit time is taken as 0).
  void setUnitTime(float time);
  float getUnitTime() const { return _unitTime; }
  void setCurrentTime(float time) { _currentTime = time; }
  float getCurrentTime() const { return _currentTime; }
  // The last key frame's time.
  float getTotalTime() const;
  bool isPlaying() const { return _playing; }

  void addActionNode(ActionNode* node);
  void removeActionNode(ActionNode* node);
  cocos2d::Vector<ActionNode*> getActionNodeList() const { return _nodes.snapshot(); }

  // Plays from 0 over the director's frames; at a non-looping action's end
  // the function runs once (it is held until then).
  void play();
  void play(cocos2d::CallFunc* func);
  void pause();
  void stop();
  // Applies time t and makes it the current time.
  void updateToFrameByTime(float time);
  // One frame's step of dt seconds.
  void simulationActionUpdate(float dt);

 private:
  void unscheduleSelf();
  void finish();

  std::string _name;
  bool _loop = false;
  float _unitTime = 0.1f;
  float _currentTime = 0;
  bool _playing = false;
  bool _scheduled = false;
  cocos2d::HeldVector<ActionNode> _nodes{this};
  cocos2d::Held<cocos2d::CallFunc> _func{this};  // while playing
};

// The process-wide manager of the actions of editor files.
class ActionManagerEx : public cocos2d::Ref {
 public:
  static ActionManagerEx* getInstance();
  // The manager when one exists (never makes one).
  static ActionManagerEx* peekInstance();
  static void destroyInstance();

  ActionManagerEx() = default;
  ~ActionManagerEx() override;

  // Loads the action list of `file` (replacing the actions that file had;
  // the replaced ones stop). Entries of the wrong shape are skipped and
  // logged; a document without an action list loads no actions and keeps the
  // old ones.
  void initWithDictionary(const char* file, const cocos2d::json::Value& root, cocos2d::Ref* rootRef);

  ActionObject* getActionByName(const char* file, const char* name);
  ActionObject* playActionByName(const char* file, const char* name);
  ActionObject* playActionByName(const char* file, const char* name, cocos2d::CallFunc* func);
  ActionObject* stopActionByName(const char* file, const char* name);
  // Drops every action, stopping each first (as destroying the manager does).
  void releaseActions();

  size_t getFileCount() const { return _actions.size(); }

 private:
  // The actions of one file, each kept by the manager as a cache of studio
  // data (an engine root).
  using Actions = std::vector<ActionObject*>;
  // Stops the actions, then gives them back.
  static void stopAndDrop(const Actions& actions);

  std::map<std::string, Actions> _actions;  // by file name
};

}  // namespace cocostudio
