#pragma once
// Spline actions: the target moves along a cardinal spline through a list
// of control points (a Catmull-Rom spline is one of tension 0.5).
#include <vector>

#include "2d/CCActionInterval.h"
#include "base/ccNativeMemory.h"

NS_CC_BEGIN

// An ordered list of control points.
class PointArray : public Ref {
 public:
  PointArray() = default;
  static PointArray* create(ssize_t capacity);
  bool initWithCapacity(ssize_t capacity);

  void addControlPoint(const Vec2& controlPoint) {
    _points.push_back(controlPoint);
    counted();
  }
  void insertControlPoint(const Vec2& controlPoint, ssize_t index);
  void replaceControlPoint(const Vec2& controlPoint, ssize_t index);
  // The point at an index clamped into the list; zero for an empty list.
  Vec2 getControlPointAtIndex(ssize_t index) const;
  void removeControlPointAtIndex(ssize_t index);
  ssize_t count() const { return static_cast<ssize_t>(_points.size()); }
  PointArray* reverse() const;
  void reverseInline();
  PointArray* clone() const;
  const std::vector<Vec2>& getControlPoints() const { return _points; }
  void setControlPoints(std::vector<Vec2> points) {
    _points = std::move(points);
    counted();
  }

 private:
  // The list's buffer as it is now.
  void counted() { _heldBytes.set(_points.capacity() * sizeof(Vec2)); }
  std::vector<Vec2> _points;
  CountedBytes _heldBytes;
};

// The point at time t (0..1) between p1 and p2 of the cardinal spline
// through p0..p3.
Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Moves the target through absolute control points.
class CardinalSplineTo : public ActionInterval {
 public:
  CardinalSplineTo() = default;
  ~CardinalSplineTo() override;
  static CardinalSplineTo* create(float duration, PointArray* points, float tension);
  using ActionInterval::initWithDuration;
  // False for a null or empty list, or a non-finite duration, tension or
  // point. The action keeps its own reference to the list.
  bool initWithDuration(float duration, PointArray* points, float tension);

  PointArray* getPoints() const { return _points; }
  void setPoints(PointArray* points);
  // Places the target at a point of the path.
  virtual void updatePosition(const Vec2& newPos);

  CardinalSplineTo* clone() const override;
  CardinalSplineTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Held<PointArray> _points{this};
  float _deltaT = 0;
  float _tension = 0;
  Vec2 _previousPosition;
  Vec2 _accumulatedDiff;
};

// Moves the target through control points taken relative to its position.
class CardinalSplineBy : public CardinalSplineTo {
 public:
  CardinalSplineBy() = default;
  static CardinalSplineBy* create(float duration, PointArray* points, float tension);

  void startWithTarget(Node* target) override;
  void updatePosition(const Vec2& newPos) override;
  CardinalSplineBy* clone() const override;
  CardinalSplineBy* reverse() const override;

 protected:
  Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
 public:
  CatmullRomTo() = default;
  static CatmullRomTo* create(float dt, PointArray* points);
  using CardinalSplineTo::initWithDuration;
  bool initWithDuration(float dt, PointArray* points);
  CatmullRomTo* clone() const override;
  CatmullRomTo* reverse() const override;
};

class CatmullRomBy : public CardinalSplineBy {
 public:
  CatmullRomBy() = default;
  static CatmullRomBy* create(float dt, PointArray* points);
  using CardinalSplineTo::initWithDuration;
  bool initWithDuration(float dt, PointArray* points);
  CatmullRomBy* clone() const override;
  CatmullRomBy* reverse() const override;
};

NS_CC_END
