/*
 * Moves a node along a smooth curve through a list of control points. On each update the elapsed
 * share of time picks a segment, the spline function blends the four points around it, and
 * updatePosition places the node, with the relative actions adding the start position there.
 * startWithTarget must run before update, since it sets the time per segment and the position from
 * which outside movement is measured. Catmull-Rom actions are the same splines with a fixed
 * tension.
 */
#include "2d/CCActionCatmullRom.h"

#include <algorithm>
#include <cmath>

#include "2d/CCNode.h"
#include "CCActionSupport.h"

NS_CC_BEGIN

// ---------------------------------------------------------------------------
// PointArray

PointArray* PointArray::create(ssize_t capacity) {
  return makeAction<PointArray>([&](PointArray* a) { return a->initWithCapacity(capacity); });
}

bool PointArray::initWithCapacity(ssize_t capacity) {
  // The capacity is only a hint: at most 65536 places are reserved, so a huge value can't claim
  // memory up front, and the array still grows past that.
  if (capacity > 0) _points.reserve(std::min<ssize_t>(capacity, 1 << 16));
  counted();
  return true;
}

void PointArray::insertControlPoint(const Vec2& controlPoint, ssize_t index) {
  // An index out of range is clamped: with 3 points, 9 appends and -2 inserts at the front.
  index = std::max<ssize_t>(0, std::min(index, count()));
  _points.insert(_points.begin() + index, controlPoint);
  counted();
}

void PointArray::replaceControlPoint(const Vec2& controlPoint, ssize_t index) {
  // Here an index out of range changes nothing, unlike inserting and reading, which clamp.
  if (index >= 0 && index < count()) _points[index] = controlPoint;
}

// Reads past either end return the end point. The spline update relies on this when it asks for
// the neighbours of the first and last segments.
Vec2 PointArray::getControlPointAtIndex(ssize_t index) const {
  if (_points.empty()) return Vec2::ZERO;
  index = std::max<ssize_t>(0, std::min(index, count() - 1));
  return _points[index];
}

void PointArray::removeControlPointAtIndex(ssize_t index) {
  if (index >= 0 && index < count()) _points.erase(_points.begin() + index);
}

PointArray* PointArray::reverse() const {
  PointArray* copy = clone();
  if (copy) copy->reverseInline();
  return copy;
}

void PointArray::reverseInline() { std::reverse(_points.begin(), _points.end()); }

// Copies the points themselves, so later edits to one array don't reach the other.
PointArray* PointArray::clone() const {
  PointArray* copy = create(0);
  if (copy) {
    copy->_points = _points;
    copy->counted();
  }
  return copy;
}

// Runs from p1 at t = 0 to p2 at t = 1, with p0 and p3 only shaping the tangents. The weights sum
// to 1; for tension 0.5 and t = 0.5 they are -0.03125, 0.53125, 0.53125 and -0.03125.
Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  // The tangents are scaled by (1 - tension) / 2.
  float s = (1 - tension) / 2;
  float b1 = s * ((-t3 + (2 * t2)) - t);
  float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
  float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
  float b4 = s * (t3 - t2);
  return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

// ---------------------------------------------------------------------------
// CardinalSplineTo, CardinalSplineBy

namespace {

bool finitePoints(const PointArray* points) {
  for (const Vec2& p : points->getControlPoints()) {
    if (!allFinite(p)) return false;
  }
  return true;
}

template <class T>
T* splineAction(float duration, PointArray* points, float tension) {
  return makeAction<T>([&](T* a) { return a->initWithDuration(duration, points, tension); });
}

// The points of a relative path run backwards from its end: the same shape,
// relative to the point where the forward path ends.
PointArray* reversedRelative(const PointArray* points) {
  PointArray* reversed = points->reverse();
  if (!reversed || reversed->count() == 0) return reversed;
  // Taken by value before the loop, because the first pass turns entry 0 into zero. Points (0,0),
  // (10,0), (10,5) become (0,0), (0,-5), (-10,-5).
  Vec2 end = reversed->getControlPointAtIndex(0);
  for (ssize_t i = 0; i < reversed->count(); ++i) {
    reversed->replaceControlPoint(reversed->getControlPointAtIndex(i) - end, i);
  }
  return reversed;
}

}  // namespace

CardinalSplineTo::~CardinalSplineTo() = default;

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
  return splineAction<CardinalSplineTo>(duration, points, tension);
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
  // Everything is checked before anything is stored; a single NaN or infinite point would
  // otherwise reach the node's position.
  if (!points || points->count() == 0 || !allFinite(duration, tension) || !finitePoints(points)) return false;
  ActionInterval::initWithDuration(duration);
  setPoints(points);
  _tension = tension;
  return true;
}

