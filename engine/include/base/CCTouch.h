#pragma once
// One touch point: its id, its current, previous and start points in view
// coordinates (origin top left), and the force of the press. The GL
// locations (origin bottom left) go through the director.
#include "base/CCRef.h"
#include "math/Vec2.h"

NS_CC_BEGIN

class Touch : public Ref {
 public:
  // How touches are dispatched to listeners.
  enum class DispatchMode { ALL_AT_ONCE, ONE_BY_ONE };

  Touch() = default;

  // In GL coordinates.
  Vec2 getLocation() const;
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  // getLocation() - getPreviousLocation().
  Vec2 getDelta() const;
  // In view coordinates.
  Vec2 getLocationInView() const { return _point; }
  Vec2 getPreviousLocationInView() const { return _prevPoint; }
  Vec2 getStartLocationInView() const { return _startPoint; }

  // Stores the id, moves the current point to the previous one and makes
  // (x, y) the current point; the first call also makes it the start and the
  // previous point. The three-argument form clears the forces.
  void setTouchInfo(int id, float x, float y);
  void setTouchInfo(int id, float x, float y, float force, float maxForce);
  int getID() const { return _id; }
  float getCurrentForce() const { return _curForce; }
  float getMaxForce() const { return _maxForce; }
  // It keeps nothing: in no loop of holds.
  bool inNoLoopOfHolds() const override { return true; }

 private:
  int _id = 0;
  bool _startPointCaptured = false;
  Vec2 _startPoint;
  Vec2 _point;
  Vec2 _prevPoint;
  float _curForce = 0.0f;
  float _maxForce = 0.0f;
};

NS_CC_END
