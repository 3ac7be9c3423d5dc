// `testNavMesh`: what the navigation-mesh tests read that scripts cannot.
//
//   testNavMesh.settings(mesh)   the settings the mesh was built with:
//                                {cellSize, cellHeight, agentHeight, agentRadius, agentMaxClimb,
//                                 agentMaxSlope, tileSize, maxObstacles,
//                                 offMeshLinks: [{start: [x, y, z], end: [x, y, z], radius, bidirectional}]}
//                                (null for anything but a mesh)
#include <jsapi.h>

#include "jsb_proxy.h"
#include "navmesh/CCNavMesh.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

// Defines each pair as an enumerable number property and stops at the first failure, whose
// exception stays pending for the caller to pass on.
bool defineNavNumbers(JSContext* cx, JS::HandleObject record, std::initializer_list<std::pair<const char*, double>> fields) {
  for (const auto& f : fields)
    if (!JS_DefineProperty(cx, record, f.first, f.second, JSPROP_ENUMERATE)) return false;
  return true;
}

// Gives [x, y, z], or null with an exception pending when the array cannot be made; callers root
// the result at once.
JSObject* navPointArray(JSContext* cx, const Vec3& v) {
  JS::RootedValueArray<3> items(cx);
  items[0].setNumber(v.x);
  items[1].setNumber(v.y);
  items[2].setNumber(v.z);
  return JS::NewArrayObject(cx, items);
}

bool navMeshSettings(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Only an object is looked up, so a number, a string or a missing argument goes straight to the
  // null answer below, and args[0] is read only when it exists.
  auto* mesh = args.get(0).isObject() ? jsb_native_of<NavMesh>(&args[0].toObject()) : nullptr;
  if (!mesh) {
    args.rval().setNull();
    return true;
  }
  const NavMeshSettings& s = mesh->getSettings();
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  if (!record ||
      !defineNavNumbers(cx, record,
                     {{"cellSize", s.cellSize}, {"cellHeight", s.cellHeight}, {"agentHeight", s.agentHeight},
                      {"agentRadius", s.agentRadius}, {"agentMaxClimb", s.agentMaxClimb},
                      {"agentMaxSlope", s.agentMaxSlope}, {"tileSize", static_cast<double>(s.tileSize)},
                      {"maxObstacles", static_cast<double>(s.maxObstacles)}}))
    return false;
  // The array is made at its final length and the loop defines each index from 0 up; a mesh
  // without links gives an empty array, not undefined.
  JS::RootedObject links(cx, JS::NewArrayObject(cx, s.offMeshLinks.size()));
  if (!links) return false;
  for (size_t i = 0; i < s.offMeshLinks.size(); ++i) {
    const NavMeshSettings::OffMeshLink& l = s.offMeshLinks[i];
    JS::RootedObject link(cx, JS_NewPlainObject(cx));
    // Each allocation runs only if the one before it worked, so testing `end` alone covers link,
    // start and end, and a failed one is not followed by another with its exception pending.
    JS::RootedObject start(cx, link ? navPointArray(cx, l.start) : nullptr);
    JS::RootedObject end(cx, start ? navPointArray(cx, l.end) : nullptr);
    JS::RootedValue bidirectional(cx, JS::BooleanValue(l.bidirectional));
    if (!end || !JS_DefineProperty(cx, link, "start", start, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, link, "end", end, JSPROP_ENUMERATE) ||
        !defineNavNumbers(cx, link, {{"radius", l.radius}}) ||
        !JS_DefineProperty(cx, link, "bidirectional", bidirectional, JSPROP_ENUMERATE) ||
        !JS_DefineElement(cx, links, static_cast<uint32_t>(i), link, JSPROP_ENUMERATE))
      return false;
  }
  if (!JS_DefineProperty(cx, record, "offMeshLinks", links, JSPROP_ENUMERATE)) return false;
  args.rval().setObject(*record);
  return true;
}

const JSFunctionSpec kNavMeshFunctions[] = {
    JS_FN("settings", navMeshSettings, 1, 0),
    JS_FS_END,
};

// An installer has no way to report failure, so the exception is cleared and the scripts find no
// testNavMesh.
void installNavMeshHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kNavMeshFunctions) || !JS_DefineProperty(cx, global, "testNavMesh", hook, 0))
    JS_ClearPendingException(cx);
}

// Passes the installer on during static initialization; installNavMeshHook is local to this file,
// so this object is its only way out.
testhost::RegistrarAdder addNavMeshHook(&installNavMeshHook);

}  // namespace
