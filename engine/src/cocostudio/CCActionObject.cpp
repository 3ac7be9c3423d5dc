/*
 * Plays keyframe animations on scene nodes, built from parsed JSON. The manager maps a file name
 * to its list of actions; an action holds nodes found by tag, and each of those keeps one
 * frame-sorted key list per property. Playing poses the nodes at time 0 and registers a scheduler
 * update; later steps advance the shared current time and sample the keys at it. Reaching the end
 * either wraps round or unschedules the action and runs its completion function. Actions are
 * loaded before they can be looked up by file and name.
 */
#include "cocostudio/CCActionObject.h"
#include "base/ccRefHold.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/CCDirector.h"
#include "base/CCKeyedValues.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"

namespace cocostudio {

namespace {

// Depth first, with the node itself tested before its children, so the first match in that order
// wins when tags repeat.
cocos2d::Node* findByTag(cocos2d::Node* node, int tag) {
  if (!node) return nullptr;
  if (node->getTag() == tag) return node;
  for (cocos2d::Node* child : node->getChildren()) {
    if (cocos2d::Node* found = findByTag(child, tag)) return found;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// ActionNode

ActionNode::~ActionNode() = default;

void ActionNode::setActionNode(cocos2d::Node* node) { _node = node; }

// A root that is no Node, or has no node with the tag, binds null; applyTime then does nothing
// until a later bind succeeds.
void ActionNode::bindToRoot(cocos2d::Ref* root) {
  setActionNode(findByTag(dynamic_cast<cocos2d::Node*>(root), _actionTag));
}

// Keeps the list sorted by frame with no repeats, whatever order the file uses; getLastFrameIndex
// relies on it. With keys at 0, 10 and 20, frame 15 goes in before 20, while another 10 overwrites
// the old one.
void ActionNode::addKey(Property property, const Key& key) {
  std::vector<Key>& keys = _keys[property];
  auto at = std::lower_bound(keys.begin(), keys.end(), key.frame,
                             [](const Key& k, int frame) { return k.frame < frame; });
  if (at != keys.end() && at->frame == key.frame) *at = key;  // a repeated index replaces
  else keys.insert(at, key);
}

bool ActionNode::initWithDictionary(const cocos2d::json::Value& dic, cocos2d::Ref* root) {
  if (!dic.IsObject()) return false;
  auto tag = dic.FindMember("tag");
  if (tag == dic.MemberEnd() || !tag->value.IsInt()) return false;
  _actionTag = tag->value.GetInt();
  auto frames = dic.FindMember("frames");
  // Missing frames leave a valid node without keys, but frames that are not an array refuse the
  // whole node.
  if (frames != dic.MemberEnd()) {
    if (!frames->value.IsArray()) return false;
    for (const cocos2d::json::Value& f : frames->value.GetArray()) {
      auto index = f.IsObject() ? f.FindMember("frame") : f.MemberEnd();
      if (!f.IsObject() || index == f.MemberEnd() || !index->value.IsInt() || index->value.GetInt() < 0) {
        cocos2d::log("ActionNode: skipped a frame of node %d without a frame index", _actionTag);
        continue;
      }
      Key key;
      key.frame = index->value.GetInt();
      struct Field {
        const char* name;
        Property property;
        size_t count;  // 0: one number
      };
      static const Field fields[] = {{"position", kPosition, 2}, {"scale", kScale, 2}, {"rotation", kRotation, 0},
                                     {"opacity", kOpacity, 0},   {"color", kColor, 3}};
      // One Key serves all the fields in turn: each overwrites the leading numbers and addKey
      // stores a copy. Numbers past a field's count can be left over from an earlier field: scale
      // 2, 3 followed by rotation 45 stores a rotation key starting 45, 3.
      for (const Field& field : fields) {
        auto member = f.FindMember(field.name);
        if (member == f.MemberEnd()) continue;
        bool ok;
        if (field.count == 0) {
          ok = member->value.IsNumber();
          if (ok) key.v[0] = static_cast<float>(member->value.GetDouble());
        } else {
          ok = cocos2d::keyed::readNumbers(member->value, field.count, key.v);
        }
        // A malformed property loses only its own key; the frame's other properties still count.
        if (ok) addKey(field.property, key);
        else cocos2d::log("ActionNode: skipped the %s of frame %d of node %d", field.name, key.frame, _actionTag);
      }
    }
  }
  bindToRoot(root);
  return true;
}

// The last key of a sorted list has its highest frame; a node without keys gives 0.
int ActionNode::getLastFrameIndex() const {
  int last = 0;
  for (const auto& keys : _keys) {
    if (!keys.empty()) last = std::max(last, keys.back().frame);
  }
  return last;
}

// Properties without keys are left as they are on the node. Frames become seconds only here, so a
// changed unit time takes effect at the next call: frame 5 at 0.1 lies at 0.5.
void ActionNode::applyTime(float time, float unitTime) const {
  if (!_node) return;
  for (int p = 0; p < kPropertyCount; ++p) {
    const std::vector<Key>& keys = _keys[p];
    if (keys.empty()) continue;
    float v[3];
    bool flag;
    cocos2d::keyed::sample(
        keys.size(), time, false, [&](size_t i) { return keys[i].frame * unitTime; },
        [&](size_t i) { return keys[i].v; }, [](size_t) { return false; }, v, &flag);
    // The property's enum value is passed on as a plain number, so its numbering must agree with
    // what keyed::apply expects.
    cocos2d::keyed::apply(_node, p, v, flag);
  }
}

// ---------------------------------------------------------------------------
// ActionObject

ActionObject::~ActionObject() {
  // The scheduled lambda captures a bare this, so it must be gone before the object is.
  unscheduleSelf();
}

// Only a value that is not an object fails. Missing or mistyped settings keep their earlier
// values, and a bad node list leaves an action without new nodes.
bool ActionObject::initWithDictionary(const cocos2d::json::Value& dic, cocos2d::Ref* root) {
  if (!dic.IsObject()) return false;
  auto name = dic.FindMember("name");
  if (name != dic.MemberEnd() && name->value.IsString()) _name = name->value.GetString();
  auto loop = dic.FindMember("loop");
  if (loop != dic.MemberEnd() && loop->value.IsBool()) _loop = loop->value.GetBool();
  auto unit = dic.FindMember("unittime");
  if (unit != dic.MemberEnd() && unit->value.IsNumber()) setUnitTime(static_cast<float>(unit->value.GetDouble()));
  auto list = dic.FindMember("actionnodelist");
  if (list == dic.MemberEnd()) return true;
  if (!list->value.IsArray()) {
    cocos2d::log("ActionObject %s: the node list is not an array", cocos2d::logName(_name).c_str());
    return true;
  }
  for (const cocos2d::json::Value& entry : list->value.GetArray()) {
    auto* node = new (std::nothrow) ActionNode();
    if (!node) break;
    if (node->initWithDictionary(entry, root)) addActionNode(node);
    else cocos2d::log("ActionObject %s: skipped a node entry without a tag", cocos2d::logName(_name).c_str());
    // Drops the creation reference: an added node lives on in the list, a refused one is
    // destroyed.
    node->release();
  }
  return true;
}

// Zero, negative, infinite and NaN times all become 0, which makes the total time 0 as well.
void ActionObject::setUnitTime(float time) { _unitTime = time > 0 && std::isfinite(time) ? time : 0; }

// The longest node sets the length: last frames 10 and 25 at 0.1 per frame give 2.5.
float ActionObject::getTotalTime() const {
  int last = 0;
  for (ActionNode* node : _nodes) last = std::max(last, node->getLastFrameIndex());
  return last * _unitTime;
}

void ActionObject::addActionNode(ActionNode* node) {
  if (node && !_nodes.contains(node)) _nodes.pushBack(node);
}

void ActionObject::removeActionNode(ActionNode* node) {
  if (node) _nodes.eraseObject(node);
}

void ActionObject::play() { play(nullptr); }

// Restarts from time 0, even after a pause, and replaces a pending function without running it. An
// action already scheduled keeps its single registration.
void ActionObject::play(cocos2d::CallFunc* func) {
  _func = func;
  _playing = true;
  updateToFrameByTime(0);
  if (!_scheduled) {
    _scheduled = true;
    cocos2d::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0, false, [this](float dt) { simulationActionUpdate(dt); });
  }
}

// Keeps the current time and the pending function, unlike stop.
void ActionObject::pause() {
  _playing = false;
  unscheduleSelf();
}

void ActionObject::stop() {
  _playing = false;
  unscheduleSelf();
  // The pending function is dropped without being run, and leaves the member before its release
  // can trigger other code.
  if (cocos2d::CallFunc* func = _func.yield()) func->release();
}

void ActionObject::unscheduleSelf() {
  // Makes repeated calls harmless, and spares the destructor of an idle action from touching the
  // Director.
  if (!_scheduled) return;
  _scheduled = false;
  cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void ActionObject::updateToFrameByTime(float time) {
  _currentTime = time;
  for (ActionNode* node : _nodes) node->applyTime(time, _unitTime);
}

// With a total of 2.0, a step of 0.3 from 1.9 reaches 2.2: a looping action goes on at 0.2, any
// other is posed at exactly 2.0 and finishes.
void ActionObject::simulationActionUpdate(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;  // a step never goes back or to nowhere
  cocos2d::RefHold self(this);  // a node's setter or the function may let go of this action
  float total = getTotalTime();
  float time = _currentTime + dt;
  if (time < total) {
    updateToFrameByTime(time);
  } else if (_loop && total > 0) {
    updateToFrameByTime(std::fmod(time, total));
  } else if (_loop) {
    // A looping action of no length stays at 0; fmod by zero would give NaN.
    updateToFrameByTime(0);
  } else {
    updateToFrameByTime(total);
    // Setters called while posing may have paused or stopped the action, in which case the
    // function must not run.
    if (_playing) finish();
  }
}

// All playing state is cleared before the function runs, so the function may call play again with
// a new one without this call undoing it.
void ActionObject::finish() {
  _playing = false;
  unscheduleSelf();
  cocos2d::CallFunc* func = _func.yield();
  if (func) {
    func->execute();
    func->release();
  }
}

// ---------------------------------------------------------------------------
// ActionManagerEx

namespace {
ActionManagerEx* sharedManager = nullptr;
}

ActionManagerEx* ActionManagerEx::getInstance() {
  if (!sharedManager) sharedManager = new (std::nothrow) ActionManagerEx();
  return sharedManager;
}

ActionManagerEx* ActionManagerEx::peekInstance() { return sharedManager; }

// The pointer is cleared before the release, so code run by the teardown does not find the dying
// manager.
void ActionManagerEx::destroyInstance() {
  ActionManagerEx* manager = sharedManager;
  sharedManager = nullptr;
  if (manager) manager->release();
}

ActionManagerEx::~ActionManagerEx() {
  // By now another manager may have been created, and its pointer must stay.
  if (sharedManager == this) sharedManager = nullptr;
  std::map<std::string, Actions> old;
  old.swap(_actions);
  for (const auto& file : old) stopAndDrop(file.second);
}

// Actions that leave the manager stop first: one still playing would go on
// moving its nodes (and overriding later actions on them) where no name
// reaches it.
void ActionManagerEx::stopAndDrop(const Actions& actions) {
  for (ActionObject* action : actions) action->stop();
  // Pairs with the rootRetain in initWithDictionary, under the same root. All the actions are
  // stopped before the first is released.
  for (ActionObject* action : actions) cocos2d::rootRelease(cocos2d::EngineRoot::kCaches, action);
}

// Replaces the whole list stored under the file name, a null name counting as the empty one.
// Without a valid action list, the actions loaded earlier stay in place.
void ActionManagerEx::initWithDictionary(const char* file, const cocos2d::json::Value& root, cocos2d::Ref* rootRef) {
  std::string fileName = file ? file : "";
  auto list = root.IsObject() ? root.FindMember("actionlist") : root.MemberEnd();
  if (!root.IsObject() || list == root.MemberEnd() || !list->value.IsArray()) {
    cocos2d::log("ActionManagerEx: %s has no action list", cocos2d::logName(fileName).c_str());
    return;
  }
  Actions actions;
  for (const cocos2d::json::Value& entry : list->value.GetArray()) {
    auto* action = new (std::nothrow) ActionObject();
    if (!action) break;
    if (action->initWithDictionary(entry, rootRef)) {
      cocos2d::rootRetain(cocos2d::EngineRoot::kCaches, action);
      actions.push_back(action);
    } else {
      cocos2d::log("ActionManagerEx: skipped an action of %s that is not an object", cocos2d::logName(fileName).c_str());
    }
    action->release();
  }
  Actions& slot = _actions[fileName];
  Actions replaced = std::move(slot);
  slot = std::move(actions);
  stopAndDrop(replaced);  // once the map is consistent again
}

ActionObject* ActionManagerEx::getActionByName(const char* file, const char* name) {
  auto it = _actions.find(file ? file : "");
  if (it == _actions.end() || !name) return nullptr;
  // Names may repeat within a file; the first in file order is found.
  for (ActionObject* action : it->second) {
    if (std::string(action->getName()) == name) return action;
  }
  return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* file, const char* name) {
  return playActionByName(file, name, nullptr);
}

// Returns null when no action matches, and the function is then neither kept nor run.
ActionObject* ActionManagerEx::playActionByName(const char* file, const char* name, cocos2d::CallFunc* func) {
  ActionObject* action = getActionByName(file, name);
  if (action) action->play(func);
  return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* file, const char* name) {
  ActionObject* action = getActionByName(file, name);
  if (action) action->stop();
  return action;
}

void ActionManagerEx::releaseActions() {
  std::map<std::string, Actions> old;
  old.swap(_actions);  // the actions go after the map is consistent again
  for (const auto& file : old) stopAndDrop(file.second);
}

}  // namespace cocostudio
