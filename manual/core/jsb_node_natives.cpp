// Hand-written natives of nodes, layers, clipping nodes, node grids, scenes
// and menus (see jsb_node_natives.h).
//
// They use the generated natives' toolkit (jsb_generated_support.h): the
// receiver and object arguments are taken only when their native is of the
// class the native works on, and are held for the call, so script run by an
// argument conversion cannot free them under the native.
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
#include "jsb_templates.h"
#include "navmesh/CCNavMesh.h"
#include "physics3d/CCPhysics3DWorld.h"

using cocos2d::Node;

namespace {

// An object argument of a setter: true with `out` set (null only where
// `nullAllowed`) and held for the call, else the native has reported and
// must return false.
template <class T>
bool objectArgument(JSContext* cx, JS::HandleValue v, bool nullAllowed, const JsbGenSite& site, JsbCallHolds& holds,
                    T*& out) {
  if (v.isNull() && !nullAllowed) return jsb_gen_bad_args(cx, site);
  int r = jsb_gen_object(cx, v, out, holds);
  if (r == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, site);
  if (r != 0) return jsb_gen_bad_args(cx, site);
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
  JsbCallHolds holds;  // the handler may drop the node's last other reference
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  ScriptingCore* core = ScriptingCore::shared();
  core->markCalledFromScript(true);
  (node->*Handler)();
  core->markCalledFromScript(false);
  args.rval().setUndefined();
  return true;
}

// --- two-form setters -----------------------------------------------------------------

// (record) or (a, b): the record's reader for one argument, two numbers (NaN
// kept) otherwise. `native` names the native in the location line only: the
// messages of these natives are bare.
template <class Record>
bool readTwoForms(JSContext* cx, const JS::CallArgs& args, Record* out, float Record::*first, float Record::*second,
                  bool (*readRecord)(JSContext*, JS::HandleValue, Record*), const char* native) {
  bool ok;
  if (args.length() == 1) {
    ok = readRecord(cx, args[0], out);
  } else {
    ok = jsb_gen_float_nan(cx, args[0], out->*first) == 0;
    ok = jsb_gen_float_nan(cx, args[1], out->*second) == 0 && ok;
  }
  return ok || jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(native));
}

// setPosition, setAnchorPoint and setContentSize: plain messages for the
// receiver and the count, one or two arguments.
template <class Record, void (Node::*Setter)(const Record&)>
bool twoFormSetter(JSContext* cx, unsigned argc, JS::Value* vp, float Record::*first, float Record::*second,
                   bool (*readRecord)(JSContext*, JS::HandleValue, Record*), const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_plain(cx);
  if (argc != 1 && argc != 2) return jsb_gen_argc_plain(cx, argc, 1);
  Record value;
  if (!readTwoForms(cx, args, &value, first, second, readRecord, native)) return false;
  (node->*Setter)(value);
  args.rval().setUndefined();
  return true;
}

template <void (Node::*Setter)(const cocos2d::Vec2&)>
bool pointSetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native) {
  return twoFormSetter<cocos2d::Vec2, Setter>(cx, argc, vp, &cocos2d::Vec2::x, &cocos2d::Vec2::y, jsb_read_point,
                                              native);
}

// convertToWorldSpace and its AR twin: (), or (point) with NaN refused.
template <cocos2d::Vec2 (Node::*Convert)(const cocos2d::Vec2&) const>
bool convertToWorld(JSContext* cx, unsigned argc, JS::Value* vp, const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc > 1) return jsb_gen_argc_expecting(cx, native, argc, "0 or 1");
  cocos2d::Vec2 point;
  if (argc == 1 && jsb_gen_read(cx, args[0], point)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  jsb_gen_ret(cx, args.rval(), (node->*Convert)(point));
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
  return twoFormSetter<cocos2d::Size, &Node::setContentSize>(cx, argc, vp, &cocos2d::Size::width,
                                                             &cocos2d::Size::height, jsb_read_size,
                                                             "js_cocos2dx_CCNode_setContentSize");
}

bool js_cocos2dx_CCNode_setColor(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Node_setColor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, native);
  cocos2d::Color3B color;
  if (jsb_gen_read(cx, args[0], color)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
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
    if (jsb_gen_read(cx, v, matrix)) return false;
    for (float f : matrix.m)
      if (std::isnan(f)) return false;
    node->setAdditionalTransform(&matrix);
    return true;
  }
  cocos2d::AffineTransform affine;
  if (jsb_gen_read(cx, v, affine)) return false;
  for (float f : {affine.a, affine.b, affine.c, affine.d, affine.tx, affine.ty})
    if (std::isnan(f)) return false;
  node->setAdditionalTransform(affine);
  return true;
}

bool js_cocos2dx_Node_setAdditionalTransform(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Node_setAdditionalTransform";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc == 1 && readAdditionalTransform(cx, node, args[0])) {
    args.rval().setUndefined();
    return true;
  }
  // Whatever a reader raised gives way to the native's own message.
  jsb_gen_next_signature(cx);
  return jsb_gen_no_match(cx, native);
}

// ---------------------------------------------------------------------------
// cc.Layer, cc.ClippingNode, cc.NodeGrid

bool js_cocos2dx_CCLayer_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_CCLayer_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* layer = jsb_gen_this<cocos2d::Layer>(args, holds);
  if (!layer) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_report(cx, argc, 0, native);
  args.rval().setBoolean(layer->init());
  return true;
}

