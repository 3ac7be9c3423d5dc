// The scroll view's and the table view's script delegates and data source:
// the hand-written setters, cc.TableView.create and _init, and the native
// objects that forward the views' calls to the script objects.
//
// The forwarding objects are held by the view itself (its delegate and data
// source slots hold reference-counted objects), not through its user
// object: a script's setUserObject neither frees them nor is taken for them.
// Each keeps its script object alive while it is set (see
// jsb_extension_forward.h).
#include <js/PropertyAndElement.h>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "base/ccRefHold.h"
#include "extensions/cocos-ext.h"
#include "jsb_cocos2dx_extension_auto.h"
#include "jsb_extension_forward.h"
#include "jsb_extension_manual.h"
#include "jsb_host_state.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"

using cocos2d::extension::ScrollView;
using cocos2d::extension::TableView;
using cocos2d::extension::TableViewCell;

namespace {

// Calls `method` with the view's own script object (nothing when the view
// has none).
void forwardView(const JsbForwardTarget& target, ScrollView* view, const char* method) {
  JSContext* cx = target.context();
  if (!cx) return;
  JS::RootedObject viewObject(cx, jsb_find_jsobject_of_native(view));
  if (!viewObject) return;
  JS::RootedValueArray<1> argv(cx);
  argv[0].setObject(*viewObject);
  JS::RootedValue ignored(cx);
  target.call(method, argv, &ignored);
}

class JSB_ScrollViewDelegate : public cocos2d::Ref, public cocos2d::extension::ScrollViewDelegate {
 public:
  JSB_ScrollViewDelegate(JSContext* cx, JS::HandleValue view, JS::HandleValue delegate) : _target(cx, view, delegate) {}
  void scrollViewDidScroll(ScrollView* view) override { forward(view, "scrollViewDidScroll"); }
  void scrollViewDidZoom(ScrollView* view) override { forward(view, "scrollViewDidZoom"); }

 private:
  void forward(ScrollView* view, const char* method) {
    cocos2d::RefHold hold(this);  // the method may replace this delegate
    forwardView(_target, view, method);
  }
  JsbForwardTarget _target;
};

class JSB_TableViewDelegate : public cocos2d::Ref, public cocos2d::extension::TableViewDelegate {
 public:
  JSB_TableViewDelegate(JSContext* cx, JS::HandleValue table, JS::HandleValue delegate)
      : _target(cx, table, delegate) {}
  void scrollViewDidScroll(ScrollView* view) override { callScrollMethod(view, "scrollViewDidScroll"); }
  void scrollViewDidZoom(ScrollView* view) override { callScrollMethod(view, "scrollViewDidZoom"); }
  void tableCellTouched(TableView* table, TableViewCell* cell) override {
    callCellMethod(table, cell, "tableCellTouched");
  }
  void tableCellHighlight(TableView* table, TableViewCell* cell) override {
    callCellMethod(table, cell, "tableCellHighlight");
  }
  void tableCellUnhighlight(TableView* table, TableViewCell* cell) override {
    callCellMethod(table, cell, "tableCellUnhighlight");
  }
  void tableCellWillRecycle(TableView* table, TableViewCell* cell) override {
    callCellMethod(table, cell, "tableCellWillRecycle");
  }

 private:
  void callScrollMethod(ScrollView* view, const char* method) {
    cocos2d::RefHold hold(this);
    forwardView(_target, view, method);
  }
  // (table, cell) with their script objects; nothing when either has none.
  void callCellMethod(TableView* table, TableViewCell* cell, const char* method) {
    JSContext* cx = _target.context();
    if (!cx) return;
    JS::RootedObject tableObject(cx, jsb_find_jsobject_of_native(table));
    JS::RootedObject cellObject(cx, jsb_find_jsobject_of_native(cell));
    if (!tableObject || !cellObject) return;
    JS::RootedValueArray<2> argv(cx);
    argv[0].setObject(*tableObject);
    argv[1].setObject(*cellObject);
    JS::RootedValue ignored(cx);
    cocos2d::RefHold hold(this);
    _target.call(method, argv, &ignored);
  }
  JsbForwardTarget _target;
};

class JSB_TableViewDataSource : public cocos2d::Ref, public cocos2d::extension::TableViewDataSource {
 public:
  JSB_TableViewDataSource(JSContext* cx, JS::HandleValue table, JS::HandleValue source) : _target(cx, table, source) {}

