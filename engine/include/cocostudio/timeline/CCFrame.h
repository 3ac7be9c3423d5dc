#pragma once
// Key frames of an editor timeline. A frame sits at a frame index of one
// timeline and carries one value for the timeline's node. A new frame is at
// index 0 and tweens linearly toward the next key frame (tween on, type 0);
// it is not entered when passed. Continuous values (position, rotation,
// skews, scale, colour, alpha, anchor point) are set on the node by apply(),
// tweened toward the next key frame of the same timeline; discrete values
// (visibility, z order, texture, blend function, event, inner action) act
// when the frame is entered or jumped to.
//
// A frame's node is held (retained) while set; its timeline is a weak link
// that the timeline clears when it goes.
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCTweenFunction.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccTypes.h"

namespace cocostudio {
namespace timeline {

class Timeline;
class ActionTimeline;

class Frame : public cocos2d::Ref {
 public:
  Frame() = default;
  ~Frame() override;

  // A copy of the frame's settings and value, without its timeline and node
  // (autoreleased).
  virtual Frame* clone();

  void setFrameIndex(unsigned int frameIndex) {
    _frameIndex = frameIndex;
    ++s_indexEpoch;
  }
  // Changes whenever any frame's index changes (timelines cache indices).
  static unsigned long long indexEpoch() { return s_indexEpoch; }
  unsigned int getFrameIndex() const { return _frameIndex; }

  void setTimeline(Timeline* timeline);
  Timeline* getTimeline() const { return _timeline; }
  virtual void setNode(cocos2d::Node* node);
  cocos2d::Node* getNode() const { return _node; }

  void setTween(bool tween) { _tween = tween; }
  bool isTween() const { return _tween; }
  void setTweenType(cocos2d::tweenfunc::TweenType type) { _tweenType = type; }
  cocos2d::tweenfunc::TweenType getTweenType() const { return _tweenType; }
  void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
  const std::vector<float>& getEasingParams() const { return _easingParams; }
  bool isEnterWhenPassed() const { return _enterWhenPassed; }

  // Sets the node's value at `percent` (0..1) of the way to the next key
  // frame of the timeline, eased by this frame's tween type; a frame that
  // does not tween, or has no next frame of its kind, sets its own value.
  virtual void apply(float percent);
  // The frame is entered by a playing timeline (`fire`: events fire) or
  // jumped to (they do not): discrete values act.
  virtual void onEnter(bool fire) {}
  // Whether the frame acts only when entered (discrete), not through apply.
  virtual bool isDiscrete() const { return false; }

  // The same toward a given next key frame (or null).
  void applyToward(Frame* next, float percent);

  // The eased progress for `percent`.
  float tweenPercent(float percent) const;
  // The next key frame of this frame's timeline (by frame index), or null.
  Frame* nextFrame() const;

 protected:
  // Sets the value `percent` of the way toward `next` (a frame of the same
  // class, or null for this frame's own value).
  virtual void onApply(Frame* next, float percent) {}
  // applyToward for a next frame known to be of this frame's class.
  void applyTo(Frame* next, float percent);
  void copyFrameTo(Frame* other) const;

  unsigned int _frameIndex = 0;
  bool _tween = true;
  bool _enterWhenPassed = false;
  cocos2d::tweenfunc::TweenType _tweenType = cocos2d::tweenfunc::Linear;
  std::vector<float> _easingParams;
  Timeline* _timeline = nullptr;
  cocos2d::Held<cocos2d::Node> _node{this, "node"};
  static unsigned long long s_indexEpoch;
  friend class Timeline;
};

// A value frame: create(), clone() and the value kept as T.
#define CCS_FRAME_BASICS(Name)                           \
 public:                                                 \
  static Name* create();                                 \
  Frame* clone() override;

class VisibleFrame : public Frame {
  CCS_FRAME_BASICS(VisibleFrame)
  void setVisible(bool visible) { _visible = visible; }
  bool isVisible() const { return _visible; }
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  bool _visible = true;
};

class TextureFrame : public Frame {
  CCS_FRAME_BASICS(TextureFrame)
  void setTextureName(const std::string& name) { _textureName = name; }
  const std::string& getTextureName() const { return _textureName; }
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  std::string _textureName;
};

class RotationFrame : public Frame {
  CCS_FRAME_BASICS(RotationFrame)
  void setRotation(float rotation) { _rotation = rotation; }
  float getRotation() const { return _rotation; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  float _rotation = 0;
};

class SkewFrame : public Frame {
  CCS_FRAME_BASICS(SkewFrame)
  void setSkewX(float skewx) { _skewX = skewx; }
  float getSkewX() const { return _skewX; }
  void setSkewY(float skewy) { _skewY = skewy; }
  float getSkewY() const { return _skewY; }