// Keeps the given array and not a copy, so later edits by its owner change this path; clone()
// copies the points for that reason.
void CardinalSplineTo::setPoints(PointArray* points) {
  _points = points;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
  return _points ? create(_duration, _points->clone(), _tension) : nullptr;
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
  return _points ? create(_duration, _points->reverse(), _tension) : nullptr;
}

void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  ssize_t n = _points ? _points->count() : 0;
  // Share of the time for one segment: 5 points make 4 segments of 0.25. A single point would
  // divide by zero, so it gets 1. The number of points must stay the same while the action runs.
  _deltaT = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
  if (target) _previousPosition = target->getPosition();
  _accumulatedDiff = Vec2::ZERO;
}

void CardinalSplineTo::update(float t) {
  if (!_target || !_points || _points->count() == 0) return;
  ssize_t n = _points->count();
  ssize_t p;
  float lt;
  if (!(t > 0)) t = 0;  // an update called with a negative time or NaN starts the path
  // With one point all four reads clamp to it, so the target stays there.
  if (n == 1) {
    p = 0;
    lt = 0;
  } else if (t >= 1) {
    // Starting at the last point makes p + 1 clamp to it as well, so the path ends exactly on that
    // point without rounding in the division.
    p = n - 1;
    lt = 1;
  } else {
    // For 5 points and t = 0.6 this gives p = 2 and lt = (0.6 - 0.5) / 0.25 = 0.4.
    p = static_cast<ssize_t>(t / _deltaT);
    lt = (t - _deltaT * static_cast<float>(p)) / _deltaT;
  }
  Vec2 newPos =
      ccCardinalSplineAt(_points->getControlPointAtIndex(p - 1), _points->getControlPointAtIndex(p),
                         _points->getControlPointAtIndex(p + 1), _points->getControlPointAtIndex(p + 2), _tension, lt);
  // What other actions moved the target since the last update stays added.
  _accumulatedDiff = _accumulatedDiff + (_target->getPosition() - _previousPosition);
  updatePosition(newPos + _accumulatedDiff);
}

void CardinalSplineTo::updatePosition(const Vec2& newPos) {
  if (!_target) return;
  _target->setPosition(newPos);
  // Must be the very position just set, or the next update would take this action's own step for
  // outside movement.
  _previousPosition = newPos;
}

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
  return splineAction<CardinalSplineBy>(duration, points, tension);
}

void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  if (target) _startPosition = target->getPosition();
}

void CardinalSplineBy::updatePosition(const Vec2& newPos) {
  if (!_target) return;
  // The points are offsets from the start. The sum, and not the bare offset, is remembered, since
  // it is compared with the node's position.
  Vec2 p = newPos + _startPosition;
  _target->setPosition(p);
  _previousPosition = p;
}

CardinalSplineBy* CardinalSplineBy::clone() const {
  return _points ? create(_duration, _points->clone(), _tension) : nullptr;
}

// Offsets are taken from the end of the path, so played after the forward action this leads back
// to where that one began.
CardinalSplineBy* CardinalSplineBy::reverse() const {
  return _points ? create(_duration, reversedRelative(_points), _tension) : nullptr;
}

// ---------------------------------------------------------------------------
// CatmullRomTo, CatmullRomBy

CatmullRomTo* CatmullRomTo::create(float dt, PointArray* points) {
  return makeAction<CatmullRomTo>([&](CatmullRomTo* a) { return a->initWithDuration(dt, points); });
}

bool CatmullRomTo::initWithDuration(float dt, PointArray* points) {
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

// The tension needs no copying: the initialiser sets it to 0.5 again.
CatmullRomTo* CatmullRomTo::clone() const { return _points ? create(_duration, _points->clone()) : nullptr; }
CatmullRomTo* CatmullRomTo::reverse() const { return _points ? create(_duration, _points->reverse()) : nullptr; }

CatmullRomBy* CatmullRomBy::create(float dt, PointArray* points) {
  return makeAction<CatmullRomBy>([&](CatmullRomBy* a) { return a->initWithDuration(dt, points); });
}

bool CatmullRomBy::initWithDuration(float dt, PointArray* points) {
  return CardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const { return _points ? create(_duration, _points->clone()) : nullptr; }
CatmullRomBy* CatmullRomBy::reverse() const {
  return _points ? create(_duration, reversedRelative(_points)) : nullptr;
}

NS_CC_END
