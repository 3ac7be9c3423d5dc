// Interval actions that change where a node is and how it is turned, scaled
// and skewed: moves, jumps, Bezier paths, rotations, scales and skews.
#include <cmath>

#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
#include "CCActionSupport.h"

// These actions turn the time share t, running from 0 to 1, into a position, rotation, scale or
// skew. Starting records the node's present state, and update computes each value from that record
// plus a share of the whole change, so rounding does not build up from frame to frame. The "To"
// actions keep their absolute goal apart and turn it into a difference at start, mostly reusing
// the update of their "By" relative. Moves, jumps and curves also shift their start by what others
// did to the position between updates; rotations, scales and skews overwrite such changes.
NS_CC_BEGIN

namespace {

// The position of the target as a 3D point.
Vec3 positionOf(const Node* node) { return node->getPosition3D(); }

// Carries along what other actions moved the target since `previous`, so
// that several moves on one node add up.
void carryOtherMoves(const Node* node, Vec2& start, const Vec2& previous) {
  // If the last update left the node at x = 50 and it now stands at 60, the start moves by 10 and
  // the rest of the path is shifted with it. This works only if every update stores the position
  // it set as `previous`.
  start = start + (node->getPosition() - previous);
}

// The point at time t of a cubic Bezier curve with the points a, b, c, d.
float bezierAt(float a, float b, float c, float d, float t) {
  // The four weights add up to 1. At t = 0 only a remains and at t = 1 only d, so the curve meets
  // its end points exactly.
  float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// The way from `start` to `target` (degrees) of less than half a turn; the
// start is first brought within one turn.
void shortestTurn(float& start, float& diff, float target, float turn) {
  // fmod keeps the sign: 370 becomes 10 and -370 becomes -10, both showing the same turn as
  // before.
  start = std::fmod(start, turn);
  // remainder takes off the nearest whole number of turns, which leaves at most half a turn either
  // way. From 10 to 350 with a turn of 360, the difference 340 becomes -20; the action then ends
  // at -10, which looks the same as 350.
  diff = std::remainder(target - start, turn);
}

}  // namespace

// ---------------------------------------------------------------------------
// MoveBy, MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
  return makeAction<MoveBy>([&](MoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
  return makeAction<MoveBy>([&](MoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
  if (!allFinite(duration, deltaPosition)) return false;
  ActionInterval::initWithDuration(duration);
  // The flag decides which setter update uses. A 2D move leaves z to others, which a 3D move with
  // a z delta of 0 would not do, so clone and reverse must pick the same kind again.
  _is3D = false;
  _positionDelta = Vec3(deltaPosition.x, deltaPosition.y, 0);
  return true;
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
  if (!allFinite(duration, deltaPosition)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = true;
  _positionDelta = deltaPosition;
  return true;
}

MoveBy* MoveBy::clone() const {
  return _is3D ? create(_duration, _positionDelta) : create(_duration, Vec2(_positionDelta.x, _positionDelta.y));
}

MoveBy* MoveBy::reverse() const {
  return _is3D ? create(_duration, -_positionDelta) : create(_duration, Vec2(-_positionDelta.x, -_positionDelta.y));
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Both begin equal, so the first update finds no foreign movement unless something moved the
  // node after the start.
  if (target) _previousPosition = _startPosition = positionOf(target);
}

void MoveBy::update(float t) {
  if (!_target) return;
  if (_is3D) {
    // The 3D form of carryOtherMoves: whatever was added to the position since the last update
    // goes into the start, z included.
    _startPosition = _startPosition + (positionOf(_target) - _previousPosition);
    Vec3 position = _startPosition + _positionDelta * t;
    _target->setPosition3D(position);
    _previousPosition = position;
    return;
  }
  // In the plane: z stays the target's own.
  Vec2 start(_startPosition.x, _startPosition.y);
  carryOtherMoves(_target, start, Vec2(_previousPosition.x, _previousPosition.y));
  Vec2 position(start.x + _positionDelta.x * t, start.y + _positionDelta.y * t);
  _target->setPosition(position);
  // The shifted start must be stored together with the new position. Otherwise the next update
  // would lose the shift or count it twice. The z of 0 is not read in a 2D move.
  _startPosition = Vec3(start.x, start.y, 0);
  _previousPosition = Vec3(position.x, position.y, 0);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return makeAction<MoveTo>([&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
  return makeAction<MoveTo>([&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
  if (!allFinite(duration, position)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = false;
  // Only the goal is stored here; the delta that update uses is not known until startWithTarget
  // sees the node's position.
  _endPosition = Vec3(position.x, position.y, 0);
  return true;
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
  if (!allFinite(duration, position)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = true;
  _endPosition = position;
  return true;
}

MoveTo* MoveTo::clone() const {
  return _is3D ? create(_duration, _endPosition) : create(_duration, Vec2(_endPosition.x, _endPosition.y));
}

// The base start records the position, then the way to the goal becomes the delta and
// MoveBy::update does the rest. Because that update carries other moves along, the node ends at
// the goal plus whatever they added: a goal of 100 with another action adding 10 ends at 110.
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  if (!target) return;
  Vec3 delta = _endPosition - positionOf(target);
  _positionDelta = _is3D ? delta : Vec3(delta.x, delta.y, 0);
}

// ---------------------------------------------------------------------------
// JumpBy, JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
  return makeAction<JumpBy>([&](JumpBy* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  // No jumps at all is allowed: frac then stays 0 in update and the node moves in a straight line.
  if (!allFinite(duration, position, height) || jumps < 0) return false;
  ActionInterval::initWithDuration(duration);
  _delta = position;
  _height = height;
  _jumps = jumps;
  return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
// Only the way is negated. The height keeps its sign, so the way back jumps upwards again when the
// way out did.
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _previousPos = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
  if (!_target) return;
  // Each jump is a parabola of the jump height over its share of the time.
  float frac = std::fmod(t * _jumps, 1.0f);
  float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
  float x = _delta.x * t;
  carryOtherMoves(_target, _startPosition, _previousPos);
  Vec2 position = _startPosition + Vec2(x, y);
  _target->setPosition(position);
  _previousPos = position;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return makeAction<JumpTo>([&](JumpTo* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  // The base also stores the position as _delta, but that value holds only until startWithTarget
  // replaces it with the way from the node to the goal.
  if (!JumpBy::initWithDuration(duration, position, height, jumps)) return false;
  _endPosition = position;
  return true;
}

// Uses _endPosition, since _delta is relative to one particular start once the action has run.
JumpTo* JumpTo::clone() const { return create(_duration, _endPosition, _height, _jumps); }

// The goal is absolute, so the delta is worked out anew at each start. At this moment the node
// stands at _startPosition, which the base has just recorded.
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  if (target) _delta = _endPosition - target->getPosition();
}

// ---------------------------------------------------------------------------
// BezierBy, BezierTo

namespace {
bool finiteConfig(const ccBezierConfig& c) { return allFinite(c.endPosition, c.controlPoint_1, c.controlPoint_2); }
}  // namespace

BezierBy* BezierBy::create(float t, const ccBezierConfig& c) {
  return makeAction<BezierBy>([&](BezierBy* a) { return a->initWithDuration(t, c); });
}

bool BezierBy::initWithDuration(float t, const ccBezierConfig& c) {
  if (!allFinite(t) || !finiteConfig(c)) return false;
  ActionInterval::initWithDuration(t);
  _config = c;
  return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

// The same curve run from its end: the control points swap and everything
// is taken relative to the end point.
BezierBy* BezierBy::reverse() const {
  // Along one axis, an end of 100 with control points 20 and 70 gives an end of -100 with control
  // points -30 and -80. Started from where the first curve ended, this passes through the same
  // points backwards.
  ccBezierConfig r;
  r.endPosition = -_config.endPosition;
  r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
  r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
  return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t) {
  if (!_target) return;
  const ccBezierConfig& c = _config;
  // The curve is kept relative to the start, hence the first point 0. Each axis is computed by
  // itself with the same t.
  float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
  float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
  carryOtherMoves(_target, _startPosition, _previousPosition);
  Vec2 position = _startPosition + Vec2(x, y);
  _target->setPosition(position);
  _previousPosition = position;
}

BezierTo* BezierTo::create(float t, const ccBezierConfig& c) {
  return makeAction<BezierTo>([&](BezierTo* a) { return a->initWithDuration(t, c); });
}

bool BezierTo::initWithDuration(float t, const ccBezierConfig& c) {
  if (!allFinite(t) || !finiteConfig(c)) return false;
  ActionInterval::initWithDuration(t);
  // The absolute points are kept apart from _config, which each start overwrites with relative
  // ones. Clones are made from _toConfig for the same reason.
  _toConfig = c;
  return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }

void BezierTo::startWithTarget(Node* target) {
  // The base start has to come first, because the subtractions below need the _startPosition it
  // records. BezierBy::update then runs the relative curve as it would for any other.
  BezierBy::startWithTarget(target);
  _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
  _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
  _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ---------------------------------------------------------------------------
// RotateTo, RotateBy

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
  return makeAction<RotateTo>([&](RotateTo* a) { return a->initWithDuration(duration, dstAngleX, dstAngleY); });
}

// One angle for both axes gives a plain turn without skew.
RotateTo* RotateTo::create(float duration, float dstAngle) { return create(duration, dstAngle, dstAngle); }

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
  return makeAction<RotateTo>([&](RotateTo* a) { return a->initWithDuration(duration, dstAngle3D); });
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
  if (!allFinite(duration, dstAngleX, dstAngleY)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = false;
  _dstAngle = Vec3(dstAngleX, dstAngleY, 0);
  return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
  if (!allFinite(duration, dstAngle3D)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = true;
  _dstAngle = dstAngle3D;
  return true;
}

RotateTo* RotateTo::clone() const {
  return _is3D ? create(_duration, _dstAngle) : create(_duration, _dstAngle.x, _dstAngle.y);
}

// Chooses the shorter way for each axis on its own. Whole turns in the goal are therefore lost: a
// goal of 720 from 0 does not move the node. RotateBy is the one that runs full turns.
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  if (_is3D) {
    _startAngle = target->getRotation3D();
    shortestTurn(_startAngle.z, _diffAngle.z, _dstAngle.z, 360);
  } else {
    // In 2D the x and y parts hold the two rotation skews, and z is unused. It is set to 0 so that
    // nothing is left from an earlier use.
    _startAngle = Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0);
    _diffAngle.z = 0;
  }
  shortestTurn(_startAngle.x, _diffAngle.x, _dstAngle.x, 360);
  shortestTurn(_startAngle.y, _diffAngle.y, _dstAngle.y, 360);
}

void RotateTo::update(float t) {
  if (!_target) return;
  Vec3 angle = _startAngle + _diffAngle * t;
  if (_is3D) {
    _target->setRotation3D(angle);
  } else {
    _target->setRotationSkewX(angle.x);
    _target->setRotationSkewY(angle.y);
  }
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
  return makeAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle); });
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
  return makeAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y); });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
  return makeAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle3D); });
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
  // Equal deltas for both axes let update take its plain rotation branch when the node also starts
  // without rotation skew.
  return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
  if (!allFinite(duration, deltaAngleZ_X, deltaAngleZ_Y)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = false;
  _deltaAngle = Vec3(deltaAngleZ_X, deltaAngleZ_Y, 0);
  return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
  if (!allFinite(duration, deltaAngle3D)) return false;
  ActionInterval::initWithDuration(duration);
  _is3D = true;
  _deltaAngle = deltaAngle3D;
  return true;
}

RotateBy* RotateBy::clone() const {
  return _is3D ? create(_duration, _deltaAngle) : create(_duration, _deltaAngle.x, _deltaAngle.y);
}

// The deltas are negated as given, with no cut to a single turn, so a turn by 720 is undone by two
// full turns back.
RotateBy* RotateBy::reverse() const {
  return _is3D ? create(_duration, -_deltaAngle) : create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  // The start angle is taken as it is, unlike in RotateTo, as there is no goal whose nearest way
  // would have to be found.
  _startAngle = _is3D ? target->getRotation3D() : Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0);
}

void RotateBy::update(float t) {
  if (!_target) return;
  Vec3 angle = _startAngle + _deltaAngle * t;
  if (_is3D) {
    // The exact comparison is enough: when both the starts and the deltas are equal, both angles
    // come out equal and one value can stand for the two axes. Otherwise each axis has to be set
    // by itself.
    _target->setRotation3D(angle);
  } else if (_startAngle.x == _startAngle.y && _deltaAngle.x == _deltaAngle.y) {
    _target->setRotation(angle.x);
  } else {
    _target->setRotationSkewX(angle.x);
    _target->setRotationSkewY(angle.y);
  }
}

// ---------------------------------------------------------------------------
// ScaleTo, ScaleBy

namespace {
template <class T>
T* scaleAction(float duration, float sx, float sy, float sz) {
  return makeAction<T>([&](T* a) { return a->initWithDuration(duration, sx, sy, sz); });
}
}  // namespace

ScaleTo* ScaleTo::create(float duration, float s) { return scaleAction<ScaleTo>(duration, s, s, s); }
// With two factors z gets 1, and this is a goal like the others: a node whose z scale is 2 is
// brought to 1. In ScaleBy the same 1 is a factor and leaves z as it was.
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return scaleAction<ScaleTo>(duration, sx, sy, 1); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
  return scaleAction<ScaleTo>(duration, sx, sy, sz);
}

bool ScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s, s); }
bool ScaleTo::initWithDuration(float duration, float sx, float sy) { return initWithDuration(duration, sx, sy, 1); }

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
  if (!allFinite(duration, sx, sy, sz)) return false;
  ActionInterval::initWithDuration(duration);
  _endScaleX = sx;
  _endScaleY = sy;
  _endScaleZ = sz;
  return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startScaleX = target->getScaleX();
  _startScaleY = target->getScaleY();
  _startScaleZ = target->getScaleZ();
  // The whole change is fixed here, and update applies a share of it. ScaleBy replaces just these
  // deltas and inherits update unchanged.
  _deltaX = _endScaleX - _startScaleX;
  _deltaY = _endScaleY - _startScaleY;
  _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
  if (!_target) return;
  _target->setScaleX(_startScaleX + _deltaX * t);
  _target->setScaleY(_startScaleY + _deltaY * t);
  _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

