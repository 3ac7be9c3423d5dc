// Hand-written natives of the Bezier and spline actions: their `create` and
// `initWithDuration` take a script array of points, which the generated
// bindings cannot read, and `getPoints` hands the control points back as an
// array of {x, y} records. The description (auto/cocos2dx.bind) puts them
// into the class tables.
//
// Each family (Bezier, cardinal spline, Catmull-Rom) is one algorithm with
// the engine class as a parameter. Durations, tensions and point coordinates
// that are not finite are refused as bad arguments.
#include <cmath>
#include <memory>

#include "2d/CCActionCatmullRom.h"
#include "2d/CCActionInterval.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"

using namespace cocos2d;

// Declared by the generated header; defined here.
bool js_cocos2dx_BezierBy_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_BezierTo_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_BezierBy_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_BezierTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CardinalSplineTo_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CardinalSplineBy_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CardinalSplineTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CardinalSplineTo_getPoints(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CatmullRomTo_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CatmullRomBy_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CatmullRomTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CatmullRomBy_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp);

namespace {

// The messages and log names of one family.
struct Family {
  unsigned count;           // arguments of create and initWithDuration
  unsigned minPoints;       // points the path needs
  const char* createLog;    // the create's log line name (null: no log lines)
  const char* initLog;      // the initWithDuration's log line name
  const char* initPrefix;   // the initWithDuration's message prefix
  const char* countPrefix;  // the prefix of its count message
};

constexpr Family kBezier{2, 3, nullptr, "js_BezierActions_initWithDuration", "js_cocos2dx_Bezier_initWithDuration",
                         "js_cocos2dx_BezierTo_initWithDuration"};
constexpr Family kCardinal{3, 0, "js_CardinalSplineActions_create", "js_cocos2dx_CardinalSplineTo_initWithDuration",
                           "js_cocos2dx_CardinalSplineTo_initWithDuration",
                           "js_cocos2dx_CardinalSplineTo_initWithDuration"};
constexpr Family kCatmullRom{2, 0, "js_CatmullRomActions_create", "js_CatmullRomActions_initWithDuration",
                             "js_cocos2dx_CatmullRom_initWithDuration", "js_cocos2dx_CatmullRom_initWithDuration"};

// The arguments of one call: duration, points and (cardinal splines) tension.
struct PathArgs {
  float duration = 0;
  float tension = 0;
  std::unique_ptr<Vec2[]> points;
  int count = 0;
};

// Reads every argument of the family; false at the first that fails, or for
// fewer points than the family needs.
bool readPath(JSContext* cx, const JS::CallArgs& args, const Family& family, PathArgs& out) {
  if (!JsbFiniteKind::read(cx, args[0], &out.duration)) return false;
  Vec2* raw = nullptr;
  if (!jsb_read_point_array(cx, args[1], &raw, &out.count)) return false;
  out.points.reset(raw);
  for (int i = 0; i < out.count; ++i) {
    if (!std::isfinite(raw[i].x) || !std::isfinite(raw[i].y)) return false;
  }
  if (out.count < static_cast<int>(family.minPoints)) return false;
  return family.count < 3 || JsbFiniteKind::read(cx, args[2], &out.tension);
}

ccBezierConfig bezierOf(const PathArgs& path) {
  ccBezierConfig config;
  config.controlPoint_1 = path.points[0];
  config.controlPoint_2 = path.points[1];
  config.endPosition = path.points[2];
  return config;
}

PointArray* pointArrayOf(const PathArgs& path) {
  PointArray* array = PointArray::create(path.count);
  if (!array) return nullptr;
  for (int i = 0; i < path.count; ++i) array->addControlPoint(path.points[i]);
  return array;
}

// The engine initialisation of each family on an action of class T.
template <class T>
bool initBezier(T* action, const PathArgs& path) {
  return action->T::initWithDuration(path.duration, bezierOf(path));
}
template <class T>
bool initCardinal(T* action, const PathArgs& path) {
  return action->CardinalSplineTo::initWithDuration(path.duration, pointArrayOf(path), path.tension);
}
template <class T>
bool initCatmullRom(T* action, const PathArgs& path) {
  return action->T::initWithDuration(path.duration, pointArrayOf(path));
}

bool reportCount(JSContext* cx, const char* prefix, unsigned argc, unsigned expected) {
  return prefix ? jsb_gen_argc_report(cx, argc, expected, prefix) : jsb_gen_argc_plain(cx, argc, expected);
}

// create: a new action of class T initialised with the path, wrapped in a
// new script object that owns it.
template <class T, bool (*Init)(T*, const PathArgs&)>
bool createPath(JSContext* cx, unsigned argc, JS::Value* vp, const Family& family, const char* name) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != family.count) return reportCount(cx, nullptr, argc, family.count);
  PathArgs path;
  if (!readPath(cx, args, family, path)) {
    return family.createLog ? jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(family.createLog)) : jsb_gen_bad_args_plain(cx);
  }
  T* action = new (std::nothrow) T();
  if (!action) return jsb_gen_out_of_memory(cx);
  Init(action, path);
  JSObject* obj = jsb_new_owning_wrapper(cx, action, jsb_find_type_record<T>(action), name);
  if (!obj) action->release();
  jsb_gen_set_object(args.rval(), obj);
  return obj != nullptr;
}

