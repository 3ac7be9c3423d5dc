// Hand-written natives of nodes, layers, clipping nodes, node grids, scenes
// and menus (see jsb_node_natives.h).
//
// Receivers and object arguments are taken as the engine class the native
// works on only when their native is of that class: a native of another
// class is refused like a missing one, so no engine method runs on an object
// of the wrong type.
#include "jsb_node_natives.h"

#include <cmath>
#include <new>
#include <string>

#include "2d/CCGrid.h"
#include "2d/CCCamera.h"
#include "2d/CCClippingNode.h"
#include "2d/CCLayer.h"
#include "2d/CCMenu.h"
#include "2d/CCScene.h"
#include "ScriptingCore.h"
#include "base/CCValue.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "jsb_templates.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"

using cocos2d::Node;

namespace {

// The native of `this` as T, or null.
template <class T>
T* receiver(const JS::CallArgs& args) {
  return jsb_gen_this<T>(args);
}

// Logged "<native> : Invalid Native Object".
bool invalidThis(JSContext* cx, const char* file, int line, const char* native) {
  jsb_report_logged(cx, file, line, native, "%s : Invalid Native Object", native);
  return false;
}
#define JSB_INVALID_THIS(cx, native) invalidThis(cx, __FILE__, __LINE__, native)

// Logged "<native> : Error processing arguments".
bool badArguments(JSContext* cx, const char* file, int line, const char* native) {
  jsb_report_logged(cx, file, line, native, "%s : Error processing arguments", native);
  return false;
}
#define JSB_BAD_ARGUMENTS(cx, native) badArguments(cx, __FILE__, __LINE__, native)

// Raised "<native> : wrong number of arguments: %d, was expecting %d".
bool wrongCount(JSContext* cx, const char* native, unsigned argc, int expected) {
  jsb_report_plain(cx, "%s : wrong number of arguments: %d, was expecting %d", native, static_cast<int>(argc),
                   expected);
  return false;
}

// An object argument of a setter: 0 with `out` set (null only where
// `nullAllowed`), else the native has reported and must return false.
template <class T>
bool objectArgument(JSContext* cx, JS::HandleValue v, bool nullAllowed, const char* native, const char* file,
                    int line, T*& out) {
  if (v.isNull() && nullAllowed) {
    out = nullptr;
    return true;
  }
  if (v.isObject()) {
    out = jsb_gen_native_as<T>(&v.toObject());
    if (out) return true;
    jsb_report_logged(cx, file, line, native, "Invalid Native Object");
    return false;
  }
  return badArguments(cx, file, line, native);
}

// ToNumber of a value (NaN kept).
bool toFloat(JSContext* cx, JS::HandleValue v, float* out) {
  double d;
  if (!JS::ToNumber(cx, v, &d)) return false;
  *out = static_cast<float>(d);
  return true;
}

// --- node-event natives -----------------------------------------------------------

// Marks the call as made from script, then runs the node's own handler: the
// engine then skips sending the event back to the script. The mark is
// cleared afterwards, so one that the node did not consume (a node that
// sends no script events) cannot mislead the next node event.
template <void (Node::*Handler)()>
bool nodeEvent(JSContext* cx, unsigned argc, JS::Value* vp, const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) return JSB_INVALID_THIS(cx, native);
  ScriptingCore* core = ScriptingCore::shared();
  node->retain();  // the handler may drop the node's last other reference
  core->markCalledFromScript(true);
  (node->*Handler)();
  core->markCalledFromScript(false);
  node->release();
  args.rval().setUndefined();
  return true;
}

// --- two-form setters -----------------------------------------------------------------

// (point) or (x, y). `native` names the native in the location line only: the
// messages of these three are bare.
bool readPointForms(JSContext* cx, const JS::CallArgs& args, cocos2d::Vec2* out, const char* native) {
  bool ok;
  if (args.length() == 1) {
    ok = jsb_read_point(cx, args[0], out);
  } else {
    ok = toFloat(cx, args[0], &out->x);
    ok = toFloat(cx, args[1], &out->y) && ok;
  }
  if (!ok) jsb_report_logged(cx, __FILE__, __LINE__, native, "Error processing arguments");
  return ok;
}

template <void (Node::*Setter)(const cocos2d::Vec2&)>
bool pointSetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) {
    jsb_report_plain(cx, "Invalid Native Object");
    return false;
  }
  if (argc != 1 && argc != 2) {
    jsb_report_plain(cx, "wrong number of arguments: %d, was expecting %d", static_cast<int>(argc), 1);
    return false;
  }
  cocos2d::Vec2 point;
  if (!readPointForms(cx, args, &point, native)) return false;
  (node->*Setter)(point);
  args.rval().setUndefined();
  return true;
}

