#pragma once
// A trail behind a moving node: each frame the streak's position (which moves
// the trail's head, not the node) adds a point when it has moved at least the
// minimum segment length; points fade out over `fade` seconds. The trail is a
// strip `stroke` wide, tinted with its colour and drawn with its texture.
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class Texture2D;

class MotionStreak : public Node {
 public:
  // The most points a trail keeps (a longer fade or shorter segment is capped).
  static constexpr unsigned kMaxPoints = 1 << 14;

  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
  static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);

  MotionStreak() = default;
  ~MotionStreak() override;

  bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);
  bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);

  void tintWithColor(const Color3B& colors);
  void reset();

  Texture2D* getTexture() const { return _texture; }
  void setTexture(Texture2D* texture);
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  bool isFastMode() const { return _fastMode; }
  void setFastMode(bool fastMode) { _fastMode = fastMode; }
  float getStroke() const { return _stroke; }
  void setStroke(float stroke) { _stroke = stroke; }
  bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
  void setStartingPositionInitialized(bool v) { _startingPositionInitialized = v; }

  void setPosition(const Vec2& position) override;
  void setPosition(float x, float y) override;
  const Vec2& getPosition() const override { return _positionR; }

  void onEnter() override;
  void onExit() override;
  void update(float delta) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // The trail's points (head last) and their remaining life, 1 to 0.
  unsigned getPointCount() const { return static_cast<unsigned>(_points.size()); }
  const CountedVector<Vec2>& getPoints() const { return _points; }
  const CountedVector<float>& getPointStates() const { return _states; }

 private:
  void buildQuads();

  float _fadeDelta = 0;
  float _minSeg = 0;
  float _stroke = 0;
  Color3B _tint;
  Held<Texture2D> _texture{this};
  BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  bool _fastMode = false;
  bool _startingPositionInitialized = false;
  Vec2 _positionR;
  CountedVector<Vec2> _points;
  CountedVector<float> _states;
  CountedVector<V3F_C4B_T2F_Quad> _quads;
};

NS_CC_END
