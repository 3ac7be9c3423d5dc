#include "jsb_glnode.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderer.h"
#include "jsb_script_entry.h"
#include "jsb_native_guard.h"

NS_CC_BEGIN

void GLNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // A script draw that visits this node again queues nothing more.
  if (_inScriptDraw || !renderer) return;
  // Each visit queues its own call: a node visited twice in a frame draws
  // at both places.
  renderer->addFunction([this, transform, flags]() { callScriptDraw(transform, flags); }, this);
}

namespace {

// The draw that cc.Node's prototype carries: a subclass without a draw of its
// own finds it, and it would only queue this node again.
bool isInheritedNodeDraw(JSContext* cx, JS::HandleValue draw) {
  if (!draw.isObject() || !jsb_proto_cc_Node) return false;
  JS::RootedValue base(cx);
  if (!JS_GetProperty(cx, jsb_proto_cc_Node, "draw", &base)) {
    JS_ClearPendingException(cx);
    return false;
  }
  return base.isObject() && &base.toObject() == &draw.toObject();
}

}  // namespace

void GLNode::callScriptDraw(const Mat4& transform, uint32_t) {
  ScriptingCore* core = ScriptingCore::shared();
  if (!core || !core->getGlobalContext() || !core->getGlobalObject()) return;
  JSContext* cx = core->getGlobalContext();
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedObject obj(cx, jsb_find_or_new_retaining_wrapper(cx, this, jsb_find_type_record<GLNode>(this),
                                                              "cocos2d::GLNode"));
  if (!obj) {
    if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
    return;
  }
  JS::RootedValue draw(cx);
  if (!JS_GetProperty(cx, obj, "draw", &draw)) {
    ScriptingCore::reportPendingException(cx);
    return;
  }
  if (!draw.isObject() || !JS::IsCallable(&draw.toObject()) || isInheritedNodeDraw(cx, draw)) return;

  // The node stays alive through its own draw even if the script drops it.
  retain();
  Director* director = Director::getInstance();
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, transform);
  const bool gl = glfwGetCurrentContext() != nullptr;
  if (gl) {
    // Shaders of the compatibility profile read it as gl_ModelViewMatrix.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(transform.m);
    // A program state given to the node is in use for its draw, with the
    // node's transform in its built-in matrices.
    if (_glProgramState) _glProgramState->apply(transform);
  }
  _inScriptDraw = true;
  ++_scriptDraws;
  JS::RootedValue rval(cx);
  if (!jsb_call_script(cx, obj, draw, JS::HandleValueArray::empty(), &rval)) {
    // Reported here, so no exception waits for a later native.
    ScriptingCore::reportPendingException(cx);
    if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
  }
  _inScriptDraw = false;
  if (gl) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  endCallHold();
}

NS_CC_END

// ---------------------------------------------------------------------------
// cc.GLNode

namespace {

JsbPrototypeGlobal jsb_proto_cc_GLNode;

bool js_cocos2dx_GLNode_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 0) {
    jsb_report_plain(cx, "wrong number of arguments: %d, was expecting %d", static_cast<int>(argc), 0);
    return false;
  }
  auto* node = new (std::nothrow) cocos2d::GLNode();
  return jsb_gen_finish_construct<cocos2d::GLNode>(cx, args, node, "cocos2d::GLNode");
}

bool js_cocos2dx_GLNode_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return jsb_gen_ctor<cocos2d::GLNode>(cx, argc, vp, "js_cocos2dx_GLNode_ctor", "cocos2d::GLNode");
}

bool js_cocos2dx_GLNode_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* node = new (std::nothrow) cocos2d::GLNode();
  if (!node) {
    args.rval().setNull();
    return true;
  }
  JS::RootedObject obj(cx, jsb_new_owning_wrapper(cx, node, jsb_find_type_record<cocos2d::GLNode>(node),
                                                  "cocos2d::GLNode"));
  if (!obj) {
    node->release();
    if (JS_IsExceptionPending(cx)) return false;
  }
  args.rval().setObjectOrNull(obj);
  return true;
}

}  // namespace

void jsb_define_class_cc_GLNode(JSContext* cx, JS::HandleObject cc) {
  static const JSFunctionSpec methods[] = {
      JSB_FN("ctor", js_cocos2dx_GLNode_ctor, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_FS_END,
  };
  static const JSFunctionSpec statics[] = {
      JSB_FN("create", js_cocos2dx_GLNode_create, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_FS_END,
  };
  JsbClassDef def;
  def.name = "GLNode";
  def.namespacePath = "cc";
  def.constructor = jsb_guarded<js_cocos2dx_GLNode_constructor>;
  def.methods = methods;
  def.staticMethods = statics;
  def.extendable = true;
  def.markPrototype = false;
  JS::RootedObject parent(cx, jsb_proto_cc_Node);
  jsb_register_class<cocos2d::GLNode>(cx, cc, def, parent, &jsb_proto_cc_GLNode);
}
