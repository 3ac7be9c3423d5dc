// Dispatches to every test area's registrations.
#include "test_classes.h"

void register_test_classes(JSContext* cx, JS::HandleObject global) {
  register_object_model_test_classes(cx, global);
}
