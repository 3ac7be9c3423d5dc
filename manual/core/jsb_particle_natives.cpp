// Particle data records belong to the script object that made them: when the
// object is collected its record's arrays are released and the record freed.
#include "jsb_particle_natives.h"

#include "2d/CCParticleData.h"
#include "jsb_made_native.h"
#include "jsb_proxy.h"

void js_cocos2dx_ParticleData_release_native(JS::GCContext*, JSObject* obj) {
  ProxyRecord* objRecord = jsb_find_proxy_by_jsobject(obj);
  // The record the constructor made: still linked, or taken by a ctor native
  // of another class that relinked the object to an engine object (that one
  // belongs to the registry's own bookkeeping), or by a finalize hook.
  auto* data = static_cast<cocos2d::ParticleData*>(jsb_made_native(obj));
  if (!data && objRecord && !(objRecord->flags & ProxyRecord::kRefNative))
    data = static_cast<cocos2d::ParticleData*>(objRecord->ptr);
  if (objRecord && !(objRecord->flags & ProxyRecord::kRefNative) && (!objRecord->ptr || objRecord->ptr == data))
    jsb_unlink_proxy(objRecord);
  if (!data) return;
  if (ProxyRecord* nativeRecord = jsb_find_proxy_by_native(data)) jsb_unlink_proxy(nativeRecord);
  data->release();
  delete data;
}
