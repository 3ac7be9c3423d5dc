// `testParticles3D`: what the 3D particle tests read that scripts cannot.
//
//   testParticles3D.particles(system)   the living particles: [{x, y, z, w, h, r, g, b, a, age}, ...]
//                                       (positions in world space, or node space for a system keeping them local)
#include <jsapi.h>

#include "3d/CCParticleSystem3D.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

bool particles(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* system = args.get(0).isObject() ? jsb_native_of<ParticleSystem3D>(&args[0].toObject()) : nullptr;
  if (!system) {
    args.rval().setNull();
    return true;
  }
  const auto& list = system->getParticles();
  JS::RootedObject array(cx, JS::NewArrayObject(cx, list.size()));
  if (!array) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const Particle3D& p = list[i];
    JS::RootedObject record(cx, JS_NewPlainObject(cx));
    if (!record) return false;
    const std::pair<const char*, double> fields[] = {
        {"x", p.position.x}, {"y", p.position.y}, {"z", p.position.z}, {"w", p.width}, {"h", p.height},
        {"r", p.color.x},    {"g", p.color.y},    {"b", p.color.z},    {"a", p.color.w}, {"age", p.age}};
    for (const auto& f : fields)
      if (!JS_DefineProperty(cx, record, f.first, f.second, JSPROP_ENUMERATE)) return false;
    if (!JS_DefineElement(cx, array, static_cast<uint32_t>(i), record, JSPROP_ENUMERATE)) return false;
  }
  args.rval().setObject(*array);
  return true;
}

const JSFunctionSpec kParticles3DFunctions[] = {
    JS_FN("particles", particles, 1, 0),
    JS_FS_END,
};

void installParticles3DHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kParticles3DFunctions) ||
      !JS_DefineProperty(cx, global, "testParticles3D", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addParticles3DHook(&installParticles3DHook);

}  // namespace
