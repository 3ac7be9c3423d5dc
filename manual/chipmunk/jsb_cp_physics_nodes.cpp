// cc.PhysicsSprite and cc.PhysicsDebugNode: the engine nodes that tie
// Chipmunk to the scene graph. Bodies and spaces cross as `cp` handles; the
// nodes hold what they refer to (see jsb_cp_hold).
#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "extensions/physics-nodes/CCPhysicsDebugNode.h"
#include "2d/CCSpriteFrame.h"
#include "extensions/physics-nodes/CCPhysicsSprite.h"
#include "jsb_chipmunk_auto.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_cp_natives.h"
#include "jsb_cstruct_class.h"
#include "jsb_generated_support.h"
#include "js_manual_conversions.h"
#include "jsb_native_guard.h"

using cocos2d::extension::PhysicsDebugNode;
using cocos2d::extension::PhysicsSprite;

namespace {

// One spelling per class, shared by its constructor and its factories.
constexpr const char* kSpriteName = "cocos2d::extension::PhysicsSprite";
constexpr const char* kDebugNodeName = "cocos2d::extension::PhysicsDebugNode";

// Passed by address to jsb_register_class in the two init functions at the end.
JsbPrototypeGlobal jsb_proto_cc_PhysicsSprite;
JsbPrototypeGlobal jsb_proto_cc_PhysicsDebugNode;

// The structure a handle names when it is of `kind`; 0 is none. False for a
// handle naming nothing of that kind (it would reach the wrong functions).
bool structureOfHandle(int32_t handle, JsbCpKind kind, void** out) {
  // Zero succeeds with null, so _setCPBody(0) passes a null body to the sprite and _create(0)
  // makes a debug node for a null space. It is answered before the lookup, which would have to
  // find a structure to succeed.
  if (handle == 0) {
    *out = nullptr;
    return true;
  }
  JsbCpKind found = JsbCpKind::None;
  void* structure = jsb_cp_structure(handle, &found);
  // The kind check is what makes the callers' static_cast from void* valid: a shape's handle given
  // to _setCPBody finds a structure, but its kind is not Body, so it is refused. On failure `out`
  // is left unwritten.
  if (!structure || found != kind) return false;
  *out = structure;
  return true;
}

// A factory's result: null, or the object's script object (a new retaining
// one when it has none).
template <class T>
bool factoryResult(JSContext* cx, const JS::CallArgs& args, T* native, const char* name) {
  // Null is passed through as a result, not an error. The type record is looked up from the native
  // itself, so it is asked for when there is one.
  jsb_gen_set_object(args.rval(), native ? jsb_existing_or_new_retaining_wrapper(
                                               cx, native, jsb_find_type_record<T>(native), name)
                                         : nullptr);
  // Tells a factory that made nothing from a wrapper that failed: a null native returns true, a
  // native with its object returns true, and a native whose result is not an object returns false.
  return !native || args.rval().isObject();
}

// --- cc.PhysicsSprite ----------------------------------------------------------------

bool js_cocos2dx_PhysicsSprite_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return jsb_gen_construct<PhysicsSprite>(cx, argc, vp, kSpriteName);
}

// Installed as the method `ctor` next to the constructor, on a class marked extendable. The debug
// node below has no such entry and leaves `extendable` at its default.
bool js_cocos2dx_PhysicsSprite_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return jsb_gen_ctor<PhysicsSprite>(cx, argc, vp, "js_cocos2dx_PhysicsSprite_ctor", kSpriteName);
}

bool js_cocos2dx_PhysicsSprite_isDirty(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The result is null when the receiver does not yield a PhysicsSprite, so it has to be tested
  // before the native is touched.
  auto* sprite = jsb_gen_this<PhysicsSprite>(args);
  if (!sprite) return jsb_gen_invalid_plain(cx);
  args.rval().setBoolean(sprite->isDirty());
  return true;
}

