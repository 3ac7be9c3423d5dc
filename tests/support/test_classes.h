#pragma once
// Test-only script classes, registered by the test host after the modules
// (after every launch, restarts included).
#include <jsapi.h>

// Registers every test area's classes.
void register_test_classes(JSContext* cx, JS::HandleObject global);

// The object model's stand-in classes (namespace `omtest`).
void register_object_model_test_classes(JSContext* cx, JS::HandleObject global);
// Releases the callback and function wrappers that `omtest.api` holds.
void release_object_model_test_tables();