// initWithDuration: the receiver (of class T) initialised with the path.
template <class T, bool (*Init)(T*, const PathArgs&)>
bool initPath(JSContext* cx, unsigned argc, JS::Value* vp, const Family& family) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  T* action = jsb_gen_this<T>(args, holds);
  if (!action) return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(family.initLog), family.initPrefix);
  if (argc != family.count) return reportCount(cx, family.countPrefix, argc, family.count);
  PathArgs path;
  if (!readPath(cx, args, family, path)) {
    return jsb_gen_bad_args_as(cx, JSB_GEN_SITE(family.initLog), family.initPrefix);
  }
  // Reading the arguments ran script, which may have relinked the receiver.
  if (!jsb_gen_this_still(args, action)) {
    return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(family.initLog), family.initPrefix);
  }
  args.rval().setBoolean(Init(action, path));
  return true;
}

}  // namespace

bool js_cocos2dx_BezierBy_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<BezierBy, initBezier<BezierBy>>(cx, argc, vp, kBezier, "cocos2d::BezierBy");
}

bool js_cocos2dx_BezierTo_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<BezierTo, initBezier<BezierTo>>(cx, argc, vp, kBezier, "cocos2d::BezierTo");
}

bool js_cocos2dx_BezierBy_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp) {
  return initPath<BezierBy, initBezier<BezierBy>>(cx, argc, vp, kBezier);
}

bool js_cocos2dx_BezierTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp) {
  return initPath<BezierTo, initBezier<BezierTo>>(cx, argc, vp, kBezier);
}

bool js_cocos2dx_CardinalSplineTo_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<CardinalSplineTo, initCardinal<CardinalSplineTo>>(cx, argc, vp, kCardinal,
                                                                       "cocos2d::CardinalSplineTo");
}

bool js_cocos2dx_CardinalSplineBy_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<CardinalSplineBy, initCardinal<CardinalSplineBy>>(cx, argc, vp, kCardinal,
                                                                       "cocos2d::CardinalSplineBy");
}

bool js_cocos2dx_CardinalSplineTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp) {
  return initPath<CardinalSplineTo, initCardinal<CardinalSplineTo>>(cx, argc, vp, kCardinal);
}

bool js_cocos2dx_CatmullRomTo_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<CatmullRomTo, initCatmullRom<CatmullRomTo>>(cx, argc, vp, kCatmullRom, "cocos2d::CatmullRomTo");
}

bool js_cocos2dx_CatmullRomBy_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createPath<CatmullRomBy, initCatmullRom<CatmullRomBy>>(cx, argc, vp, kCatmullRom, "cocos2d::CatmullRomBy");
}

bool js_cocos2dx_CatmullRomTo_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp) {
  return initPath<CatmullRomTo, initCatmullRom<CatmullRomTo>>(cx, argc, vp, kCatmullRom);
}

bool js_cocos2dx_CatmullRomBy_initWithDuration(JSContext* cx, unsigned argc, JS::Value* vp) {
  return initPath<CatmullRomBy, initCatmullRom<CatmullRomBy>>(cx, argc, vp, kCatmullRom);
}

// The control points as a new array of {x, y} records; null while the action
// has none.
bool js_cocos2dx_CardinalSplineTo_getPoints(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_CardinalSplineTo_getPoints";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  CardinalSplineTo* action = jsb_gen_this<CardinalSplineTo>(args, holds);
  if (!action) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  if (!jsb_gen_argc(cx, argc, 0, 0, kName)) return false;
  PointArray* points = action->getPoints();
  if (!points) {
    args.rval().setNull();
    return true;
  }
  args.rval().set(jsb_make_vec2_vector(cx, points->getControlPoints()));
  return !args.rval().isUndefined() || !JS_IsExceptionPending(cx);
}