 protected:
  void onApply(Frame* next, float percent) override;
  // Sets the pair on the node.
  virtual void set(float x, float y);
  float _skewX = 0;
  float _skewY = 0;
};

// The skew pair as the node's rotation skews.
class RotationSkewFrame : public SkewFrame {
  CCS_FRAME_BASICS(RotationSkewFrame)

 protected:
  void set(float x, float y) override;
};

class PositionFrame : public Frame {
  CCS_FRAME_BASICS(PositionFrame)
  void setPosition(const cocos2d::Vec2& position) { _position = position; }
  const cocos2d::Vec2& getPosition() const { return _position; }
  void setX(float x) { _position.x = x; }
  void setY(float y) { _position.y = y; }
  float getX() const { return _position.x; }
  float getY() const { return _position.y; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  cocos2d::Vec2 _position;
};

class ScaleFrame : public Frame {
  CCS_FRAME_BASICS(ScaleFrame)
  void setScale(float scale) { _scaleX = _scaleY = scale; }
  void setScaleX(float scaleX) { _scaleX = scaleX; }
  float getScaleX() const { return _scaleX; }
  void setScaleY(float scaleY) { _scaleY = scaleY; }
  float getScaleY() const { return _scaleY; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  float _scaleX = 1;
  float _scaleY = 1;
};

class AnchorPointFrame : public Frame {
  CCS_FRAME_BASICS(AnchorPointFrame)
  void setAnchorPoint(const cocos2d::Vec2& point) { _anchorPoint = point; }
  const cocos2d::Vec2& getAnchorPoint() const { return _anchorPoint; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  cocos2d::Vec2 _anchorPoint = cocos2d::Vec2(0.5f, 0.5f);
};

class InnerActionFrame : public Frame {
  CCS_FRAME_BASICS(InnerActionFrame)
  enum InnerActionType : int { LoopAction, NoLoopAction, SingleFrame };

  void setInnerActionType(InnerActionType type) { _innerActionType = type; }
  InnerActionType getInnerActionType() const { return _innerActionType; }
  void setEnterWithName(bool isEnterWithName) { _enterWithName = isEnterWithName; }
  void setStartFrameIndex(int frameIndex) { _startFrameIndex = frameIndex; }
  int getStartFrameIndex() const { return _startFrameIndex; }
  void setEndFrameIndex(int frameIndex) { _endFrameIndex = frameIndex; }
  int getEndFrameIndex() const { return _endFrameIndex; }
  void setAnimationName(const std::string& animationName) { _animationName = animationName; }
  void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
  int getSingleFrameIndex() const { return _singleFrameIndex; }
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  InnerActionType _innerActionType = LoopAction;
  int _startFrameIndex = 0;
  int _endFrameIndex = 0;
  int _singleFrameIndex = 0;
  std::string _animationName;
  bool _enterWithName = false;
};

class ColorFrame : public Frame {
  CCS_FRAME_BASICS(ColorFrame)
  void setColor(const cocos2d::Color3B& color) { _color = color; }
  const cocos2d::Color3B& getColor() const { return _color; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  cocos2d::Color3B _color = cocos2d::Color3B(255, 255, 255);
};

class AlphaFrame : public Frame {
  CCS_FRAME_BASICS(AlphaFrame)
  void setAlpha(GLubyte alpha) { _alpha = alpha; }
  GLubyte getAlpha() const { return _alpha; }

 protected:
  void onApply(Frame* next, float percent) override;

 private:
  GLubyte _alpha = 255;
};

class EventFrame : public Frame {
  CCS_FRAME_BASICS(EventFrame)
  void init() { _event.clear(); }
  void setEvent(const std::string& event) { _event = event; }
  const std::string& getEvent() const { return _event; }
  // Entered by a playing timeline: the action timeline's frame-event
  // callback gets this frame. A jump fires nothing.
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  std::string _event;
};

class ZOrderFrame : public Frame {
  CCS_FRAME_BASICS(ZOrderFrame)
  void setZOrder(int zorder) { _zorder = zorder; }
  int getZOrder() const { return _zorder; }
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  int _zorder = 0;
};

class BlendFuncFrame : public Frame {
  CCS_FRAME_BASICS(BlendFuncFrame)
  void setBlendFunc(const cocos2d::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const cocos2d::BlendFunc& getBlendFunc() const { return _blendFunc; }
  void onEnter(bool fire) override;
  bool isDiscrete() const override { return true; }

 private:
  cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
};

#undef CCS_FRAME_BASICS

}  // namespace timeline
}  // namespace cocostudio
