#pragma once
// The modules of the script layer, in the order the game shell appends them
// after the host's own globals.
#include <jsapi.h>

#include "ScriptingCore.h"

void jsb_core_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_core_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_local_storage_module_init(JSContext* cx, JS::HandleObject global);
void jsb_extension_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_extension_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_chipmunk_module_init(JSContext* cx, JS::HandleObject global);
void jsb_opengl_module_init(JSContext* cx, JS::HandleObject global);
void jsb_builder_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_builder_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_ui_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_ui_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_studio_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_studio_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_spine_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_spine_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_xml_http_request_module_init(JSContext* cx, JS::HandleObject global);
void jsb_websocket_module_init(JSContext* cx, JS::HandleObject global);
void jsb_socketio_module_init(JSContext* cx, JS::HandleObject global);
void jsb_3d_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_3d_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_3d_extension_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_physics3d_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_physics3d_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_navmesh_auto_module_init(JSContext* cx, JS::HandleObject global);
void jsb_navmesh_manual_module_init(JSContext* cx, JS::HandleObject global);
void jsb_audioengine_auto_module_init(JSContext* cx, JS::HandleObject global);

// The core manual module's context hooks (see JsbModule).
void jsb_core_manual_module_attach(JSContext* cx);
void jsb_core_manual_module_tear_down(JSContext* cx);

// The skeletal-animation module's tear-down: forgets the snapshot keys.
void jsb_spine_manual_module_tear_down(JSContext* cx);

// The Chipmunk module's context hooks: the roots of the objects it keeps.
void jsb_chipmunk_module_attach(JSContext* cx);
void jsb_chipmunk_module_tear_down(JSContext* cx);
void jsb_chipmunk_module_after_context();

// The core module's teardown: the conversion layer it stands on forgets the
// runtime.
void jsb_core_module_tear_down(JSContext* cx);

// The extension manual module's teardown: remote image loads not done yet
// are cancelled (no callback) and let go.
void jsb_extension_manual_module_tear_down(JSContext* cx);

// The WebSocket module's teardown: every socket still open closes without calling script.
void jsb_websocket_module_tear_down(JSContext* cx);
void jsb_socketio_module_tear_down(JSContext* cx);

// The audio engine module's teardown: its sounds and callbacks go with the runtime.
void jsb_audioengine_module_tear_down(JSContext* cx);

// All 26 modules, in order.
extern const JsbModule jsb_all_module_registrars[26];