// convertToWorldSpace and its AR twin: (), or (point) with NaN refused.
template <cocos2d::Vec2 (Node::*Convert)(const cocos2d::Vec2&) const>
bool convertToWorld(JSContext* cx, unsigned argc, JS::Value* vp, const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) return JSB_INVALID_THIS(cx, native);
  if (argc > 1) {
    jsb_report_plain(cx, "%s : wrong number of arguments: %d, was expecting 0 or 1", native, static_cast<int>(argc));
    return false;
  }
  cocos2d::Vec2 point;
  if (argc == 1 && !jsb_read_vec2(cx, args[0], &point)) return JSB_BAD_ARGUMENTS(cx, native);
  args.rval().set(jsb_make_vec2(cx, (node->*Convert)(point)));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// cc.Node

bool js_cocos2dx_Node_onEnter(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeEvent<&Node::onEnter>(cx, argc, vp, "js_cocos2dx_Node_onEnter");
}
bool js_cocos2dx_Node_onExit(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeEvent<&Node::onExit>(cx, argc, vp, "js_cocos2dx_Node_onExit");
}
bool js_cocos2dx_Node_onEnterTransitionDidFinish(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeEvent<&Node::onEnterTransitionDidFinish>(cx, argc, vp, "js_cocos2dx_Node_onEnterTransitionDidFinish");
}
bool js_cocos2dx_Node_onExitTransitionDidStart(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeEvent<&Node::onExitTransitionDidStart>(cx, argc, vp, "js_cocos2dx_Node_onExitTransitionDidStart");
}
bool js_cocos2dx_Node_cleanup(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeEvent<&Node::cleanup>(cx, argc, vp, "js_cocos2dx_Node_cleanup");
}

bool js_cocos2dx_CCNode_convertToWorldSpace(JSContext* cx, unsigned argc, JS::Value* vp) {
  return convertToWorld<&Node::convertToWorldSpace>(cx, argc, vp, "js_cocos2dx_CCNode_convertToWorldSpace");
}
bool js_cocos2dx_CCNode_convertToWorldSpaceAR(JSContext* cx, unsigned argc, JS::Value* vp) {
  return convertToWorld<&Node::convertToWorldSpaceAR>(cx, argc, vp, "js_cocos2dx_CCNode_convertToWorldSpaceAR");
}

bool js_cocos2dx_CCNode_setPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
  return pointSetter<static_cast<void (Node::*)(const cocos2d::Vec2&)>(&Node::setPosition)>(
      cx, argc, vp, "js_cocos2dx_CCNode_setPosition");
}
bool js_cocos2dx_CCNode_setAnchorPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return pointSetter<&Node::setAnchorPoint>(cx, argc, vp, "js_cocos2dx_CCNode_setAnchorPoint");
}

bool js_cocos2dx_CCNode_setContentSize(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_CCNode_setContentSize";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) {
    jsb_report_plain(cx, "Invalid Native Object");
    return false;
  }
  if (argc != 1 && argc != 2) {
    jsb_report_plain(cx, "wrong number of arguments: %d, was expecting %d", static_cast<int>(argc), 1);
    return false;
  }
  cocos2d::Size size;
  bool ok;
  if (argc == 1) {
    ok = jsb_read_size(cx, args[0], &size);
  } else {
    ok = toFloat(cx, args[0], &size.width);
    ok = toFloat(cx, args[1], &size.height) && ok;
  }
  if (!ok) {
    jsb_report_logged(cx, __FILE__, __LINE__, native, "Error processing arguments");
    return false;
  }
  node->setContentSize(size);
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_CCNode_setColor(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Node_setColor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) return JSB_INVALID_THIS(cx, native);
  if (argc != 1) return wrongCount(cx, native, argc, 1);
  cocos2d::Color3B color;
  if (!jsb_read_color3b(cx, args[0], &color)) return JSB_BAD_ARGUMENTS(cx, native);
  node->setColor(color);
  args.rval().setUndefined();
  return true;
}