ScaleBy* ScaleBy::create(float duration, float s) { return scaleAction<ScaleBy>(duration, s, s, s); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return scaleAction<ScaleBy>(duration, sx, sy, 1); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
  return scaleAction<ScaleBy>(duration, sx, sy, sz);
}

// The _endScale fields hold factors in this class, and starting does not alter them, so they can
// be copied at any time.
ScaleBy* ScaleBy::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

// Null when a factor is 0: nothing scales back from nothing.
ScaleBy* ScaleBy::reverse() const {
  if (_endScaleX == 0 || _endScaleY == 0 || _endScaleZ == 0) return nullptr;
  // Factors are undone by their reciprocals: 4 becomes 0.25, so a scale of 2 goes to 8 and back to
  // 2.
  return create(_duration, 1 / _endScaleX, 1 / _endScaleY, 1 / _endScaleZ);
}

// Turns the factors into differences: a start scale of 2 with factor 3 gives a delta of 2 * 3 - 2
// = 4, ending at 6. This must follow the base start, which reads the start scales but sets the
// deltas as if the factors were goals.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  if (!target) return;
  _deltaX = _startScaleX * _endScaleX - _startScaleX;
  _deltaY = _startScaleY * _endScaleY - _startScaleY;
  _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

// ---------------------------------------------------------------------------
// SkewTo, SkewBy