bool js_cocos2dx_PhysicsSprite_getCPBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* sprite = jsb_gen_this<PhysicsSprite>(args);
  if (!sprite) return jsb_gen_invalid_plain(cx);
  cpBody* body = sprite->getCPBody();
  // Script receives a cp.Body object here, while _setCPBody takes a handle number: the two do not
  // accept each other's form directly.
  JSObject* obj = jsb_gen_cstruct_object(cx, body, &jsb_cstruct_class_cp_Body, jsb_cstruct_proto_cp_Body);
  // A null object has two meanings: with no body it is the answer and script gets null; with a
  // body it means the object could not be made, and the call fails.
  if (body && !obj) return false;
  // Names the sprite as the holder of the body, so the body's script object is kept with it. This
  // comes after the failure check and is skipped when there is no body.
  if (obj) jsb_cp_keep_held_object(body, sprite, obj);
  args.rval().setObjectOrNull(obj);
  return true;
}

bool js_cocos2dx_PhysicsSprite_getIgnoreBodyRotation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* sprite = jsb_gen_this<PhysicsSprite>(args);
  if (!sprite) return jsb_gen_invalid_plain(cx);
  args.rval().setBoolean(sprite->isIgnoreBodyRotation());
  return true;
}

bool js_cocos2dx_PhysicsSprite_setCPBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Lives until the function returns, so the sprite looked up with it stays held while the
  // argument is read and the body is replaced.
  JsbCallHolds holds;
  auto* sprite = jsb_gen_this<PhysicsSprite>(args, holds);
  if (!sprite) return jsb_gen_invalid_plain(cx);
  int32_t handle = 0;
  // args.get(0) gives undefined when the argument is missing, so indexing needs no count check.
  if (!jsb_read_int32_copy(cx, args.get(0), &handle)) return false;
  void* body = nullptr;
  // The handle is resolved before the sprite changes, so a refused handle leaves the sprite with
  // the body it had.
  if (!structureOfHandle(handle, JsbCpKind::Body, &body)) {
    return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE("js_cocos2dx_PhysicsSprite_setCPBody"));
  }
  sprite->setCPBody(static_cast<cpBody*>(body));
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_PhysicsSprite_setIgnoreBodyRotation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* sprite = jsb_gen_this<PhysicsSprite>(args);
  if (!sprite) return jsb_gen_invalid_plain(cx);
  // ToBoolean cannot fail, and a missing argument reads as undefined, so a call without arguments
  // sets false.
  sprite->setIgnoreBodyRotation(JS::ToBoolean(args.get(0)));
  args.rval().setUndefined();
  return true;
}

bool JSPROXY_CCPhysicsSprite_spriteWithFile_rect__static(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Fixes the count at one or two, so args[0] exists below and args[1] is read just when it was
  // passed.
  if (argc != 1 && argc != 2) return false;
  const JsbGenSite site = JSB_GEN_SITE("JSPROXY_CCPhysicsSprite_spriteWithFile_rect__static");
  std::string file;
  cocos2d::Rect rect;
  bool ok = jsb_read_std_string(cx, args[0], &file);
  // The read stands left of `&& ok`, so the rect is converted even after the file name failed; one
  // failure is still enough to refuse the call.
  if (argc == 2) ok = jsb_read_rect(cx, args[1], &rect) && ok;
  // Bare, as every Chipmunk message: the native's name goes to the log line only.
  if (!ok) return jsb_gen_bad_args_bare(cx, site);
  // With one argument the rect was never filled in, so the overload without it is used.
  PhysicsSprite* sprite = argc == 1 ? PhysicsSprite::create(file) : PhysicsSprite::create(file, rect);
  return factoryResult(cx, args, sprite, kSpriteName);
}

bool js_cocos2dx_PhysicsSprite_createWithSpriteFrame(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  cocos2d::SpriteFrame* frame = nullptr;
  // No argument means a null frame, while an argument that is not a sprite frame is refused:
  // createWithSpriteFrame() goes on with null, but createWithSpriteFrame(null) fails because null
  // is not an object.
  if (argc > 0) {
    frame = args[0].isObject() ? jsb_gen_native_as<cocos2d::SpriteFrame>(&args[0].toObject()) : nullptr;
    if (!frame) return jsb_gen_invalid_plain(cx);
    // Keeps the frame alive across the create call.
    holds.hold(frame);
  }
  return factoryResult(cx, args, PhysicsSprite::createWithSpriteFrame(frame), kSpriteName);
}