// Sets the node's additional transform from a matrix of 16 numbers or, for
// a value that is not an array, an affine transform {a, b, c, d, tx, ty}.
// An array takes only the matrix form. A transform with a NaN field (a
// missing or non-numeric one) is never stored.
static bool readAdditionalTransform(JSContext* cx, Node* node, JS::HandleValue v) {
  bool isArray = false;
  if (v.isObject() && !JS::IsArrayObject(cx, v, &isArray)) return false;
  if (isArray) {
    cocos2d::Mat4 matrix;
    if (!jsb_read_matrix(cx, v, &matrix)) return false;
    for (float f : matrix.m)
      if (std::isnan(f)) return false;
    node->setAdditionalTransform(&matrix);
    return true;
  }
  cocos2d::AffineTransform affine;
  if (!jsb_read_affine_transform(cx, v, &affine)) return false;
  for (float f : {affine.a, affine.b, affine.c, affine.d, affine.tx, affine.ty})
    if (std::isnan(f)) return false;
  node->setAdditionalTransform(affine);
  return true;
}

bool js_cocos2dx_Node_setAdditionalTransform(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Node_setAdditionalTransform";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Node* node = receiver<Node>(args);
  if (!node) return JSB_INVALID_THIS(cx, native);
  if (argc == 1 && readAdditionalTransform(cx, node, args[0])) {
    args.rval().setUndefined();
    return true;
  }
  // Whatever a reader raised gives way to the native's own message.
  JS_ClearPendingException(cx);
  jsb_report_plain(cx, "%s : wrong number of arguments", native);
  return false;
}

// ---------------------------------------------------------------------------
// cc.Layer, cc.ClippingNode, cc.NodeGrid

bool js_cocos2dx_CCLayer_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_CCLayer_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* layer = receiver<cocos2d::Layer>(args);
  if (!layer) return JSB_INVALID_THIS(cx, native);
  if (argc != 0) return wrongCount(cx, native, argc, 0);
  args.rval().setBoolean(layer->init());
  return true;
}

bool js_cocos2dx_ClippingNode_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_ClippingNode_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* clipper = receiver<cocos2d::ClippingNode>(args);
  if (!clipper) return JSB_INVALID_THIS(cx, native);
  if (argc > 1) return wrongCount(cx, native, argc, 1);
  if (argc == 0) {
    args.rval().setBoolean(clipper->init());
    return true;
  }
  Node* stencil = nullptr;
  if (!objectArgument(cx, args[0], false, native, __FILE__, __LINE__, stencil)) return false;
  args.rval().setBoolean(clipper->init(stencil));
  return true;
}

bool js_cocos2dx_NodeGrid_setGrid(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_NodeGrid_setGrid";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* nodeGrid = receiver<cocos2d::NodeGrid>(args);
  if (!nodeGrid) return JSB_INVALID_THIS(cx, native);
  if (argc != 1) return wrongCount(cx, native, argc, 1);
  cocos2d::GridBase* grid = nullptr;
  if (!objectArgument(cx, args[0], true, native, __FILE__, __LINE__, grid)) return false;
  nodeGrid->setGrid(grid);
  args.rval().setUndefined();
  return true;
}

// ---------------------------------------------------------------------------
// cc.Scene

namespace {

template <class T>
JS::Value sceneService(JSContext* cx, T* service, const char* debugName) {
  if (!service) return JS::NullValue();
  JSObject* obj = jsb_find_or_new_retaining_wrapper(cx, service, jsb_find_type_record<T>(service), debugName);
  return obj ? JS::ObjectValue(*obj) : JS::NullValue();
}

// A scene native without arguments.
template <class F>
bool sceneGetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, F body) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* scene = receiver<cocos2d::Scene>(args);
  if (!scene) return JSB_INVALID_THIS(cx, native);
  if (argc != 0) return wrongCount(cx, native, argc, 0);
  args.rval().set(body(scene));
  return true;
}

// A scene setter of one object argument.
template <class T, class F>
bool sceneSetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool nullAllowed, F body) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* scene = receiver<cocos2d::Scene>(args);
  if (!scene) return JSB_INVALID_THIS(cx, native);
  if (argc != 1) return wrongCount(cx, native, argc, 1);
  T* value = nullptr;
  if (!objectArgument(cx, args[0], nullAllowed, native, __FILE__, __LINE__, value)) return false;
  body(scene, value);
  args.rval().setUndefined();
  return true;
}

}  // namespace

bool js_cocos2dx_Scene_initWithPhysics(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_initWithPhysics",
                     [](cocos2d::Scene* s) { return JS::BooleanValue(s->initWithPhysics()); });
}

bool js_cocos2dx_Scene_getNavMesh(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_getNavMesh", [cx](cocos2d::Scene* s) {
    return sceneService(cx, s->getNavMesh(), "cocos2d::NavMesh");
  });
}

bool js_cocos2dx_Scene_getPhysics3DWorld(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_getPhysics3DWorld", [cx](cocos2d::Scene* s) {
    return sceneService(cx, s->getPhysics3DWorld(), "cocos2d::Physics3DWorld");
  });
}

