// `testModels`: what the 3D tests read that scripts cannot.
//
//   testModels.fileReads()              model files read since start (the cache's misses)
//   testModels.billboard(board)         the world transform of the billboard's last draw (16 numbers)
//   testModels.posedVertices(mesh)      the mesh's vertices in its current pose (positions, x y z each)
#include <jsapi.h>

#include <vector>

#include "3d/CC3D.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

bool fileReads(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setInt32(Sprite3DCache::getFileReads());
  return true;
}

bool billboard(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* board = args.get(0).isObject() ? jsb_native_of<BillBoard>(&args[0].toObject()) : nullptr;
  args.rval().set(board ? jsb_make_matrix(cx, board->getBillboardTransform()) : JS::NullValue());
  return true;
}

bool posedVertices(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* mesh = args.get(0).isObject() ? jsb_native_of<Mesh>(&args[0].toObject()) : nullptr;
  if (!mesh || !mesh->getMeshIndexData()) {
    args.rval().setNull();
    return true;
  }
  std::vector<float> posed;
  mesh->getPosedVertices(posed);
  const int stride = mesh->getMeshIndexData()->getData().vertexSizeInFloats;
  std::vector<float> positions;
  for (size_t i = 0; i + 2 < posed.size(); i += stride) positions.insert(positions.end(), &posed[i], &posed[i] + 3);
  args.rval().set(jsb_make_float_vector(cx, positions));
  return true;
}

const JSFunctionSpec kModelFunctions[] = {
    JS_FN("fileReads", fileReads, 0, 0),
    JS_FN("billboard", billboard, 1, 0),
    JS_FN("posedVertices", posedVertices, 1, 0),
    JS_FS_END,
};

void installThreedHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kModelFunctions) || !JS_DefineProperty(cx, global, "testModels", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addThreedHook(&installThreedHook);

}  // namespace