  cocos2d::Size tableCellSizeForIndex(TableView* table, ssize_t idx) override {
    JSContext* cx = _target.context();
    if (!cx) return cocos2d::Size::ZERO;
    cocos2d::RefHold hold(this);
    JS::RootedValue result(cx);
    bool called = false;
    if (!callTableMethod(table, "tableCellSizeForIndex", &idx, &result, &called) || !called) {
      if (!callTableMethod(table, "cellSizeForTable", nullptr, &result, nullptr)) return cocos2d::Size::ZERO;
    }
    JSAutoRealm realm(cx, jsb_host_global());
    cocos2d::Size size;
    if (!jsb_read_size(cx, result, &size)) {
      if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
      return cocos2d::Size::ZERO;
    }
    return size;
  }

  TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
    JSContext* cx = _target.context();
    if (!cx) return nullptr;
    cocos2d::RefHold hold(this);
    JS::RootedValue result(cx);
    bool called = false;
    if (!callTableMethod(table, "tableCellAtIndex", &idx, &result, &called) || !called) return nullptr;
    TableViewCell* cell = result.isObject() ? jsb_gen_native_as<TableViewCell>(&result.toObject()) : nullptr;
    if (!cell) {
      // Anything but a cell gives no cell, reported as a script error.
      JSAutoRealm realm(cx, jsb_host_global());
      jsb_gen_invalid_object(cx, JSB_GEN_SITE("JSB_TableViewDataSource::tableCellAtIndex"));
      ScriptingCore::reportPendingException(cx);
    }
    return cell;
  }

  ssize_t numberOfCellsInTableView(TableView* table) override {
    JSContext* cx = _target.context();
    if (!cx) return 0;
    cocos2d::RefHold hold(this);
    JS::RootedValue result(cx);
    if (!callTableMethod(table, "numberOfCellsInTableView", nullptr, &result, nullptr)) return 0;
    JSAutoRealm realm(cx, jsb_host_global());
    ssize_t count = 0;
    if (!jsb_read_ssize(cx, result, &count)) {
      if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
      return 0;
    }
    return count;
  }

 private:
  // The method with (table) or (table, index); false when the table has no
  // script object or the data source no such method.
  bool callTableMethod(TableView* table, const char* method, const ssize_t* idx, JS::MutableHandleValue result,
                       bool* called) {
    JSContext* cx = _target.context();
    JS::RootedObject tableObject(cx, jsb_find_jsobject_of_native(table));
    if (!tableObject) return false;
    JS::RootedValueArray<2> argv(cx);
    argv[0].setObject(*tableObject);
    if (idx) argv[1].set(JS::NumberValue(static_cast<double>(*idx)));
    return _target.call(method, JS::HandleValueArray::subarray(argv, 0, idx ? 2 : 1), result, called);
  }
  JsbForwardTarget _target;
};

// The receiver of a hand-written native, held for the call; reports and
// gives null when there is none.
template <class T>
T* receiver(JSContext* cx, const JS::CallArgs& args, JsbCallHolds& holds, const char* name) {
  T* native = jsb_gen_this<T>(args, holds);
  if (!native) jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  return native;
}

// The arguments of cc.TableView.create and _init: (data source, view size[,
// container]). False once reported.
struct TableArgs {
  cocos2d::Size size;
  cocos2d::Node* container = nullptr;
};
bool readTableArgs(JSContext* cx, const JS::CallArgs& args, JsbCallHolds& holds, const char* name, TableArgs& out) {
  if (args.length() < 2 || args.length() > 3) return jsb_gen_no_match_plain(cx);
  int st = jsb_gen_read<cocos2d::Size>(cx, args[1], out.size);
  if (args.length() == 3) {
    // The container must be a node (null is refused as well).
    if (!args[2].isObject() || jsb_gen_object(cx, args[2], out.container, holds) || !out.container)
      return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  }
  if (st || jsb_extension_forward_arg(args[0]) == JsbForwardArg::Bad) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  return true;
}