bool js_cocos2dx_PhysicsSprite_createWithSpriteFrameName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  std::string name;
  // A name that cannot be read is not an error here. The pending exception is cleared because the
  // native goes on and may return true, and the name is emptied so that a partial read is not
  // used.
  if (!jsb_read_std_string(cx, args[0], &name)) {
    if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
    name.clear();
  }
  PhysicsSprite* sprite = PhysicsSprite::createWithSpriteFrameName(name);
  // Asks for a new wrapper directly, where the other factories go through factoryResult and accept
  // an existing one. The rule for null and failure is the same.
  jsb_gen_set_object(args.rval(),
                     sprite ? jsb_new_retaining_wrapper(cx, sprite, jsb_find_type_record<PhysicsSprite>(sprite),
                                                        kSpriteName)
                            : nullptr);
  return !sprite || args.rval().isObject();
}

// --- cc.PhysicsDebugNode -------------------------------------------------------------

bool js_cocos2dx_PhysicsDebugNode_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  return jsb_gen_construct<PhysicsDebugNode>(cx, argc, vp, kDebugNodeName);
}

// The space of a handle argument, or a report (false) from `fn`.
bool readSpace(JSContext* cx, JS::HandleValue v, const char* fn, cpSpace** out) {
  int32_t handle = 0;
  void* space = nullptr;
  // The || stops at the first failure, so a value that is no number and a handle of another kind
  // get the same message. A zero handle passes and gives a null space.
  if (!jsb_read_int32_copy(cx, v, &handle) || !structureOfHandle(handle, JsbCpKind::Space, &space)) {
    return jsb_cp_fail(cx, fn, "Error processing arguments");
  }
  *out = static_cast<cpSpace*>(space);
  return true;
}

bool JSB_CCPhysicsDebugNode_setSpace_(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_CCPhysicsDebugNode_setSpace_";
  JsbCallHolds holds;
  auto* node = jsb_gen_this<PhysicsDebugNode>(args, holds);
  if (!node) return jsb_gen_invalid_plain(cx);
  // The receiver is checked before the count, so a wrong receiver is reported as such whatever was
  // passed.
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  cpSpace* space = nullptr;
  // readSpace has already reported the failure, and the node still has its previous space.
  if (!readSpace(cx, args[0], fn, &space)) return false;
  node->setSpace(space);
  args.rval().setUndefined();
  return true;
}

bool JSB_CCPhysicsDebugNode_space(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* node = jsb_gen_this<PhysicsDebugNode>(args);
  if (!node) return jsb_gen_invalid_plain(cx);
  if (argc != 0) return jsb_cp_fail(cx, "JSB_CCPhysicsDebugNode_space", "Invalid number of arguments");
  // The space goes back to script as a number, the form _setSpace takes, unlike getCPBody, which
  // returns an object.
  args.rval().setInt32(jsb_cp_existing_id(node->getSpace()));
  return true;
}

bool JSB_CCPhysicsDebugNode_debugNodeForCPSpace__static(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* fn = "JSB_CCPhysicsDebugNode_debugNodeForCPSpace__static";
  if (argc != 1) return jsb_cp_fail(cx, fn, "Invalid number of arguments");
  cpSpace* space = nullptr;
  if (!readSpace(cx, args[0], fn, &space)) return false;
  PhysicsDebugNode* node = PhysicsDebugNode::create(space);
  // Has to come before the hold below, which needs the node's script object. A null node also
  // passes with true, which is why it is tested again afterwards.
  if (!factoryResult(cx, args, node, kDebugNodeName)) return false;
  // The node held its space before it had a script object: the space's is
  // kept with the new one.
  if (node) jsb_cp_keep_held_object(space, node, nullptr);
  return true;
}

