// ProgressTimer (declared in 2d/CCProgressTimer.h).
#include "2d/CCProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "2d/CCSprite.h"
#include "CCCreateSupport.h"
#include "ccSideWalks.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// NaN counts as 0 here, so a bad midpoint or change rate cannot spread into the vertices.
float progressClamp01(float v) { return std::isnan(v) ? 0.0f : std::min(1.0f, std::max(0.0f, v)); }

template <class T>
T lerp(const T& a, const T& b, float t) {
  return a + (b - a) * t;
}

// The sprite quad's vertex at a point of its unit square (0,0 = bottom left).
V3F_C4B_T2F vertexAt(const V3F_C4B_T2F_Quad& q, const Vec2& at) {
  // Bilinear: blend along the bottom and top edges by x, then between the two results by y. On a
  // quad 100 wide and 40 high with its bottom left at the origin, (0.25, 0.5) gives (25, 20).
  // Texture coordinates get the same weights, so a cut part shows the matching part of the image.
  // The colour is a placeholder that buildQuads overwrites.
  V3F_C4B_T2F v;
  const Vec3 bottom = lerp(q.bl.vertices, q.br.vertices, at.x), top = lerp(q.tl.vertices, q.tr.vertices, at.x);
  v.vertices = lerp(bottom, top, at.y);
  const Vec2 tb = lerp(Vec2(q.bl.texCoords.u, q.bl.texCoords.v), Vec2(q.br.texCoords.u, q.br.texCoords.v), at.x);
  const Vec2 tt = lerp(Vec2(q.tl.texCoords.u, q.tl.texCoords.v), Vec2(q.tr.texCoords.u, q.tr.texCoords.v), at.x);
  const Vec2 t = lerp(tb, tt, at.y);
  v.texCoords = Tex2F(t.x, t.y);
  v.colors = q.bl.colors;
  return v;
}

// Clockwise angle from twelve o'clock of the direction (dx, dy), in [0, 2pi).
float clockAngle(float dx, float dy) {
  // The arguments are swapped from the usual atan2(y, x), which puts zero at the top and makes
  // angles grow clockwise: (1, 0) gives a quarter turn, while (-1, 0) gives minus a quarter,
  // wrapped to three quarters.
  float a = std::atan2(dx, dy);
  return a < 0.0f ? a + kTwoPi : a;
}

// Where the ray from `from` (inside the unit square) leaves the square.
Vec2 borderHit(const Vec2& from, const Vec2& dir) {
  // The nearest edge the ray heads for wins; a component near zero is skipped to avoid dividing by
  // it. From (0.5, 0.5) straight up, t is 0.5 and the hit is (0.5, 1).
  float t = 1e9f;
  if (dir.x > 1e-7f) t = std::min(t, (1.0f - from.x) / dir.x);
  if (dir.x < -1e-7f) t = std::min(t, -from.x / dir.x);
  if (dir.y > 1e-7f) t = std::min(t, (1.0f - from.y) / dir.y);
  if (dir.y < -1e-7f) t = std::min(t, -from.y / dir.y);
  return Vec2(progressClamp01(from.x + dir.x * t), progressClamp01(from.y + dir.y * t));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sp) {
  auto* timer = new (std::nothrow) ProgressTimer();
  if (!timer) return nullptr;
  return finishCreate(timer, timer->initWithSprite(sp));
}

ProgressTimer::~ProgressTimer() { sidewalk::letGoPart(this, _sprite); }

bool ProgressTimer::initWithSprite(Sprite* sp) {
  setPercentage(0.0f);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _type = Type::RADIAL;
  _reverseDirection = false;
  _midpoint = Vec2(0.5f, 0.5f);
  _barChangeRate = Vec2(1.0f, 1.0f);
  setSprite(sp);
  return true;
}

