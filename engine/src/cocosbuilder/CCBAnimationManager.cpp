/*
 * Plays keyframed sequences on a document's nodes. Starting one brings the nodes to its opening
 * values, by a tween or at once; the scheduler then drives update, which applies the tracks, fires
 * the sounds and callbacks that have come due, and at the end notifies and starts the chained
 * sequence. The root holds the manager through its user object, so the manager's entries for the
 * root take no reference, which would close a cycle; a held flag records which entries owe one
 * back. _runCount changes when a run starts or ends, so code that called out can tell whether its
 * run still stands.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>

#include "audio/SimpleAudioEngine.h"
#include "base/ccRefHold.h"
#include "base/CCDirector.h"
#include "base/CCKeyedValues.h"
#include "base/CCScheduler.h"
#include "base/CCScriptSupport.h"
#include "cocosbuilder/CocosBuilder.h"
#include "platform/CCCommon.h"

namespace cocosbuilder {

namespace {

// The root's user object: keeps the manager while the root lives and tells
// it when the root goes.
class RootKeeper : public cocos2d::Ref {
 public:
  explicit RootKeeper(CCBAnimationManager* manager) : _manager(manager) { _manager->retain(); }
  ~RootKeeper() override {
    // Comes before the release, which may drop the manager's last reference.
    _manager->rootGone();
    _manager->release();
  }
  CCBAnimationManager* manager() const { return _manager; }

 private:
  CCBAnimationManager* _manager;
};

}  // namespace

// The manager that keeps each function given to setCallFunc.
std::unordered_map<const cocos2d::Ref*, CCBAnimationManager*>& callFuncHolders() {
  // The pointers hold nothing, so an entry must be erased while its function lives; otherwise a
  // later object at the same address would seem to be kept.
  static std::unordered_map<const cocos2d::Ref*, CCBAnimationManager*> holders;
  return holders;
}

cocos2d::ScriptEngineProtocol* scriptEngine() {
  return cocos2d::ScriptEngineManager::getInstance()->getScriptEngine();
}

// ---------------------------------------------------------------------------
// Channels and sequences

CCBSequenceProperty* CCBSequenceProperty::create() {
  auto* p = new (std::nothrow) CCBSequenceProperty();
  if (p) p->autorelease();
  return p;
}

CCBSequenceProperty::~CCBSequenceProperty() = default;

// _node is what sampling and applying use; _heldNode is set only when the track should keep the
// node, which callers avoid for the root.
void CCBSequenceProperty::setNode(cocos2d::Node* node, bool hold) {
  _node = node;
  _heldNode = hold ? node : nullptr;
}

// On false, for a channel without keyframes or a type from kCallbacks on, `v` and `flag` are left
// unset, so callers must test the result first.
bool CCBSequenceProperty::sample(float time, float* v, bool* flag) const {
  if (_keyframes.empty() || _type >= kCallbacks) return false;
  cocos2d::keyed::sample(
      _keyframes.size(), time, _type == kVisible, [&](size_t i) { return _keyframes.at(i)->time; },
      [&](size_t i) { return _keyframes.at(i)->v; }, [&](size_t i) { return _keyframes.at(i)->flag; }, v, flag);
  return true;
}

void CCBSequenceProperty::apply(float time) const {
  float v[3];
  bool flag;
  if (_node && sample(time, v, &flag)) cocos2d::keyed::apply(_node, _type, v, flag);
}

CCBSequence* CCBSequence::create() {
  auto* s = new (std::nothrow) CCBSequence();
  if (s) s->autorelease();
  return s;
}

CCBSequence::~CCBSequence() {
  _callbackChannel.reset();
  _soundChannel.reset();
}

void CCBSequence::setCallbackChannel(CCBSequenceProperty* channel) { _callbackChannel = channel; }

void CCBSequence::setSoundChannel(CCBSequenceProperty* channel) { _soundChannel = channel; }

// ---------------------------------------------------------------------------
// CCBAnimationManager

CCBAnimationManager::CCBAnimationManager() = default;

void CCBAnimationManager::setSequences(const cocos2d::Vector<CCBSequence*>& sequences) {
  cocos2d::Vector<CCBSequence*> old = _sequences.snapshot();  // they go after the list is whole again
  // A sequence that is running plays on, because the run took a reference of its own.
  _sequences.clear();
  for (CCBSequence* seq : sequences) _sequences.pushBack(seq);
}

CCBAnimationManager::~CCBAnimationManager() {
  // First, because the scheduled function captures a bare `this`.
  stopRunning();
  for (auto& entry : _baseValues) {
    if (entry.second.held) cocos2d::letGoHold(this, entry.first.first);
  }
  for (auto& entry : _callFuncs) {
    forgetCallFunc(entry.second);
    entry.second->release();
  }
  for (auto& entry : _objects) {
    if (entry.second.held) cocos2d::letGoHold(this, entry.second.obj);
  }
  _completedTarget.reset();
}

void CCBAnimationManager::setRootNode(cocos2d::Node* node) {
  if (node == _rootNode) return;
  cocos2d::RefHold self(this);  // the old root's keeper may hold the last reference
  cocos2d::RefHold newRoot(node);  // the lists may hold the last reference of the new root
  if (_rootNode && _rootKeeper && _rootNode->getUserObject() == _rootKeeper) {
    // A copy is needed because rootGone clears _rootNode while setUserObject is still at work.
    // Until then _rootNode must name the old root, since rootGone compares entries with it to find
    // those that now need a reference.
    cocos2d::Node* old = _rootNode;
    _rootKeeper = nullptr;
    old->setUserObject(nullptr);  // the keeper goes and calls rootGone
  }
  _rootNode = node;
  // The root holds this manager: its base values, and its entries as an
  // object value, do not hold it.
  for (auto& entry : _baseValues) {
    if (node && entry.first.first == node && entry.second.held) {
      entry.second.held = false;
      cocos2d::letGoHold(this, node);
    }
  }
  for (auto& entry : _objects) {
    if (node && entry.second.obj == node && entry.second.held) {
      entry.second.held = false;
      cocos2d::letGoHold(this, node);
    }
  }
  auto* keeper = node ? new (std::nothrow) RootKeeper(this) : nullptr;
  if (keeper) {
    node->setUserObject(keeper);
    // Kept as a bare pointer, to recognise the keeper later. The reference from new is dropped
    // next, leaving the keeper's life to the root's user object.
    _rootKeeper = keeper;
    keeper->release();
  }
  // Entries added before the node became the root give up their references too, while newRoot
  // still keeps it alive.
  _documentCallbackNodes.setHeld(node, false);
  _documentOutletNodes.setHeld(node, false);
}

// Runs from the keeper's destructor, whether the root is being destroyed, was replaced, or got
// another user object. Unheld entries for it are turned into held ones if it lives on, and removed
// if it does not, so that no bare pointer outlasts the node.
void CCBAnimationManager::rootGone() {
  // Tracks of the root do not hold it: forget it with the root.
  for (CCBSequence* seq : _sequences) {
    for (CCBSequenceProperty* track : seq->getTracks()) {
      if (!track->holdsNode() && track->getNode() == _rootNode) track->setNode(nullptr);
    }
  }
  // The lists hold a root that lives on (replaced as the root, or its user
  // object replaced) and lose one being destroyed (no references left).
  bool lives = _rootNode && _rootNode->getReferenceCount() > 0;
  if (lives) {
    // The root no longer keeps this manager's script object either.
    if (auto* engine = scriptEngine()) engine->unlinkNativeRef(_rootNode, this);
    _documentCallbackNodes.setHeld(_rootNode, true);
    _documentOutletNodes.setHeld(_rootNode, true);
  } else {
    _documentCallbackNodes.dropUnheld(_rootNode);
    _documentOutletNodes.dropUnheld(_rootNode);
  }
  // So do its base values.
  for (auto it = _baseValues.begin(); it != _baseValues.end();) {
    if (it->first.first != _rootNode || it->second.held) {
      ++it;
    } else if (lives) {
      // One reference is taken per entry, matching the one letGoHold per held entry in the
      // destructor.
      cocos2d::takeHold(this, _rootNode);
      (it++)->second.held = true;
    } else {
      it = _baseValues.erase(it);
    }
  }
  // And its entries as an object value.
  for (auto it = _objects.begin(); it != _objects.end();) {
    if (it->second.obj != _rootNode || it->second.held) {
      ++it;
    } else if (lives) {
      cocos2d::takeHold(this, _rootNode);
      (it++)->second.held = true;
    } else {
      it = _objects.erase(it);
    }
  }
  // Cleared only after the loops, which match entries against it.
  _rootNode = nullptr;
  _rootKeeper = nullptr;
  // Also drops the tween's entries for the root, which are unheld and must not be stepped once it
  // is gone.
  stopRunning();
}

CCBAnimationManager::NodeList::~NodeList() {
  for (const Entry& entry : _entries) {
    if (entry.held) cocos2d::letGoHold(_owner, entry.node);
  }
}

// A node added twice gets two entries, each with its own flag and reference.
void CCBAnimationManager::NodeList::add(cocos2d::Node* node, bool hold) {
  if (!node) return;
  if (hold) cocos2d::takeHold(_owner, node);
  _entries.push_back({node, hold});
}

cocos2d::Vector<cocos2d::Node*> CCBAnimationManager::NodeList::nodes() const {
  cocos2d::Vector<cocos2d::Node*> out;
  for (const Entry& entry : _entries) out.pushBack(entry.node);
  return out;
}

void CCBAnimationManager::NodeList::setHeld(cocos2d::Node* node, bool hold) {
  if (!node) return;
  // Releasing never frees the node here: its caller holds it.
  for (Entry& entry : _entries) {
    // Entries already in the wanted state are skipped, so a reference is not taken or given back
    // twice.
    if (entry.node != node || entry.held == hold) continue;
    if (hold) {
      cocos2d::takeHold(_owner, node);
    } else {
      cocos2d::letGoHold(_owner, node);
    }
    entry.held = hold;
  }
}

// Held entries stay, since removing them here would lose the references they owe.
void CCBAnimationManager::NodeList::dropUnheld(cocos2d::Node* node) {
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                [node](const Entry& entry) { return !entry.held && entry.node == node; }),
                 _entries.end());
}

// Without a node, the size is that of the container around the root.
cocos2d::Size CCBAnimationManager::getContainerSize(cocos2d::Node* node) const {
  return node ? node->getContentSize() : _rootContainerSize;
}

const char* CCBAnimationManager::getRunningSequenceName() const {
  return _running ? _running->getName() : nullptr;
}

CCBSequence* CCBAnimationManager::sequenceById(int id) const {
  for (CCBSequence* seq : _sequences) {
    if (seq->getSequenceId() == id) return seq;
  }
  return nullptr;
}

// A null or unknown name gives -1, which callers pass on to sequenceById as an id that finds
// nothing; a sequence must therefore not use -1 as its id. If two share a name, the first in the
// list wins.
int CCBAnimationManager::getSequenceId(const char* name) const {
  if (!name) return -1;
  for (CCBSequence* seq : _sequences) {
    if (std::string(seq->getName()) == name) return seq->getSequenceId();
  }
  return -1;
}

float CCBAnimationManager::getSequenceDuration(const char* name) const {
  CCBSequence* seq = sequenceById(getSequenceId(name));
  return seq ? seq->getDuration() : 0;
}

void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
  runAnimationsForSequenceIdTweenDuration(getSequenceId(name), 0);
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
  runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
  CCBSequence* seq = sequenceById(sequenceId);
  if (!seq) {
    cocos2d::log("CCBAnimationManager: no sequence %d", sequenceId);
    return;
  }
  // Taken before stopRunning, which may let go of the last reference when the running sequence is
  // started again.
  cocos2d::takeHold(this, seq);  // the running sequence's reference
  stopRunning();
  _running = seq;
  ++_runCount;
  _elapsed = 0;
  _nextCallback = _nextSound = 0;
  // Needs _running to be set already, as it reads the tracks from there. With no tween time it
  // applies the opening values before returning.
  beginTween(tweenDuration);
  if (!_scheduled) {
    _scheduled = true;
    cocos2d::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false,
                                                                      [this](float dt) { update(dt); });
  }
}

void CCBAnimationManager::stopRunning() {
  if (_scheduled) {
    _scheduled = false;
    cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
  }
  _tweening = false;
  std::vector<TweenedProperty> tweened;
  // The list and _running are emptied before references are given back, because a release can
  // destroy objects whose cleanup comes back to this manager.
  tweened.swap(_tweened);
  if (_running) {
    CCBSequence* seq = _running;
    _running = nullptr;
    // Tells fireUpTo, update and complete that the run they were serving has ended. Stopping when
    // nothing runs leaves the count alone.
    ++_runCount;
    cocos2d::letGoHold(this, seq);
  }
  for (const TweenedProperty& p : tweened) {
    if (p.held) cocos2d::letGoHold(this, p.node);
  }
}

namespace {

// The index is used as the keyed property type, so the order of the names must match those
// constants. Other names give -1, and beginTween passes over their base values.
int propertyType(const std::string& name) {
  static const char* const names[] = {"position", "scale", "rotation", "opacity", "color", "visible"};
  for (int i = 0; i < 6; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// Strings are refused, not parsed, and so are NaN and infinity, though `out` has been written by
// then. A boolean counts as 0 or 1.
bool finiteNumber(const cocos2d::Value& value, float* out) {
  switch (value.getType()) {
    case cocos2d::Value::Type::BYTE:
    case cocos2d::Value::Type::INTEGER:
    case cocos2d::Value::Type::UNSIGNED:
    case cocos2d::Value::Type::FLOAT:
    case cocos2d::Value::Type::DOUBLE:
    case cocos2d::Value::Type::BOOLEAN: *out = value.asFloat(); return std::isfinite(*out);
    default: return false;
  }
}

// `count` numbers from an array of exactly that many, or from a map's keys.
bool finiteNumbers(const cocos2d::Value& value, size_t count, const char* const* keys, float* out) {
  if (value.getType() == cocos2d::Value::Type::VECTOR) {
    const cocos2d::ValueVector& list = value.asValueVector();
    if (list.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (!finiteNumber(list[i], &out[i])) return false;
    }
    return true;
  }
  if (value.getType() != cocos2d::Value::Type::MAP) return false;
  const cocos2d::ValueMap& map = value.asValueMap();
  // Extra keys are ignored, unlike extra items in an array. On failure `out` may be partly filled.
  for (size_t i = 0; i < count; ++i) {
    auto it = map.find(keys[i]);
    if (it == map.end() || !finiteNumber(it->second, &out[i])) return false;
  }
  return true;
}

// A base value as a property's three numbers or flag.
bool baseValueOf(const cocos2d::Value& value, int type, float* v, bool* flag) {
  static const char* const xy[] = {"x", "y"};
  static const char* const rgb[] = {"r", "g", "b"};
  *flag = false;
  v[0] = v[1] = v[2] = 0;
  switch (type) {
    case cocos2d::keyed::kPosition: return finiteNumbers(value, 2, xy, v);
    case cocos2d::keyed::kScale:
      // One number scales both axes: 2 gives (2, 2).
      if (finiteNumber(value, &v[0])) {
        v[1] = v[0];
        return true;
      }
      return finiteNumbers(value, 2, xy, v);
    case cocos2d::keyed::kRotation:
    case cocos2d::keyed::kOpacity: return finiteNumber(value, &v[0]);
    case cocos2d::keyed::kColor: return finiteNumbers(value, 3, rgb, v);
    case cocos2d::keyed::kVisible:
      if (!finiteNumber(value, &v[0])) return false;
      *flag = value.asBool();
      return true;
    default: return false;
  }
}

// A node's present value of a property.
void currentValueOf(cocos2d::Node* node, int type, float* v) {
  v[0] = v[1] = v[2] = 0;
  switch (type) {
    case cocos2d::keyed::kPosition:
      v[0] = node->getPositionX();
      v[1] = node->getPositionY();
      break;
    case cocos2d::keyed::kScale:
      v[0] = node->getScaleX();
      v[1] = node->getScaleY();
      break;
    case cocos2d::keyed::kRotation: v[0] = node->getRotation(); break;
    case cocos2d::keyed::kOpacity: v[0] = node->getOpacity(); break;
    case cocos2d::keyed::kColor:
      v[0] = node->getColor().r;
      v[1] = node->getColor().g;
      v[2] = node->getColor().b;
      break;
    // Visibility is not read; its zeros go unused, because stepTween skips that type.
    default: break;
  }
}

}  // namespace

// The root stays unheld because it holds this manager. Call it only for an entry that has no
// reference yet, since the flag can record just one.
void CCBAnimationManager::holdNode(cocos2d::Node* node, bool* held) {
  *held = node != _rootNode;
  if (*held) cocos2d::takeHold(this, node);
}

// Gathers a start and an end value per property: first the tracks' values at time 0, then the base
// values of properties this sequence does not animate. The second group undoes what an earlier
// sequence left behind.
void CCBAnimationManager::beginTween(float duration) {
  auto& tracks = _running->getTracks();
  auto add = [this](cocos2d::Node* node, int type, const float* to, bool flag) {
    TweenedProperty p{node, false, type, {0, 0, 0}, {to[0], to[1], to[2]}, flag};
    currentValueOf(node, type, p.from);
    holdNode(node, &p.held);
    _tweened.push_back(p);
  };
  float v[3];
  bool flag;
  for (CCBSequenceProperty* track : tracks) {
    if (track->getNode() && track->sample(0, v, &flag)) add(track->getNode(), track->getType(), v, flag);
  }
  for (auto& entry : _baseValues) {
    cocos2d::Node* node = entry.first.first;
    int type = propertyType(entry.first.second);
    if (type < 0 || !baseValueOf(entry.second.value, type, v, &flag)) continue;
    // A track without keyframes does not count as animated: sample gives nothing for it, so the
    // base value has to step in.
    bool animated = std::any_of(tracks.begin(), tracks.end(), [&](CCBSequenceProperty* track) {
      return track->getNode() == node && track->getType() == type && !track->getKeyframes().empty();
    });
    if (!animated) add(node, type, v, flag);
  }
  _tweenElapsed = 0;
  _tweenDuration = duration;
  // Zero, negative and NaN durations all fail this test, and the end values are then applied at
  // once.
  _tweening = duration > 0;
  if (!_tweening) endTween();
}

void CCBAnimationManager::stepTween(float k) {
  for (const TweenedProperty& p : _tweened) {
    // Visibility has no value in between and changes only in endTween.
    if (p.type == cocos2d::keyed::kVisible) continue;
    float v[3];
    // `k` is the elapsed share of the tween: from 10 to 30 at 0.1 of 0.4 seconds, k is 0.25 and
    // the value 15.
    for (int i = 0; i < 3; ++i) v[i] = p.from[i] + (p.to[i] - p.from[i]) * k;
    cocos2d::keyed::apply(p.node, p.type, v, p.flag);
  }
}

void CCBAnimationManager::endTween() {
  _tweening = false;
  std::vector<TweenedProperty> tweened;
  tweened.swap(_tweened);
  // Uses the stored end values, not a last step, so they carry no rounding. A second loop gives
  // the nodes back once these values are in place.
  for (const TweenedProperty& p : tweened) cocos2d::keyed::apply(p.node, p.type, p.to, p.flag);
  for (const TweenedProperty& p : tweened) {
    if (p.held) cocos2d::letGoHold(this, p.node);
  }
}

void CCBAnimationManager::applyAt(float time) {
  if (!_running) return;
  for (CCBSequenceProperty* track : _running->getTracks()) track->apply(time);
}

void CCBAnimationManager::fireUpTo(float time) {
  // Each callback may start, stop or replace the run: stop firing then.
  unsigned run = _runCount;
  // A bare pointer is enough, as update holds the sequence even if a callback replaces the run.
  // Sounds due in a step go before its callbacks.
  CCBSequence* seq = _running;
  if (CCBSequenceProperty* channel = seq->getSoundChannel()) {
    auto& keys = channel->getKeyframes();
    while (run == _runCount && _nextSound < keys.size() && keys.at(_nextSound)->time <= time) {
      fireSound(keys.at(_nextSound++));
    }
  }
  if (CCBSequenceProperty* channel = seq->getCallbackChannel()) {
    auto& keys = channel->getKeyframes();
    while (run == _runCount && _nextCallback < keys.size() && keys.at(_nextCallback)->time <= time) {
      // The index moves on before the call: a callback that restarts the run resets it to 0, and
      // an increment afterwards would skip the new run's first key.
      fireCallback(keys.at(_nextCallback++));
    }
  }
}

void CCBAnimationManager::update(float dt) {
  // A negative or non-finite step is dropped, as it would turn time back or spoil _elapsed for
  // good.
  if (!_running || !std::isfinite(dt) || dt < 0) return;
  cocos2d::RefHold self(this);  // a callback may let go of the manager
  cocos2d::RefHold running(_running);
  CCBSequence* seq = _running;
  unsigned run = _runCount;
  if (_tweening) {
    _tweenElapsed += dt;
    if (_tweenElapsed < _tweenDuration) {
      stepTween(_tweenElapsed / _tweenDuration);
      // While the tween lasts, the sequence's time stands still and no keys fire.
      return;
    }
    // With a tween of 0.5 seconds, 0.48 elapsed and a step of 0.05, the sequence starts with 0.03.
    dt = _tweenElapsed - _tweenDuration;  // the sequence plays the rest
    endTween();
  }
  _elapsed += dt;
  float duration = seq->getDuration();
  // Clamped to the duration, so keys placed after the end do not fire.
  float time = std::min(_elapsed, duration);
  applyAt(time);
  fireUpTo(time);
  // If a callback stopped or replaced the run, completing here would end the wrong one.
  if (run == _runCount && _elapsed >= duration) complete();
}

void CCBAnimationManager::complete() {
  CCBSequence* seq = _running;
  // stopRunning gives back the run's reference, yet the name and the chained id are still needed
  // below.
  seq->retain();
  applyAt(seq->getDuration());  // the last keyframes land exactly
  // Comes before the notifications, so that they find nothing running and may start a sequence
  // themselves.
  stopRunning();
  _lastCompletedSequenceName = seq->getName();
  // Read after stopRunning, which changes the count.
  unsigned run = _runCount;
  if (_delegate) _delegate->completedAnimationSequenceNamed(seq->getName());
  if (_completedCallback) {
    std::function<void()> callback = _completedCallback;  // it may replace itself
    cocos2d::Ref* target = _completedTarget;
    // The callback may set another target, which would release this one in the middle of the call.
    if (target) target->retain();
    callback();
    if (target) target->release();
  }
  int next = seq->getChainedSequenceId();
  seq->release();
  // The chained sequence gives way if the delegate or the callback started a run. A negative id
  // means no chain.
  if (run == _runCount && next >= 0) runAnimationsForSequenceIdTweenDuration(next, 0);
}

void CCBAnimationManager::fireCallback(CCBKeyframe* key) {
  key->retain();
  auto it = _callFuncs.find(key->text);
  // A function set under the key's name goes before the one resolved for the key; with neither,
  // nothing happens.
  if (it != _callFuncs.end()) {
    cocos2d::CallFunc* func = it->second;
    // The function may replace itself through setCallFunc while it runs, so it is held until it
    // returns. The resolved one is copied for the same reason.
    func->retain();
    func->execute();
    func->release();
  } else if (key->resolved) {
    std::function<void(cocos2d::Node*)> fn = key->resolved;
    fn(_rootNode);
  }
  key->release();
}

void CCBAnimationManager::fireSound(CCBKeyframe* key) {
  if (!key->text.empty()) CocosDenshion::SimpleAudioEngine::getInstance()->playEffect(key->text.c_str());
}

namespace {

// A delay before each key of the channel, then the key's call.
template <class MakeCall>
cocos2d::Sequence* channelAction(CCBSequenceProperty* channel, MakeCall makeCall) {
  if (!channel) return nullptr;
  cocos2d::Vector<cocos2d::FiniteTimeAction*> steps;
  float last = 0;
  for (CCBKeyframe* key : channel->getKeyframes()) {
    // Delays count from the key before: keys at 0.5 and 1.25 give 0.5 and 0.75. A key earlier than
    // the one before it gets no delay instead of a negative one.
    steps.pushBack(cocos2d::DelayTime::create(std::max(0.0f, key->time - last)));
    last = std::max(last, key->time);
    steps.pushBack(cocos2d::CallFunc::create(makeCall(key)));
  }
  // A channel without keys still gives an action, one that ends at once; only a null channel gives
  // null.
  if (steps.empty()) steps.pushBack(cocos2d::DelayTime::create(0));
  return cocos2d::Sequence::create(steps);
}

}  // namespace

cocos2d::Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel) {
  return channelAction(channel, [this](CCBKeyframe* key) {
    // The action holds the manager and the key while it lives.
    retain();
    key->retain();
    // Copies of the function share this pointer, so both references are given back once, with the
    // last copy. The manager goes after the key because its release may destroy it.
    std::shared_ptr<CCBKeyframe> held(key, [this](CCBKeyframe* k) {
      k->release();
      release();
    });
    return [this, held]() { fireCallback(held.get()); };
  });
}

cocos2d::Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel) {
  return channelAction(channel, [](CCBKeyframe* key) {
    std::string file = key->text;
    // Captures just the file name, so the action depends on neither the key nor the manager.
    return [file]() {
      if (!file.empty()) CocosDenshion::SimpleAudioEngine::getInstance()->playEffect(file.c_str());
    };
  });
}

void CCBAnimationManager::setBaseValue(const cocos2d::Value& value, cocos2d::Node* node, const std::string& propName) {
  if (!node) return;
  BaseValue& entry = _baseValues[{node, propName}];
  // Setting the same property again changes the value but keeps the one reference already taken.
  if (!entry.held) holdNode(node, &entry.held);
  entry.value = value;
}

void CCBAnimationManager::setObject(cocos2d::Ref* obj, cocos2d::Node* node, const std::string& propName) {
  if (!node || !obj) return;
  const bool hold = obj != _rootNode;
  // Taken before the old object is let go, so setting the same object again cannot free it in
  // between.
  if (hold) cocos2d::takeHold(this, obj);
  auto it = _objects.find({node, propName});
  if (it == _objects.end()) {
    _objects.emplace(std::make_pair(node, propName), ObjectValue{obj, hold});
    return;
  }
  ObjectValue old = it->second;
  it->second = {obj, hold};
  if (old.held) cocos2d::letGoHold(this, old.obj);  // last: it may be the last reference
}

// Moves the tracks and base values; object values stay under the node they were set for. Whether
// the new node is held depends on whether it is the root, not on how the old one was kept.
void CCBAnimationManager::moveAnimationsFromNode(cocos2d::Node* from, cocos2d::Node* to) {
  if (!from || !to || from == to) return;
  for (CCBSequence* seq : _sequences) {
    for (CCBSequenceProperty* track : seq->getTracks()) {
      if (track->getNode() == from) track->setNode(to, to != _rootNode);
    }
  }
  for (auto it = _baseValues.begin(); it != _baseValues.end();) {
    if (it->first.first == from) {
      // A base value the target already had for this property is overwritten, and its reference is
      // used again.
      BaseValue& moved = _baseValues[{to, it->first.second}];
      if (!moved.held) holdNode(to, &moved.held);
      moved.value = it->second.value;
      bool held = it->second.held;
      it = _baseValues.erase(it);
      if (held) cocos2d::letGoHold(this, from);  // last: it may be the last reference
    } else {
      ++it;
    }
  }
}

cocos2d::Ref* CCBAnimationManager::structuralHolder() const { return getHoldingRoot(); }

namespace {
cocos2d::Ref* managerKeepingCallFunc(const cocos2d::CallFunc* callFunc) {
  return CCBAnimationManager::holderOfCallFunc(callFunc);
}
}  // namespace

CCBAnimationManager* CCBAnimationManager::holderOfCallFunc(const cocos2d::Ref* callFunc) {
  auto it = callFuncHolders().find(callFunc);
  return it == callFuncHolders().end() ? nullptr : it->second;
}

// Erases only an entry that still names this manager: another may have taken the function over
// since, and its entry must stay.
void CCBAnimationManager::forgetCallFunc(cocos2d::CallFunc* callFunc) {
  auto it = callFuncHolders().find(callFunc);
  if (it != callFuncHolders().end() && it->second == this) callFuncHolders().erase(it);
}

// Replaces the function under a name, or just removes it when given null.
void CCBAnimationManager::setCallFunc(cocos2d::CallFunc* callFunc, const std::string& callbackName) {
  auto it = _callFuncs.find(callbackName);
  if (it != _callFuncs.end()) {
    cocos2d::CallFunc* old = it->second;
    _callFuncs.erase(it);
    // One function may be set under several names; its keeper entry and script link go only with
    // the last of them.
    bool stillHeld = std::any_of(_callFuncs.begin(), _callFuncs.end(), [old](auto& e) { return e.second == old; });
    if (!stillHeld && holderOfCallFunc(old) == this) {
      forgetCallFunc(old);
      if (auto* engine = scriptEngine()) engine->unlinkNativeRef(this, old);
    }
    old->release();
  }
  if (callFunc) {
    callFunc->retain();
    _callFuncs[callbackName] = callFunc;
    // This manager keeps the function (and what it closes over) as a part
    // of the document: as long as the root does.
    callFuncHolders()[callFunc] = this;
    cocos2d::CallFunc::setKeeperLookup(&managerKeepingCallFunc);
    if (auto* engine = scriptEngine()) engine->linkToScriptHolders(callFunc);
  }
}

void CCBAnimationManager::setAnimationCompletedCallback(cocos2d::Ref* target, const std::function<void()>& callback) {
  // Both fields are set before the old target is released, since its destruction may call back
  // into this manager.
  cocos2d::Ref* old = _completedTarget.yield();  // released last
  _completedTarget = target;
  _completedCallback = callback;
  if (old) old->release();
}

void CCBAnimationManager::debug() {
  cocos2d::log("CCBAnimationManager: %zu sequences, running %s, last completed %s", _sequences.size(),
               cocos2d::logName(_running ? _running->getName() : "(none)").c_str(),
               cocos2d::logName(_lastCompletedSequenceName).c_str());
}

}  // namespace cocosbuilder
