// `renderProbe`: what the director's renderer drew in the last frame, for
// script tests (the headless view has no GL context, so the frames are
// checked as the quads the scene walk built).
//
//   renderProbe.quads()       [{tl, bl, tr, br: [x, y], uv: [[u, v] x4 in that
//                              order], color: [r, g, b, a] (of tl), colors:
//                              [[r, g, b, a] x4 in corner order]}] in drawing order
//   renderProbe.batches()     [{count, src, dst, texture}] (texture: its
//                              script object)
//   renderProbe.pixel(texture, x, y)   [r, g, b, a] of a texture's pixel
//   renderProbe.alphas(texture)   a Uint8Array of every pixel's alpha, rows
//                              from the top (the texture's width per row)
#include <js/Array.h>
#include <js/experimental/TypedData.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/CCDirector.h"
#include "jsb_templates.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

// Returns an unrooted object: a caller must root it, or store it in something rooted, before
// anything else allocates. The elements sit in a rooted vector while the array is made, and null
// means an allocation failed.
JSObject* numbers(JSContext* cx, std::initializer_list<double> values) {
  JS::RootedValueVector elements(cx);
  for (double v : values) {
    if (!elements.append(JS::NumberValue(v))) return nullptr;
  }
  return JS::NewArrayObject(cx, elements);
}

// Takes the raw result of an array-making call, so `numbers` can be nested straight into the
// argument list. A null array counts as that call's failure and is passed on as false; otherwise
// the array is rooted first, because setting a property may allocate.
bool setArray(JSContext* cx, JS::HandleObject obj, const char* name, JSObject* array) {
  if (!array) return false;
  JS::RootedValue value(cx, JS::ObjectValue(*array));
  return JS_SetProperty(cx, obj, name, value);
}

// Widens to double before scaling, so a float such as 0.33333334 reaches the script as 0.3333 and
// tests can compare plain decimals without float noise.
double round4(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }

bool probe_quads(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const auto& quads = Director::getInstance()->getRenderer()->getLastFrameQuads();
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  uint32_t index = 0;
  for (const V3F_C4B_T2F_Quad& q : quads) {
    JS::RootedObject item(cx, JS_NewPlainObject(cx));
    if (!item) return false;
    // This order also fixes the order of `uv` and `colors`, and `names` must match it index by
    // index.
    const V3F_C4B_T2F* corners[] = {&q.tl, &q.bl, &q.tr, &q.br};
    const char* names[] = {"tl", "bl", "tr", "br"};
    for (int i = 0; i < 4; ++i) {
      if (!setArray(cx, item, names[i], numbers(cx, {round4(corners[i]->vertices.x), round4(corners[i]->vertices.y)})))
        return false;
    }
    JS::RootedValueVector uv(cx);
    for (const V3F_C4B_T2F* c : corners) {
      // The raw pointer goes into the rooted vector before the next corner allocates, so a
      // collection cannot free or move it unnoticed.
      JSObject* pair = numbers(cx, {round4(c->texCoords.u), round4(c->texCoords.v)});
      if (!pair || !uv.append(JS::ObjectValue(*pair))) return false;
    }
    if (!setArray(cx, item, "uv", JS::NewArrayObject(cx, uv))) return false;
    const Color4B& color = q.tl.colors;
    // The casts are required: turning a non-constant integer into a double inside braces is a
    // narrowing conversion, which does not compile.
    if (!setArray(cx, item, "color", numbers(cx, {double(color.r), double(color.g), double(color.b), double(color.a)})))
      return false;
    JS::RootedValueVector colors(cx);
    for (const V3F_C4B_T2F* c : corners) {
      JSObject* rgba = numbers(cx, {double(c->colors.r), double(c->colors.g), double(c->colors.b), double(c->colors.a)});
      if (!rgba || !colors.append(JS::ObjectValue(*rgba))) return false;
    }
    if (!setArray(cx, item, "colors", JS::NewArrayObject(cx, colors))) return false;
    JS::RootedValue value(cx, JS::ObjectValue(*item));
    if (!JS_SetElement(cx, array, index++, value)) return false;
  }
  args.rval().setObject(*array);
  return true;
}

