#pragma once
// The progress timer: shows a part (a percentage, 0..100) of its sprite.
// RADIAL reveals a sector around the midpoint, clockwise from twelve
// o'clock (counter-clockwise when reversed); BAR reveals a rectangle around
// the midpoint that grows along the axes of the bar change rate (a rate of
// 0 on an axis shows it whole), from the mirrored midpoint when reversed.
// Midpoint and rate are in the sprite's unit square (0..1).
#include <vector>

#include "2d/CCNode.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class Sprite;

class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };

  ProgressTimer() = default;
  ~ProgressTimer() override;
  static ProgressTimer* create(Sprite* sp);
  // A null sprite makes a timer that shows nothing.
  bool initWithSprite(Sprite* sp);

  // Held within 0..100; NaN leaves it unchanged.
  void setPercentage(float percentage);
  float getPercentage() const { return _percentage; }
  Sprite* getSprite() const { return _sprite; }
  void setSprite(Sprite* sprite);
  Type getType() const { return _type; }
  // Any value is kept; values other than RADIAL and BAR show nothing.
  void setType(Type type) { _type = type; }
  bool isReverseDirection() const { return _reverseDirection; }
  void setReverseDirection(bool value) { _reverseDirection = value; }
  void setMidpoint(const Vec2& point) { _midpoint = point; }
  Vec2 getMidpoint() const { return _midpoint; }
  void setBarChangeRate(const Vec2& barChangeRate) { _barChangeRate = barChangeRate; }
  Vec2 getBarChangeRate() const { return _barChangeRate; }

  // Colour and opacity are given to the sprite; the timer draws the
  // sprite's colour and opacity times what its parent cascades to it.
  void setColor(const Color3B& color) override;
  void setOpacity(GLubyte opacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;

  // The sprite's shown part in node space: triangles as quads whose last
  // two corners are the same point (radial), or whole quads (bar).
  std::vector<V3F_C4B_T2F_Quad> buildQuads() const;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  // buildQuads' corners, before their colour.
  std::vector<V3F_C4B_T2F_Quad> shownParts() const;

  float _percentage = 0;
  Held<Sprite> _sprite{this, "sprite"};
  Type _type = Type::RADIAL;
  bool _reverseDirection = false;
  Vec2 _midpoint{0.5f, 0.5f};
  Vec2 _barChangeRate{1.0f, 1.0f};
  // What the parent cascaded last (white and opaque: nothing).
  Color3B _cascadedColor = Color3B::WHITE;
  GLubyte _cascadedOpacity = 255;
};

NS_CC_END