SkewTo* SkewTo::create(float t, float sx, float sy) {
  return makeAction<SkewTo>([&](SkewTo* a) { return a->initWithDuration(t, sx, sy); });
}

bool SkewTo::initWithDuration(float t, float sx, float sy) {
  if (!allFinite(t, sx, sy)) return false;
  ActionInterval::initWithDuration(t);
  _endSkewX = sx;
  _endSkewY = sy;
  return true;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }

void SkewTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startSkewX = target->getSkewX();
  _startSkewY = target->getSkewY();
  // Skews repeat every half turn; the way there is the shorter one.
  shortestTurn(_startSkewX, _deltaX, _endSkewX, 180);
  shortestTurn(_startSkewY, _deltaY, _endSkewY, 180);
}

void SkewTo::update(float t) {
  if (!_target) return;
  _target->setSkewX(_startSkewX + _deltaX * t);
  _target->setSkewY(_startSkewY + _deltaY * t);
}

SkewBy* SkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
  return makeAction<SkewBy>([&](SkewBy* a) { return a->initWithDuration(t, deltaSkewX, deltaSkewY); });
}

bool SkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
  if (!SkewTo::initWithDuration(t, deltaSkewX, deltaSkewY)) return false;
  // The deltas are kept in fields of their own because startWithTarget overwrites _endSkewX and
  // _endSkewY with absolute values. clone and reverse read these.
  _skewX = deltaSkewX;
  _skewY = deltaSkewY;
  return true;
}

SkewBy* SkewBy::clone() const { return create(_duration, _skewX, _skewY); }
SkewBy* SkewBy::reverse() const { return create(_duration, -_skewX, -_skewY); }

void SkewBy::startWithTarget(Node* target) {
  // Calls the base of SkewTo directly. SkewTo's own start would shorten the way, and a skew by 200
  // would become one by 20.
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startSkewX = target->getSkewX();
  _startSkewY = target->getSkewY();
  _deltaX = _skewX;
  _deltaY = _skewY;
  _endSkewX = _startSkewX + _deltaX;
  _endSkewY = _startSkewY + _deltaY;
}

NS_CC_END