bool probe_batches(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const auto& batches = Director::getInstance()->getRenderer()->getLastFrameBatches();
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  uint32_t index = 0;
  for (const Renderer::Batch& batch : batches) {
    JS::RootedObject item(cx, JS_NewPlainObject(cx));
    if (!item) return false;
    JS::RootedValue count(cx, JS::NumberValue(static_cast<double>(batch.count)));
    JS::RootedValue src(cx, JS::NumberValue(batch.blend.src));
    JS::RootedValue dst(cx, JS::NumberValue(batch.blend.dst));
    // Wrapped as a script object, so a test can compare it with its own texture or hand it back to
    // `pixel` and `alphas`. Each value here is rooted, since making the next one may trigger a
    // collection.
    JS::RootedValue texture(cx, jsb_wrap_native_value<Texture2D>(cx, batch.texture));
    if (!JS_SetProperty(cx, item, "count", count) || !JS_SetProperty(cx, item, "src", src) ||
        !JS_SetProperty(cx, item, "dst", dst) || !JS_SetProperty(cx, item, "texture", texture))
      return false;
    JS::RootedValue value(cx, JS::ObjectValue(*item));
    if (!JS_SetElement(cx, array, index++, value)) return false;
  }
  args.rval().setObject(*array);
  return true;
}

// The texture a script object wraps, or null.
Texture2D* probedTexture(JS::HandleValue value) {
  // Null comes back for a non-object, an object without a proxy record, a record that no longer
  // has a native object, and a native object of another class, which the dynamic cast rejects.
  ProxyRecord* record = value.isObject() ? jsb_find_proxy_by_jsobject(&value.toObject()) : nullptr;
  return record && record->ref() ? dynamic_cast<Texture2D*>(record->ref()) : nullptr;
}

bool probe_pixel(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Texture2D* texture = probedTexture(args.get(0));
  int32_t x = 0, y = 0;
  // The texture is checked first, so no coordinate is converted for a wrong first argument.
  // ToInt32 truncates and reads a missing argument as 0: `pixel(t, 2.9)` reads the pixel at 2, 0.
  if (!texture || !JS::ToInt32(cx, args.get(1), &x) || !JS::ToInt32(cx, args.get(2), &y)) {
    JS_ReportErrorASCII(cx, "renderProbe.pixel(texture, x, y)");
    return false;
  }
  Color4B c = texture->getPixelRGBA(x, y);
  JSObject* result = numbers(cx, {double(c.r), double(c.g), double(c.b), double(c.a)});
  if (!result) return false;
  args.rval().setObject(*result);
  return true;
}

bool probe_alphas(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Texture2D* texture = probedTexture(args.get(0));
  if (!texture) {
    JS_ReportErrorASCII(cx, "renderProbe.alphas(texture)");
    return false;
  }
  const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
  std::vector<uint8_t> alphas;
  // The cast comes before the multiplication, so the product is computed as size_t and not as int.
  alphas.reserve(static_cast<size_t>(w) * h);
  // Row by row, so pixel (x, y) lands at index y * w + x: with a width of 4, pixel (1, 2) is
  // element 9.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alphas.push_back(texture->getPixelRGBA(x, y).a);
  JS::RootedObject array(cx, JS_NewUint8Array(cx, alphas.size()));
  if (!array) return false;
  {
    // The data pointer is valid only while no collection can move the array. The pixels were
    // therefore gathered in a plain vector beforehand, and this block holds nothing but the copy.
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    std::copy(alphas.begin(), alphas.end(), JS_GetUint8ArrayData(array, &shared, nogc));
  }
  args.rval().setObject(*array);
  return true;
}

const JSFunctionSpec kProbeFunctions[] = {
    JS_FN("quads", probe_quads, 0, 0),
    JS_FN("batches", probe_batches, 0, 0),
    JS_FN("pixel", probe_pixel, 3, 0),
    JS_FN("alphas", probe_alphas, 1, 0),
    JS_FS_END,
};

// A failure clears the pending exception, so it does not leak into the script calls that follow;
// the global then simply lacks `renderProbe`. Attributes of 0 keep the property out of
// enumerations of the global.
void installRenderProbe(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject probe(cx, JS_NewPlainObject(cx));
  if (!probe || !JS_DefineFunctions(cx, probe, kProbeFunctions) || !JS_DefineProperty(cx, global, "renderProbe", probe, 0))
    JS_ClearPendingException(cx);
}

// Constructed during static initialization, which queues the installer before `testhost::start()`
// launches the application.
testhost::RegistrarAdder addRenderProbe(&installRenderProbe);

}  // namespace
