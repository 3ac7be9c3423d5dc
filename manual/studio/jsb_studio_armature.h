#pragma once
// The armature side of the studio module's hand-written surface: the
// callback holder of armature events and asynchronous loads, and the
// definitions the module's start-up makes on the armature prototypes.
#include <jsapi.h>

#include <string>

#include "cocostudio/CCArmature.h"
#include "jsb_callback_wrapper.h"

// Holds a script callback (function and this-object, registered with the
// owner's native references) for the armature runtime to call.
class JSArmatureWrapper : public JSCallbackWrapper {
 public:
  explicit JSArmatureWrapper(JS::HandleValue owner) : JSCallbackWrapper(owner) {}

  // (armature, movement event type, movement id)
  void onMovementEvent(cocostudio::Armature* armature, cocostudio::MovementEventType type, const std::string& id);
  // (bone, event name, the key frame's index, the frame reached)
  void onFrameEvent(cocostudio::Bone* bone, const std::string& evt, int originFrameIndex, int currentFrameIndex);
  // (done / total)
  void onAsyncLoadProgress(float percent);
};

// On the prototypes of ccs.ColliderBody, ccs.ArmatureAnimation and
// ccs.ArmatureDataManager: their hand-written functions.
void jsb_studio_armature_define_functions(JSContext* cx);
// On ccs.Frame: the easing parameters; then the 30 field accessors of the
// data records.
void jsb_studio_armature_define_accessors(JSContext* cx);
