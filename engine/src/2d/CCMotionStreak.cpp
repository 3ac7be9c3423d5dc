// The motion streak: points laid along the head's path, faded over time and
// drawn as a strip of quads.
#include "2d/CCMotionStreak.h"

#include <algorithm>
#include <cmath>

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "CCCreateSupport.h"

// The head position set by setPosition is kept apart from the node's own, which init leaves at the
// origin, so points are stored in the node's space. While the node is entered, update ages the
// stored points, samples the head and has buildQuads remake the geometry that draw submits.
// _points and _states run in parallel, oldest first, and must be changed together. Nothing is
// recorded until setPosition has been called.
NS_CC_BEGIN

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
  auto* streak = new MotionStreak();
  return finishCreate(streak, streak->initWithFade(fade, minSeg, stroke, color, texture));
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
  auto* streak = new MotionStreak();
  return finishCreate(streak, streak->initWithFade(fade, minSeg, stroke, color, path));
}

MotionStreak::~MotionStreak() = default;

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
  // A missing texture is logged but does not fail the init: the streak still collects points, and
  // draw skips it until setTexture supplies one.
  if (!texture) log("MotionStreak: texture \"%s\" not found", logName(path).c_str());
  return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
  // The negated comparisons also refuse NaN, and fade must be above zero because it is divided by
  // below.
  if (!(fade > 0) || !std::isfinite(fade) || !(minSeg >= -1) || !std::isfinite(minSeg) || !std::isfinite(stroke)) {
    log("MotionStreak: fade %g, segment %g or stroke %g refused", fade, minSeg, stroke);
    return false;
  }
  Node::setPosition(Vec2(0, 0));
  setAnchorPoint(Vec2(0, 0));
  ignoreAnchorPointForPosition(true);
  // Cleared after Node::setPosition, which forwards to the two-float setPosition; if that reaches
  // this class's override, the flag has just been raised.
  _startingPositionInitialized = false;
  _positionR = Vec2(0, 0);
  _fastMode = true;
  // -1 asks for a fifth of the stroke. The value is then squared so update can compare without a
  // root: stroke 10 gives 2, stored as 4.
  _minSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
  _minSeg *= _minSeg;
  _stroke = stroke;
  _fadeDelta = 1.0f / fade;
  _tint = color;
  _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  setTexture(texture);
  reset();
  return true;
}

void MotionStreak::setTexture(Texture2D* texture) {
  if (texture == _texture) return;
  _texture = texture;
}

void MotionStreak::tintWithColor(const Color3B& colors) {
  _tint = colors;
  // Colours are baked into the quads, so they are rebuilt at once rather than at the next update.
  buildQuads();
}

void MotionStreak::reset() {
  _points.clear();
  _states.clear();
  _quads.clear();
}

void MotionStreak::setPosition(const Vec2& position) {
  _startingPositionInitialized = true;
  _positionR = position;
}

void MotionStreak::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

void MotionStreak::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void MotionStreak::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void MotionStreak::update(float delta) {
  if (!_startingPositionInitialized) return;
  // Negative and NaN steps count as zero, so points never regain strength.
  if (!(delta >= 0)) delta = 0;
  // Each state falls from 1 to 0 over the fade time: with a fade of 2 seconds, a 0.1 second step
  // takes off 0.05.
  float fade = delta * _fadeDelta;
  size_t kept = 0;
  for (size_t i = 0; i < _points.size(); ++i) {
    _states[i] -= fade;
    if (_states[i] > 0) {
      // Survivors are compacted in place, which keeps their order.
      _points[kept] = _points[i];
      _states[kept] = _states[i];
      ++kept;
    }
  }
  _points.resize(kept);
  _states.resize(kept);

  bool append = true;
  if (!_points.empty()) {
    const Vec2& last = _points.back();
    float dx = last.x - _positionR.x, dy = last.y - _positionR.y;
    // With a stored threshold of 4, a move of (1, 1) gives 2 and adds nothing, while (2, 0) gives
    // 4 and adds a point.
    append = dx * dx + dy * dy >= _minSeg;
  }
  if (append) {
    if (_points.size() >= kMaxPoints) {
      // At the cap the oldest point makes way, even if it has not faded out.
      _points.erase(_points.begin());
      _states.erase(_states.begin());
    }
    _points.push_back(_positionR);
    _states.push_back(1.0f);
  }
  buildQuads();
}

void MotionStreak::buildQuads() {
  _quads.clear();
  if (_points.size() < 2) return;
  // Each point gets two vertices across the path; consecutive pairs make a quad.
  std::vector<Vec2> left(_points.size()), right(_points.size());
  float half = _stroke / 2;
  for (size_t i = 0; i < _points.size(); ++i) {
    // The direction comes from the previous point; the first point has none and borrows the
    // segment to the second.
    const Vec2& a = _points[i == 0 ? 0 : i - 1];
    const Vec2& b = _points[i == 0 ? 1 : i];
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // The unit normal, or zero for coincident points, which avoids a division by zero and
    // collapses both vertices onto the point. From (0, 0) to (10, 0) with stroke 4 the normal is
    // (0, 1), giving edges at y = 2 and y = -2.
    float nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
    left[i] = Vec2(_points[i].x + nx * half, _points[i].y + ny * half);
    right[i] = Vec2(_points[i].x - nx * half, _points[i].y - ny * half);
  }
  float n = static_cast<float>(_points.size() - 1);
  auto color = [this](float state) {
    return Color4B(_tint.r, _tint.g, _tint.b, static_cast<GLubyte>(std::min(1.0f, std::max(0.0f, state)) * 255));
  };
  for (size_t i = 0; i + 1 < _points.size(); ++i) {
    V3F_C4B_T2F_Quad q;
    q.bl.vertices = Vec3(right[i].x, right[i].y, 0);
    q.tl.vertices = Vec3(left[i].x, left[i].y, 0);
    q.br.vertices = Vec3(right[i + 1].x, right[i + 1].y, 0);
    q.tr.vertices = Vec3(left[i + 1].x, left[i + 1].y, 0);
    // The texture is stretched once over the whole strip by point index, not by distance: three
    // points get u = 0, 0.5 and 1, starting at the oldest.
    float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
    q.bl.texCoords = Tex2F(u0, 1);
    q.tl.texCoords = Tex2F(u0, 0);
    q.br.texCoords = Tex2F(u1, 1);
    q.tr.texCoords = Tex2F(u1, 0);
    q.bl.colors = q.tl.colors = color(_states[i]);
    q.br.colors = q.tr.colors = color(_states[i + 1]);
    _quads.push_back(q);
  }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  if (!renderer || !_texture || _quads.empty()) return;
  renderer->addQuads(_texture, _blendFunc, _quads.data(), _quads.size(), transform);
}

NS_CC_END
