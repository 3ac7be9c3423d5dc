// Render state natives that are not plain calls. The state block and the
// vertex attribute binding have no script class: a state block is answered
// as a record of the values it sets, a binding as whatever object the
// registry has for it (none can be made by scripts).
#include <js/PropertyAndElement.h>

#include "jsb_generated_support.h"
#include "jsb_templates.h"
#include "renderer/CCRenderState.h"

using cocos2d::Pass;
using cocos2d::RenderState;
using cocos2d::VertexAttribBinding;

namespace {

// Roots the value before the define call, which may allocate and so collect garbage. With the
// enumerate flag alone the property stays writable and deletable, so a script may alter its
// record, which is a copy and not tied to the block. On false an exception is left for the caller
// to pass on.
bool defineValue(JSContext* cx, JS::HandleObject record, const char* name, const JS::Value& value) {
  JS::RootedValue v(cx, value);
  return JS_DefineProperty(cx, record, name, v, JSPROP_ENUMERATE);
}

}  // namespace

// {blend, blendSrc, blendDst, cullFace, cullFaceSide, frontFace, depthTest,
// depthWrite, depthFunc}: the values the block sets, GL enumerants as numbers.
bool js_cocos2dx_RenderState_getStateBlock(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_RenderState_getStateBlock";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  RenderState* self = jsb_gen_this<RenderState>(args, holds);
  if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  const RenderState::StateBlock* block = self->getStateBlock();
  // No block gives null, while a block that sets nothing gives an empty record, so a script can
  // tell the two apart.
  if (!block) {
    args.rval().setNull();
    return true;
  }
  using SB = RenderState::StateBlock;
  // Each bit marks a state the block sets. A property exists only when its bit is on, so a missing
  // one means "not set here", not "off". With RS_BLEND and RS_DEPTH_TEST on, the record holds just
  // blend and depthTest.
  const uint32_t bits = block->getBits();
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  if (!record) return false;
  // Once a define has failed, the `ok &&` guards skip the later ones, so no engine call runs with
  // an exception pending.
  bool ok = true;
  if (bits & SB::RS_BLEND) ok = ok && defineValue(cx, record, "blend", JS::BooleanValue(block->isBlend()));
  // One bit covers both factors, so blendSrc and blendDst appear together or not at all.
  // GL_SRC_ALPHA, for example, reaches script as 770.
  if (bits & SB::RS_BLEND_FUNC) {
    ok = ok && defineValue(cx, record, "blendSrc", JS::NumberValue(static_cast<uint32_t>(block->getBlendSrc()))) &&
         defineValue(cx, record, "blendDst", JS::NumberValue(static_cast<uint32_t>(block->getBlendDst())));
  }
  if (bits & SB::RS_CULL_FACE) ok = ok && defineValue(cx, record, "cullFace", JS::BooleanValue(block->isCullFace()));
  if (bits & SB::RS_CULL_FACE_SIDE) {
    ok = ok && defineValue(cx, record, "cullFaceSide", JS::NumberValue(static_cast<uint32_t>(block->getCullFaceSide())));
  }
  if (bits & SB::RS_FRONT_FACE) ok = ok && defineValue(cx, record, "frontFace", JS::NumberValue(static_cast<uint32_t>(block->getFrontFace())));
  if (bits & SB::RS_DEPTH_TEST) ok = ok && defineValue(cx, record, "depthTest", JS::BooleanValue(block->isDepthTest()));
  if (bits & SB::RS_DEPTH_WRITE) {
    ok = ok && defineValue(cx, record, "depthWrite", JS::BooleanValue(block->isDepthWrite()));
  }
  if (bits & SB::RS_DEPTH_FUNC) {
    ok = ok && defineValue(cx, record, "depthFunc", JS::NumberValue(static_cast<uint32_t>(block->getDepthFunction())));
  }
  // A partly filled record is dropped here and never reaches script.
  if (!ok) return false;
  args.rval().setObject(*record);
  return true;
}

bool js_cocos2dx_Pass_getVertexAttributeBinding(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Pass_getVertexAttributeBinding";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Pass* self = jsb_gen_this<Pass>(args, holds);
  if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 0, 0, native)) return false;
  args.rval().set(jsb_wrap_native_value<VertexAttribBinding>(cx, self->getVertexAttributeBinding()));
  return true;
}

bool js_cocos2dx_Pass_setVertexAttribBinding(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Pass_setVertexAttribBinding";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Pass* self = jsb_gen_this<Pass>(args, holds);
  if (!self) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 1, 1, native)) return false;
  VertexAttribBinding* binding = nullptr;
  // The result is 0 on success. JSB_GEN_STOP has its own message and must be tested before the
  // general nonzero check, which would otherwise swallow it.
  int r = jsb_gen_object(cx, args[0], binding, holds);
  if (r == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (r) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  self->setVertexAttribBinding(binding);
  args.rval().setUndefined();
  return true;
}