// Enumerable, and not deletable or reconfigurable; without JSPROP_READONLY, script can still
// assign over these functions.
constexpr unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;

}  // namespace

void jsb_chipmunk_physics_sprite_init(JSContext* cx, JS::HandleObject global) {
  // JS_FS_END ends the table and must stay last. The underscored name marks the entry that takes a
  // raw handle.
  static const JSFunctionSpec methods[] = {
      JSB_FN("isDirty", js_cocos2dx_PhysicsSprite_isDirty, 0, kAttrs),
      JSB_FN("getCPBody", js_cocos2dx_PhysicsSprite_getCPBody, 0, kAttrs),
      JSB_FN("getIgnoreBodyRotation", js_cocos2dx_PhysicsSprite_getIgnoreBodyRotation, 0, kAttrs),
      JSB_FN("_setCPBody", js_cocos2dx_PhysicsSprite_setCPBody, 1, kAttrs),
      JSB_FN("setIgnoreBodyRotation", js_cocos2dx_PhysicsSprite_setIgnoreBodyRotation, 1, kAttrs),
      JSB_FN("ctor", js_cocos2dx_PhysicsSprite_ctor, 0, kAttrs),
      JS_FS_END,
  };
  // The numbers are the functions' declared lengths, not limits: `create` says 2 and also accepts
  // one argument.
  static const JSFunctionSpec statics[] = {
      JSB_FN("create", JSPROXY_CCPhysicsSprite_spriteWithFile_rect__static, 2, kAttrs),
      JSB_FN("createWithSpriteFrame", js_cocos2dx_PhysicsSprite_createWithSpriteFrame, 1, kAttrs),
      JSB_FN("createWithSpriteFrameName", js_cocos2dx_PhysicsSprite_createWithSpriteFrameName, 1, kAttrs),
      JS_FS_END,
  };
  JS::RootedObject cc(cx);
  jsb_obtain_namespace_object(cx, global, "cc", &cc);
  // Without the namespace object nothing is registered, and the caller gets no result to tell it
  // so.
  if (!cc) return;
  JsbClassDef def;
  def.name = "PhysicsSprite";
  // The constructor is wrapped by hand here, since it is set on the definition and not through
  // JSB_FN.
  def.constructor = jsb_guarded<js_cocos2dx_PhysicsSprite_constructor>;
  def.methods = methods;
  def.staticMethods = statics;
  def.extendable = true;
  def.markPrototype = false;
  // Read at the time of the call, so cc.Sprite has to be registered first for its prototype to be
  // the parent. Rooted because registering allocates and may collect.
  JS::RootedObject parent(cx, jsb_proto_cc_Sprite);
  jsb_register_class<PhysicsSprite>(cx, cc, def, parent, &jsb_proto_cc_PhysicsSprite);
}

void jsb_chipmunk_physics_debug_node_init(JSContext* cx, JS::HandleObject global) {
  static const JSFunctionSpec methods[] = {
      JSB_FN("_setSpace", JSB_CCPhysicsDebugNode_setSpace_, 1, kAttrs),
      JSB_FN("getSpace", JSB_CCPhysicsDebugNode_space, 0, kAttrs),
      JS_FS_END,
  };
  static const JSFunctionSpec statics[] = {
      JSB_FN("_create", JSB_CCPhysicsDebugNode_debugNodeForCPSpace__static, 1, kAttrs),
      JS_FS_END,
  };
  JS::RootedObject cc(cx);
  jsb_obtain_namespace_object(cx, global, "cc", &cc);
  if (!cc) return;
  JsbClassDef def;
  def.name = "PhysicsDebugNode";
  def.constructor = jsb_guarded<js_cocos2dx_PhysicsDebugNode_constructor>;
  def.methods = methods;
  def.staticMethods = statics;
  def.markPrototype = false;
  // As with the sprite, cc.DrawNode has to be registered before this runs.
  JS::RootedObject parent(cx, jsb_proto_cc_DrawNode);
  jsb_register_class<PhysicsDebugNode>(cx, cc, def, parent, &jsb_proto_cc_PhysicsDebugNode);
}