bool js_cocos2dx_ClippingNode_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_ClippingNode_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* clipper = jsb_gen_this<cocos2d::ClippingNode>(args, holds);
  if (!clipper) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc > 1) return jsb_gen_argc_report(cx, argc, 1, native);
  if (argc == 0) {
    args.rval().setBoolean(clipper->init());
    return true;
  }
  Node* stencil = nullptr;
  if (!objectArgument(cx, args[0], false, JSB_GEN_SITE(native), holds, stencil)) return false;
  args.rval().setBoolean(clipper->init(stencil));
  return true;
}

bool js_cocos2dx_NodeGrid_setGrid(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_NodeGrid_setGrid";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* nodeGrid = jsb_gen_this<cocos2d::NodeGrid>(args, holds);
  if (!nodeGrid) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, native);
  cocos2d::GridBase* grid = nullptr;
  if (!objectArgument(cx, args[0], true, JSB_GEN_SITE(native), holds, grid)) return false;
  nodeGrid->setGrid(grid);
  args.rval().setUndefined();
  return true;
}

// ---------------------------------------------------------------------------
// cc.Scene

namespace {

// A scene native without arguments.
template <class F>
bool sceneGetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, F body) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* scene = jsb_gen_this<cocos2d::Scene>(args, holds);
  if (!scene) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_report(cx, argc, 0, native);
  body(scene, args.rval());
  return true;
}

// A scene setter of one object argument.
template <class T, class F>
bool sceneSetter(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool nullAllowed, F body) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* scene = jsb_gen_this<cocos2d::Scene>(args, holds);
  if (!scene) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, native);
  T* value = nullptr;
  if (!objectArgument(cx, args[0], nullAllowed, JSB_GEN_SITE(native), holds, value)) return false;
  body(scene, value);
  args.rval().setUndefined();
  return true;
}

}  // namespace

bool js_cocos2dx_Scene_initWithPhysics(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_initWithPhysics",
                     [cx](cocos2d::Scene* s, JS::MutableHandleValue rval) {
                       jsb_gen_ret(cx, rval, s->initWithPhysics());
                     });
}

bool js_cocos2dx_Scene_getNavMesh(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_getNavMesh",
                     [cx](cocos2d::Scene* s, JS::MutableHandleValue rval) {
                       jsb_gen_ret_shared(cx, rval, s->getNavMesh(), "cocos2d::NavMesh");
                     });
}

bool js_cocos2dx_Scene_getPhysics3DWorld(JSContext* cx, unsigned argc, JS::Value* vp) {
  return sceneGetter(cx, argc, vp, "js_cocos2dx_Scene_getPhysics3DWorld",
                     [cx](cocos2d::Scene* s, JS::MutableHandleValue rval) {
                       jsb_gen_ret_shared(cx, rval, s->getPhysics3DWorld(), "cocos2d::Physics3DWorld");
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

// cc.Scene.prototype.init: the scene's own init. Its messages carry the
// scene's script name; the log line names this native.
bool js_cocos2dx_CCScene_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* scene = jsb_gen_this<cocos2d::Scene>(args, holds);
  if (!scene)
    return jsb_gen_logged(cx, JSB_GEN_SITE("js_cocos2dx_CCScene_init"), "js_cocos2dx_Scene_init : Invalid Native Object");
  if (!jsb_gen_argc(cx, argc, 0, 0, "js_cocos2dx_Scene_init")) return false;
  args.rval().setBoolean(scene->init());
  return true;
}

// ---------------------------------------------------------------------------
// cc.Menu and cc.MenuItemToggle

namespace {

// The menu item behind argument `i`, held for the call, or null (the caller
// raises).
cocos2d::MenuItem* menuItemArgument(JSContext* cx, const JS::CallArgs& args, unsigned i, JsbCallHolds& holds) {
  cocos2d::MenuItem* item = nullptr;
  return jsb_gen_object_required(cx, args[i], item, holds) == 0 ? item : nullptr;
}

}  // namespace

bool jsb_manual_Menu_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  cocos2d::Vector<cocos2d::MenuItem*> items;
  JsbVectorHold hold_items(items);
  for (unsigned i = 0; i < argc; ++i) {
    cocos2d::MenuItem* item = menuItemArgument(cx, args, i, holds);
    if (!item) return jsb_gen_invalid_plain(cx);
    items.pushBack(item);
  }
  auto* menu = new (std::nothrow) cocos2d::Menu();
  if (!menu) return jsb_gen_out_of_memory(cx);
  if (!menu->initWithArray(items)) {
    menu->release();
    return jsb_gen_no_match_plain(cx);
  }
  return jsb_gen_finish_owned(cx, args, menu, "cocos2d::Menu");
}

bool jsb_manual_MenuItemToggle_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) return jsb_gen_no_match_plain(cx);
  JsbCallHolds holds;
  auto* toggle = new (std::nothrow) cocos2d::MenuItemToggle();
  if (!toggle) return jsb_gen_out_of_memory(cx);
  if (!toggle->initWithItem(nullptr)) {
    toggle->release();
    return jsb_gen_no_match_plain(cx);
  }
  for (unsigned i = 0; i < argc; ++i) {
    cocos2d::MenuItem* item = menuItemArgument(cx, args, i, holds);
    if (!item) {
      toggle->release();
      return jsb_gen_invalid_plain(cx);
    }
    toggle->addSubItem(item);
  }
  toggle->setSelectedIndex(0);
  return jsb_gen_finish_owned(cx, args, toggle, "cocos2d::MenuItemToggle");
}

namespace {
template <void (cocos2d::Menu::*Align)(const cocos2d::ValueVector&)>
bool alignItems(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* menu = jsb_gen_this<cocos2d::Menu>(args, holds);
  if (!menu) return jsb_gen_invalid_plain(cx);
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