void ProgressTimer::setPercentage(float percentage) {
  // NaN leaves the old percentage in place; other values are clamped, so 150 becomes 100.
  if (std::isnan(percentage)) return;
  _percentage = std::min(100.0f, std::max(0.0f, percentage));
}

// A sprite that holds the timer (through child lists, stencils or parts) is
// refused: the timer would keep itself.
void ProgressTimer::setSprite(Sprite* sprite) {
  // On a refusal the content size stays that of the sprite still held.
  if (sprite == _sprite ||
      !sidewalk::replacePart<Sprite>(this, _sprite, sprite,
                                     "ProgressTimer::setSprite: a progress timer cannot show a sprite that holds it"))
    return;
  setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setColor(const Color3B& color) {
  Node::setColor(color);
  // The colour is handed on because buildQuads reads it from the sprite, not from the timer's own
  // displayed colour.
  if (_sprite) _sprite->setColor(color);
}

void ProgressTimer::setOpacity(GLubyte opacity) {
  Node::setOpacity(opacity);
  if (_sprite) _sprite->setOpacity(opacity);
}

void ProgressTimer::updateDisplayedColor(const Color3B& parentColor) {
  // Kept apart from the displayed colour, which already has the timer's own colour mixed in;
  // buildQuads needs the parent's share alone or that colour would count twice.
  _cascadedColor = parentColor;
  Node::updateDisplayedColor(parentColor);
}

void ProgressTimer::updateDisplayedOpacity(GLubyte parentOpacity) {
  _cascadedOpacity = parentOpacity;
  Node::updateDisplayedOpacity(parentOpacity);
}

std::vector<V3F_C4B_T2F_Quad> ProgressTimer::buildQuads() const {
  std::vector<V3F_C4B_T2F_Quad> quads = shownParts();
  // This return also covers a null sprite, since shownParts gives nothing without one; the code
  // below relies on it.
  if (quads.empty()) return quads;
  // The sprite's colour and opacity (premultiplied as it does) under the
  // parent's.
  auto times = [](GLubyte a, GLubyte b) { return static_cast<GLubyte>(a * b / 255.0); };
  const Color3B& own = _sprite->getDisplayedColor();
  const GLubyte opacity = times(_sprite->getDisplayedOpacity(), _cascadedOpacity);
  // Each product is cut down to a whole number: a red of 200 under a parent's 128 gives 100. If
  // the sprite premultiplies, an opacity of 128 then takes it to 50.
  Color4B color(times(own.r, _cascadedColor.r), times(own.g, _cascadedColor.g), times(own.b, _cascadedColor.b),
                opacity);
  if (_sprite->isOpacityModifyRGB()) {
    color.r = static_cast<GLubyte>(color.r * opacity / 255);
    color.g = static_cast<GLubyte>(color.g * opacity / 255);
    color.b = static_cast<GLubyte>(color.b * opacity / 255);
  }
  for (V3F_C4B_T2F_Quad& q : quads) q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = color;
  return quads;
}

std::vector<V3F_C4B_T2F_Quad> ProgressTimer::shownParts() const {
  std::vector<V3F_C4B_T2F_Quad> quads;
  if (!_sprite || !(_percentage > 0.0f)) return quads;
  const V3F_C4B_T2F_Quad& sq = _sprite->getQuad();
  const float alpha = _percentage / 100.0f;
  const Vec2 mid(progressClamp01(_midpoint.x), progressClamp01(_midpoint.y));

  if (_type == Type::BAR) {
    const Vec2 rate(progressClamp01(_barChangeRate.x), progressClamp01(_barChangeRate.y));
    Vec2 from = mid;
    // Only axes that change with the percentage are mirrored. With midpoint (0, 0.5) and rate (1,
    // 0), the reversed bar grows from the right edge and its y stays as it was.
    if (_reverseDirection) {
      if (rate.x > 0.0f) from.x = 1.0f - from.x;
      if (rate.y > 0.0f) from.y = 1.0f - from.y;
    }
    // The shown size on each axis, centred on the midpoint and pushed back
    // inside the square.
    const Vec2 size((1.0f - rate.x) + rate.x * alpha, (1.0f - rate.y) + rate.y * alpha);
    // At 25% with rate (1, 0) and midpoint (0, 0.5) the size is (0.25, 1). That puts x between
    // -0.125 and 0.125, which the next lines shift to 0 and 0.25. The size never exceeds 1, so a
    // shift keeps it whole. In each line the opposite side must move before the overrun one is
    // reset.
    Vec2 lo = from - size * 0.5f, hi = from + size * 0.5f;
    if (lo.x < 0.0f) hi.x -= lo.x, lo.x = 0.0f;
    if (hi.x > 1.0f) lo.x -= hi.x - 1.0f, hi.x = 1.0f;
    if (lo.y < 0.0f) hi.y -= lo.y, lo.y = 0.0f;
    if (hi.y > 1.0f) lo.y -= hi.y - 1.0f, hi.y = 1.0f;
    V3F_C4B_T2F_Quad q;
    q.bl = vertexAt(sq, Vec2(lo.x, lo.y));
    q.br = vertexAt(sq, Vec2(hi.x, lo.y));
    q.tl = vertexAt(sq, Vec2(lo.x, hi.y));
    q.tr = vertexAt(sq, Vec2(hi.x, hi.y));
    quads.push_back(q);
    return quads;
  }
  if (_type != Type::RADIAL) return quads;

  // The sector's outline: the start on the border, the corners it sweeps
  // past, the end on the border; a fan of triangles from the midpoint.
  const float sweep = kTwoPi * alpha;
  const float side = _reverseDirection ? -1.0f : 1.0f;
  // For the reversed direction x is negated here and in the corner angles below, so both still
  // measure the sweep as a growing positive angle.
  auto direction = [side](float a) { return Vec2(side * std::sin(a), std::cos(a)); };
  std::vector<std::pair<float, Vec2>> rim;
  rim.emplace_back(0.0f, borderHit(mid, direction(0.0f)));
  const Vec2 corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Vec2& c : corners) {
    const Vec2 d = c - mid;
    // A midpoint lying on a corner has no direction to it.
    if (std::fabs(d.x) < 1e-6f && std::fabs(d.y) < 1e-6f) continue;
    const float a = clockAngle(side * d.x, d.y);
    // Strict bounds leave out a corner at either end of the sweep, where borderHit already gives
    // that point.
    if (a > 0.0f && a < sweep) rim.emplace_back(a, c);
  }
  // The first entry is the start point and stays in front.
  std::sort(rim.begin() + 1, rim.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  // At 25% from the centre the rim is (0.5, 1), (1, 1), (1, 0.5), which makes two triangles; at
  // 100% all four corners join in and there are five.
  rim.emplace_back(sweep, borderHit(mid, direction(sweep)));
  const V3F_C4B_T2F centre = vertexAt(sq, mid);
  for (size_t i = 0; i + 1 < rim.size(); ++i) {
    V3F_C4B_T2F_Quad q;
    q.tl = centre;
    q.bl = vertexAt(sq, rim[i].second);
    q.tr = vertexAt(sq, rim[i + 1].second);
    // With two corners on the same point, half of the quad has no area and the quad draws as a
    // single triangle.
    q.br = q.tr;
    quads.push_back(q);
  }
  return quads;
}

// The quads are rebuilt on each draw, so a new percentage, midpoint or sprite quad needs no dirty
// flag. The sprite is not visited: its quad, texture and blend function are used under the timer's
// transform.
void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
  if (!renderer || !_sprite || !_sprite->getTexture()) return;
  const std::vector<V3F_C4B_T2F_Quad> quads = buildQuads();
  renderer->addQuads(_sprite->getTexture(), _sprite->getBlendFunc(), quads.data(), quads.size(), transform);
}

NS_CC_END