bool js_cocos2dx_Scene_setNavMesh(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneSetter<cocos2d::NavMesh>(cx, argc, vp, "js_cocos2dx_Scene_setNavMesh", true,
                                       [](cocos2d::Scene* s, cocos2d::NavMesh* mesh) { s->setNavMesh(mesh); });
}

bool js_cocos2dx_Scene_setNavMeshDebugCamera(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneSetter<cocos2d::Camera>(
      cx, argc, vp, "js_cocos2dx_Scene_setNavMeshDebugCamera", true,
      [](cocos2d::Scene* s, cocos2d::Camera* camera) { s->setNavMeshDebugCamera(camera); });
}

bool js_cocos2dx_Scene_setPhysics3DDebugCamera(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneSetter<cocos2d::Camera>(
      cx, argc, vp, "js_cocos2dx_Scene_setPhysics3DDebugCamera", false,
      [](cocos2d::Scene* s, cocos2d::Camera* camera) { s->setPhysics3DDebugCamera(camera); });
}

// ---------------------------------------------------------------------------
// cc.Menu and cc.MenuItemToggle

namespace {

// The menu item behind argument `i`, or null (the caller raises).
cocos2d::MenuItem* menuItemArgument(const JS::CallArgs& args, unsigned i) {
  return args[i].isObject() ? jsb_gen_native_as<cocos2d::MenuItem>(&args[i].toObject()) : nullptr;
}

template <class T>
bool finishOwned(JSContext* cx, const JS::CallArgs& args, T* native, const char* debugName) {
  JSObject* obj = jsb_new_owning_wrapper(cx, native, jsb_find_type_record<T>(native), debugName);
  if (!obj) {
    native->release();
    return jsb_gen_out_of_memory(cx);
  }
  args.rval().setObject(*obj);
  return true;
}

}  // namespace

bool jsb_manual_Menu_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  cocos2d::Vector<cocos2d::MenuItem*> items;
  for (unsigned i = 0; i < argc; ++i) {
    cocos2d::MenuItem* item = menuItemArgument(args, i);
    if (!item) {
      jsb_report_plain(cx, "Invalid Native Object");
      return false;
    }
    items.pushBack(item);
  }
  auto* menu = new (std::nothrow) cocos2d::Menu();
  if (!menu) return jsb_gen_out_of_memory(cx);
  if (!menu->initWithArray(items)) {
    menu->release();
    jsb_report_plain(cx, "wrong number of arguments");
    return false;
  }
  return finishOwned(cx, args, menu, "cocos2d::Menu");
}

bool jsb_manual_MenuItemToggle_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) {
    jsb_report_plain(cx, "wrong number of arguments");
    return false;
  }
  auto* toggle = new (std::nothrow) cocos2d::MenuItemToggle();
  if (!toggle) return jsb_gen_out_of_memory(cx);
  if (!toggle->initWithItem(nullptr)) {
    toggle->release();
    jsb_report_plain(cx, "wrong number of arguments");
    return false;
  }
  for (unsigned i = 0; i < argc; ++i) {
    cocos2d::MenuItem* item = menuItemArgument(args, i);
    if (!item) {
      toggle->release();
      jsb_report_plain(cx, "Invalid Native Object");
      return false;
    }
    toggle->addSubItem(item);
  }
  toggle->setSelectedIndex(0);
  return finishOwned(cx, args, toggle, "cocos2d::MenuItemToggle");
}

namespace {
template <void (cocos2d::Menu::*Align)(const cocos2d::ValueVector&)>
bool alignItems(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* menu = receiver<cocos2d::Menu>(args);
  if (!menu) {
    jsb_report_plain(cx, "Invalid Native Object");
    return false;
  }
  cocos2d::ValueVector values;
  // A value that cannot be read (a getter that throws) ends the call with
  // its exception.
  if (!jsb_read_args_value_vector(cx, args.array(), argc, &values) && JS_IsExceptionPending(cx)) return false;
  (menu->*Align)(values);
  args.rval().setUndefined();
  return true;
}
}  // namespace

bool js_cocos2dx_CCMenu_alignItemsInColumns(JSContext* cx, unsigned argc, JS::Value* vp) {
  return alignItems<&cocos2d::Menu::alignItemsInColumnsWithArray>(cx, argc, vp);
}

bool js_cocos2dx_CCMenu_alignItemsInRows(JSContext* cx, unsigned argc, JS::Value* vp) {
  return alignItems<&cocos2d::Menu::alignItemsInRowsWithArray>(cx, argc, vp);
}
