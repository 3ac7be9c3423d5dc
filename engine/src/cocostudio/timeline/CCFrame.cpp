/*
 * Plays the key frames of a timeline onto a node. Discrete kinds write their value in onEnter.
 * Tweened kinds do it in onApply, reached through apply, applyToward or applyTo, which first
 * settle the following frame and the eased percent. A frame knows its timeline by a raw pointer
 * that setTimeline mirrors in the timeline's _linkedFrames, so both sides have to change together.
 * The onApply bodies use _node unchecked because applyTo has already returned when there is none.
 */
#include "cocostudio/timeline/CCFrame.h"

#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "base/CCProtocols.h"
#include "cocostudio/timeline/CCActionTimeline.h"
#include "cocostudio/timeline/CCTimeLine.h"

using namespace cocos2d;

namespace cocostudio {
namespace timeline {

// Timeline::applyState stores this value beside its cached frame indices and rebuilds them when
// the two differ. One counter serves all frames, so a change makes the cache of every timeline
// stale, not just one.
unsigned long long Frame::s_indexEpoch = 0;

Frame::~Frame() {
  // Leaves the timeline's _linkedFrames, or ~Timeline would later write to a destroyed frame.
  setTimeline(nullptr);
}

Frame* Frame::clone() {
  auto* frame = new Frame();
  copyFrameTo(frame);
  frame->autorelease();
  return frame;
}

// Copies the settings shared by all kinds but neither the node nor the timeline, so a clone starts
// unlinked. Timeline::clone passes it to addFrame, which links it.
void Frame::copyFrameTo(Frame* other) const {
  other->_frameIndex = _frameIndex;
  other->_tween = _tween;
  other->_tweenType = _tweenType;
  other->_easingParams = _easingParams;
  other->_enterWhenPassed = _enterWhenPassed;
}

// A frame is linked to one timeline at a time: it leaves the old set before it enters the new one.
// The sets hold plain pointers and keep no frame alive.
void Frame::setTimeline(Timeline* timeline) {
  if (timeline == _timeline) return;
  if (_timeline) _timeline->_linkedFrames.erase(this);
  _timeline = timeline;
  if (_timeline) _timeline->_linkedFrames.insert(this);
}

void Frame::setNode(Node* node) {
  _node = node;
}

// Some easing curves overshoot, so the result may fall below 0 or above 1.
float Frame::tweenPercent(float percent) const {
  return tweenfunc::tweenTo(percent, _tweenType, _easingParams.data(), static_cast<int>(_easingParams.size()));
}

Frame* Frame::nextFrame() const { return _timeline ? _timeline->frameAfter(this) : nullptr; }

void Frame::apply(float percent) { applyToward(nextFrame(), percent); }

// The onApply bodies cast the next frame to their own type without a check, so a frame of another
// exact type is replaced by null here. applyTo makes no such test: its callers must pass a frame
// of the same kind.
void Frame::applyToward(Frame* next, float percent) {
  applyTo(next && typeid(*next) == typeid(*this) ? next : nullptr, percent);
}

void Frame::applyTo(Frame* next, float percent) {
  if (!_node) return;
  if (!_tween || !next) {
    // With no next frame both ends of the interpolation are this frame's own value, so the node
    // holds it until another key frame takes over.
    onApply(nullptr, 0);
    return;
  }
  onApply(next, _tweenType == tweenfunc::Linear ? percent : tweenPercent(percent));
}

// Defines create and clone for one kind of frame. The extra argument is a run of statements that
// copies the kind's own fields to `frame`; a field left out of it keeps its default in clones.
#define CCS_FRAME_DEFINE(Name, ...)         \
  Name* Name::create() {                    \
    auto* frame = new Name();               \
    frame->autorelease();                   \
    return frame;                           \
  }                                         \
  Frame* Name::clone() {                    \
    auto* frame = new Name();               \
    copyFrameTo(frame);                     \
    __VA_ARGS__                             \
    frame->autorelease();                   \
    return frame;                           \
  }

namespace {
// Does not clamp: from 10 to 30, a percent of 0.25 gives 15 and an overshooting 1.5 gives 40.
float lerp(float from, float to, float percent) { return from + (to - from) * percent; }
}  // namespace

// --- discrete frames --------------------------------------------------------------------

CCS_FRAME_DEFINE(VisibleFrame, frame->_visible = _visible;)
void VisibleFrame::onEnter(bool) {
  // The argument is ignored, so the value is written both when playback reaches the frame and when
  // a jump restores the state.
  if (_node) _node->setVisible(_visible);
}

CCS_FRAME_DEFINE(ZOrderFrame, frame->_zorder = _zorder;)
void ZOrderFrame::onEnter(bool) {
  if (_node) _node->setLocalZOrder(_zorder);
}

CCS_FRAME_DEFINE(TextureFrame, frame->_textureName = _textureName;)
void TextureFrame::onEnter(bool) {
  auto* sprite = dynamic_cast<Sprite*>(_node.get());
  if (!sprite || _textureName.empty()) return;
  // The name is tried as a cached sprite frame first and only then as a texture of its own.
  if (SpriteFrame* spriteFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName)) {
    sprite->setSpriteFrame(spriteFrame);
  } else {
    sprite->setTexture(_textureName);
  }
}

CCS_FRAME_DEFINE(BlendFuncFrame, frame->_blendFunc = _blendFunc;)
void BlendFuncFrame::onEnter(bool) {
  // The blend interface is asked for first; the Sprite cast is tried only when the node does not
  // offer it.
  if (auto* blend = dynamic_cast<BlendProtocol*>(_node.get())) {
    blend->setBlendFunc(_blendFunc);
  } else if (auto* sprite = dynamic_cast<Sprite*>(_node.get())) {
    sprite->setBlendFunc(_blendFunc);
  }
}

CCS_FRAME_DEFINE(EventFrame, frame->_event = _event;)
void EventFrame::onEnter(bool fire) {
  // Timeline::stepToFrame passes true and a jump passes false, so going straight to a frame
  // restores state without emitting its event.
  if (!fire || !_timeline) return;
  if (ActionTimeline* action = _timeline->getActionTimeline()) action->emitFrameEvent(this);
}

CCS_FRAME_DEFINE(InnerActionFrame, frame->_innerActionType = _innerActionType;
                 frame->_startFrameIndex = _startFrameIndex; frame->_endFrameIndex = _endFrameIndex;
                 frame->_singleFrameIndex = _singleFrameIndex; frame->_animationName = _animationName;
                 frame->_enterWithName = _enterWithName;)
void InnerActionFrame::onEnter(bool) {
  if (!_node) return;
  // An action is not its own inner action, and inner actions nest only so
  // deep: each drives the next one at once, and a cycle would never end.
  ActionTimeline* inner = ActionTimeline::runningOn(_node, _timeline ? _timeline->getActionTimeline() : nullptr);
  // Shared by all inner action frames, so it counts the nesting across different nodes and
  // actions. Depth lowers it again on each way out of the function.
  static int s_depth = 0;
  if (!inner || s_depth >= 16) return;
  struct Depth {
    Depth() { ++s_depth; }
    ~Depth() { --s_depth; }
  } depth;
  // Starting the inner action can reach script that drops other references to it. Hold gives this
  // one back on whichever return is taken.
  inner->retain();
  struct Hold {
    ActionTimeline* held;
    ~Hold() { held->release(); }
  } hold{inner};
  if (_innerActionType == SingleFrame) {
    inner->gotoFrameAndPause(_singleFrameIndex);
    return;
  }
  bool loop = _innerActionType == LoopAction;
  // The name counts only when the flag is set and the action knows that animation; otherwise the
  // start and end indices decide what is played.
  if (_enterWithName && inner->IsAnimationInfoExists(_animationName)) {
    inner->play(_animationName, loop);
  } else {
    inner->gotoFrameAndPlay(_startFrameIndex, _endFrameIndex, loop);
  }
}

// --- tweened frames ---------------------------------------------------------------------

CCS_FRAME_DEFINE(RotationFrame, frame->_rotation = _rotation;)
void RotationFrame::onApply(Frame* next, float percent) {
  float to = next ? static_cast<RotationFrame*>(next)->_rotation : _rotation;
  // Interpolates the plain numbers and does not look for the shorter way round: from 350 to 10,
  // halfway is 180, not 0.
  _node->setRotation(lerp(_rotation, to, percent));
}

CCS_FRAME_DEFINE(SkewFrame, frame->_skewX = _skewX; frame->_skewY = _skewY;)
void SkewFrame::onApply(Frame* next, float percent) {
  // Casting null gives null, so n can be tested for each axis. The pair goes through set, which
  // RotationSkewFrame replaces to write the rotation skew instead.
  auto* n = static_cast<SkewFrame*>(next);
  set(lerp(_skewX, n ? n->_skewX : _skewX, percent), lerp(_skewY, n ? n->_skewY : _skewY, percent));
}
void SkewFrame::set(float x, float y) {
  _node->setSkewX(x);
  _node->setSkewY(y);
}

CCS_FRAME_DEFINE(RotationSkewFrame, frame->_skewX = _skewX; frame->_skewY = _skewY;)
void RotationSkewFrame::set(float x, float y) {
  _node->setRotationSkewX(x);
  _node->setRotationSkewY(y);
}

CCS_FRAME_DEFINE(PositionFrame, frame->_position = _position;)
void PositionFrame::onApply(Frame* next, float percent) {
  const Vec2& to = next ? static_cast<PositionFrame*>(next)->_position : _position;
  _node->setPosition(lerp(_position.x, to.x, percent), lerp(_position.y, to.y, percent));
}

CCS_FRAME_DEFINE(ScaleFrame, frame->_scaleX = _scaleX; frame->_scaleY = _scaleY;)
void ScaleFrame::onApply(Frame* next, float percent) {
  auto* n = static_cast<ScaleFrame*>(next);
  _node->setScaleX(lerp(_scaleX, n ? n->_scaleX : _scaleX, percent));
  _node->setScaleY(lerp(_scaleY, n ? n->_scaleY : _scaleY, percent));
}

CCS_FRAME_DEFINE(AnchorPointFrame, frame->_anchorPoint = _anchorPoint;)
void AnchorPointFrame::onApply(Frame* next, float percent) {
  const Vec2& to = next ? static_cast<AnchorPointFrame*>(next)->_anchorPoint : _anchorPoint;
  _node->setAnchorPoint(Vec2(lerp(_anchorPoint.x, to.x, percent), lerp(_anchorPoint.y, to.y, percent)));
}

namespace {
// Clamps before converting, because a float outside the byte range has no defined conversion.
// Adding 0.5 rounds to nearest: halfway from 10 to 21 is 15.5, which becomes 16.
GLubyte lerpByte(GLubyte from, GLubyte to, float percent) {
  float v = lerp(from, to, percent);
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 255) return 255;
  return static_cast<GLubyte>(v + 0.5f);
}
}  // namespace

CCS_FRAME_DEFINE(ColorFrame, frame->_color = _color;)
void ColorFrame::onApply(Frame* next, float percent) {
  const Color3B& to = next ? static_cast<ColorFrame*>(next)->_color : _color;
  _node->setColor(Color3B(lerpByte(_color.r, to.r, percent), lerpByte(_color.g, to.g, percent),
                          lerpByte(_color.b, to.b, percent)));
}

CCS_FRAME_DEFINE(AlphaFrame, frame->_alpha = _alpha;)
void AlphaFrame::onApply(Frame* next, float percent) {
  GLubyte to = next ? static_cast<AlphaFrame*>(next)->_alpha : _alpha;
  _node->setOpacity(lerpByte(_alpha, to, percent));
}

}  // namespace timeline
}  // namespace cocostudio

#undef CCS_FRAME_DEFINE
