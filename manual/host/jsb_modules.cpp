/*
 * Lists the script layer's module initialisers in one constant table; nothing is called here, so
 * position alone carries the order.
 */
#include "jsb_modules.h"

// Wherever a module has both halves, auto stands directly before manual. Change the 26 here and in
// the header together: a surplus entry fails to compile, but a missing one silently leaves an
// empty element at the end.
const JsbModuleRegistrar jsb_all_module_registrars[26] = {
    jsb_core_auto_module_init,         jsb_core_manual_module_init,      jsb_local_storage_module_init,
    jsb_extension_auto_module_init,    jsb_extension_manual_module_init, jsb_chipmunk_module_init,
    jsb_opengl_module_init,            jsb_builder_auto_module_init,     jsb_builder_manual_module_init,
    jsb_ui_auto_module_init,           jsb_ui_manual_module_init,        jsb_studio_auto_module_init,
    jsb_studio_manual_module_init,     jsb_spine_auto_module_init,       jsb_spine_manual_module_init,
    jsb_xml_http_request_module_init,  jsb_websocket_module_init,        jsb_socketio_module_init,
    jsb_3d_auto_module_init,           jsb_3d_manual_module_init,        jsb_3d_extension_auto_module_init,
    jsb_physics3d_auto_module_init,    jsb_physics3d_manual_module_init, jsb_navmesh_auto_module_init,
    jsb_navmesh_manual_module_init,    jsb_audioengine_auto_module_init,
};
