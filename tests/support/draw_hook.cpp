// `testDraw`: what a cc.DrawNode recorded, which scripts cannot read.
//
//   testDraw.triangles(node)  [[x, y, r, g, b, a], ...] three per triangle, node space, colour 0..1
//   testDraw.lines(node)      the same, two per line piece
//   testDraw.points(node)     [[x, y, r, g, b, a, size], ...]
//   testDraw.draws(node)      times its triangles, lines or points were drawn
//   testDraw.clipLayers()     nesting levels of clipping in use (0 between frames)
//   testDraw.pointArray([{x, y}, ...])  a script object of a new engine PointArray
//                             (no script class has one; a bare prototype)
#include <jsapi.h>
#include <js/Array.h>

#include <initializer_list>

#include "2d/CCActionCatmullRom.h"
#include "2d/CCClippingNode.h"
#include "2d/CCDrawNode.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_proxy.h"
#include "jsb_type_registry.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

// get(0) gives undefined for a missing argument, so no argument, a non-object and a node of
// another class all end as null, which the callers hand on to the script instead of throwing.
DrawNode* drawNodeArg(const JS::CallArgs& args) {
  if (!args.get(0).isObject()) return nullptr;
  return dynamic_cast<DrawNode*>(jsb_native_of<Node>(&args[0].toObject()));
}

// The values wait in a rooted vector because making an array can run a garbage collection. The
// returned pointer is not rooted, so the caller has to store it in a root before it allocates
// another JS object.
JSObject* row(JSContext* cx, std::initializer_list<double> values) {
  JS::RootedValueVector elements(cx);
  for (double v : values) {
    if (!elements.append(JS::NumberValue(v))) return nullptr;
  }
  return JS::NewArrayObject(cx, elements);
}

// Builds one row per item with `make` and returns them as an outer array. An empty list gives an
// empty array, so scripts can tell a node that recorded nothing from an argument that is no
// DrawNode. A null row ends the walk with false, and each finished row is rooted by `elements`
// before the next is made.
template <class Items, class Make>
bool rows(JSContext* cx, JS::CallArgs& args, const Items& items, Make make) {
  JS::RootedValueVector elements(cx);
  for (const auto& item : items) {
    JSObject* r = make(item);
    if (!r || !elements.append(JS::ObjectValue(*r))) return false;
  }
  JSObject* array = JS::NewArrayObject(cx, elements);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

// The getter is a template argument, not a captured value, so each instance is a plain function
// with the signature the function table needs; triangles and lines share this body.
template <const CountedVector<DrawNode::Vertex>& (DrawNode::*Get)() const>
bool vertices(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  DrawNode* node = drawNodeArg(args);
  if (!node) {
    args.rval().setNull();
    return true;
  }
  return rows(cx, args, (node->*Get)(), [cx](const DrawNode::Vertex& v) {
    return row(cx, {v.position.x, v.position.y, v.color.r, v.color.g, v.color.b, v.color.a});
  });
}

bool points(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  DrawNode* node = drawNodeArg(args);
  if (!node) {
    args.rval().setNull();
    return true;
  }
  return rows(cx, args, node->getPoints(), [cx](const DrawNode::Point& p) {
    return row(cx, {p.position.x, p.position.y, p.color.r, p.color.g, p.color.b, p.color.a, p.size});
  });
}

bool draws(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  DrawNode* node = drawNodeArg(args);
  // Null stands for a wrong argument, so it cannot be mistaken for a count of 0.
  if (node) {
    args.rval().setNumber(node->getDrawCount());
  } else {
    args.rval().setNull();
  }
  return true;
}

// The count belongs to the class and not to a node, so arguments are ignored.
bool clipLayers(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setInt32(ClippingNode::getActiveLayers());
  return true;
}

bool pointArray(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::vector<Vec2> list;
  if (!jsb_read_vec2_vector(cx, args.get(0), &list)) {
    // An exception already raised by the conversion is kept; the general message is for a
    // conversion that failed without one.
    if (!JS_IsExceptionPending(cx)) JS_ReportErrorASCII(cx, "testDraw.pointArray: an array of points");
    return false;
  }
  // The class is registered only when the lookup finds no record, and the record found or made
  // then serves to wrap the new array.
  const NativeTypeRecord* record = jsb_find_type_record_by_name(jsb_native_type_name<PointArray>());
  if (!record) {
    JS::RootedObject proto(cx, JS_NewPlainObject(cx));
    JSClass* cls = proto ? jsb_allocate_class("PointArray") : nullptr;
    if (!cls) return false;
    record = jsb_add_type_record<PointArray>(cx, cls, proto, nullptr);
  }
  PointArray* array = PointArray::create(0);
  array->setControlPoints(std::move(list));
  JSObject* obj = jsb_new_retaining_wrapper(cx, array, record, "cocos2d::PointArray");
  if (!obj) return false;
  args.rval().setObject(*obj);
  return true;
}

const JSFunctionSpec kDrawFunctions[] = {
    JS_FN("pointArray", pointArray, 1, 0),
    JS_FN("triangles", vertices<&DrawNode::getTriangles>, 1, 0),
    JS_FN("lines", vertices<&DrawNode::getLines>, 1, 0),
    JS_FN("points", points, 1, 0),
    JS_FN("draws", draws, 1, 0),
    JS_FN("clipLayers", clipLayers, 0, 0),
    JS_FS_END,
};

// A failed definition is cleared, not left pending, so it cannot surface in whatever script runs
// next.
void installDrawHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kDrawFunctions) || !JS_DefineProperty(cx, global, "testDraw", hook, 0))
    JS_ClearPendingException(cx);
}

// A static object: its constructor receives the installer during static initialisation, so nothing
// else in this file has to call it.
testhost::RegistrarAdder addDrawHook(&installDrawHook);

}  // namespace
