#pragma once
// The navigation-mesh records as kinds of the generated natives: agent
// parameters (read from a plain object, starting from the engine's
// defaults) and off-mesh link data (made as a record).
#include "base/ccModuleRecords.h"
#include "js_manual_conversions.h"
#include "jsb_generated_support.h"

template <>
struct JsbKind<cocos2d::NavMeshAgentParam> {
  static bool read(JSContext* cx, JS::HandleValue v, cocos2d::NavMeshAgentParam* out) {
    *out = cocos2d::NavMeshAgentParam();
    return jsb_read_nav_mesh_agent_param(cx, v, out);
  }
};

template <>
struct JsbKind<cocos2d::OffMeshLinkData> {
  static JS::Value make(JSContext* cx, const cocos2d::OffMeshLinkData& v) { return jsb_make_off_mesh_link_data(cx, v); }
};