// Gives the table a data source forwarding to `source` (none for null or
// undefined) and sets the object's "_dataSource".
void setTableDataSource(JSContext* cx, const JS::CallArgs& args, TableView* table, JS::HandleValue tableObject,
                        JS::HandleValue source) {
  if (source.isObject()) {
    auto* forward = new (std::nothrow) JSB_TableViewDataSource(cx, tableObject, source);
    table->setDataSource(forward);
    CC_SAFE_RELEASE(forward);
  } else {
    table->setDataSource(nullptr);
  }
  if (tableObject.isObject()) {
    JS::RootedObject self(cx, &tableObject.toObject());
    if (!JS_SetProperty(cx, self, "_dataSource", source)) JS_ClearPendingException(cx);
  }
}

}  // namespace

namespace {

// setDelegate of a view of class V: a forwarding object F for an object,
// none for null or undefined; "_delegate" set to the argument.
template <class V, class F, class Setter>
bool setDelegate(JSContext* cx, unsigned argc, JS::Value* vp, const char* name, Setter set) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* view = receiver<V>(cx, args, holds, name);
  if (!view) return false;
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  switch (jsb_extension_forward_arg(args[0])) {
    case JsbForwardArg::Bad:
      return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
    case JsbForwardArg::Clear:
      set(view, nullptr);
      break;
    case JsbForwardArg::Object: {
      auto* delegate = new (std::nothrow) F(cx, args.thisv(), args[0]);
      if (!delegate) return jsb_gen_out_of_memory(cx);
      set(view, delegate);
      delegate->release();
      break;
    }
  }
  jsb_extension_set_this_property(cx, args, "_delegate", args[0]);
  args.rval().setUndefined();
  return true;
}

}  // namespace

bool js_cocos2dx_CCScrollView_setDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setDelegate<ScrollView, JSB_ScrollViewDelegate>(
      cx, argc, vp, "js_cocos2dx_CCScrollView_setDelegate",
      [](ScrollView* view, JSB_ScrollViewDelegate* delegate) { view->setDelegate(delegate); });
}

bool js_cocos2dx_CCTableView_setDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setDelegate<TableView, JSB_TableViewDelegate>(
      cx, argc, vp, "js_cocos2dx_CCTableView_setDelegate",
      [](TableView* table, JSB_TableViewDelegate* delegate) { table->setDelegate(delegate); });
}

bool js_cocos2dx_CCTableView_setDataSource(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_CCTableView_setDataSource";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* table = receiver<TableView>(cx, args, holds, name);
  if (!table) return false;
  if (argc != 1) return jsb_gen_no_match_plain(cx);
  if (jsb_extension_forward_arg(args[0]) == JsbForwardArg::Bad) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  setTableDataSource(cx, args, table, args.thisv(), args[0]);
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_CCTableView_init(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_CCTableView_init";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* table = receiver<TableView>(cx, args, holds, name);
  if (!table) return false;
  TableArgs in;
  if (!readTableArgs(cx, args, holds, name, in)) return false;
  if (!jsb_gen_this_still(args, table)) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  setTableDataSource(cx, args, table, args.thisv(), args[0]);
  table->initWithViewSize(in.size, in.container);
  table->reloadData();
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_CCTableView_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_CCTableView_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TableArgs in;
  if (!readTableArgs(cx, args, holds, name, in)) return false;
  auto* table = new (std::nothrow) TableView();
  if (!table) return jsb_gen_out_of_memory(cx);
  table->autorelease();
  holds.hold(table);
  JS::RootedObject tableObject(cx, jsb_wrap_native<TableView>(cx, table));
  if (!tableObject) return JS_IsExceptionPending(cx) ? false : jsb_gen_out_of_memory(cx);
  JS::RootedValue tableValue(cx, JS::ObjectValue(*tableObject));
  setTableDataSource(cx, args, table, tableValue, args[0]);
  table->initWithViewSize(in.size, in.container);
  table->reloadData();
  args.rval().setObject(*tableObject);
  return true;
}
