/*
 * Turns script calls into engine touch listeners and sends the touches back to script. A register
 * native makes a delegate, which installs its listener, roots the script object and is then
 * entered in the remembered list, where the unregister native looks it up by object. Touches
 * arrive through lambdas in the listeners, pass through the handle methods and leave through
 * ScriptingCore. Two lists of plain pointers are shared by all delegates: one for those alive, one
 * for those that can be found by object. A delegate owns itself through the reference it was
 * created with, and stopListening gives that reference up.
 */
#include "jsb_touch_delegate.h"

#include <algorithm>

#include "ScriptingCore.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "js_manual_conversions.h"
#include "jsb_callback_wrapper.h"
#include "jsb_generated_support.h"

using namespace cocos2d;

namespace {

// Every delegate alive, and the remembered ones in order of registration.
std::vector<JSTouchDelegate*>& liveDelegates() {
  // Entries hold no reference. The destructor takes a delegate out of both lists, so neither keeps
  // a pointer to a destroyed one.
  static std::vector<JSTouchDelegate*> list;
  return list;
}
std::vector<JSTouchDelegate*>& rememberedDelegates() {
  static std::vector<JSTouchDelegate*> list;
  return list;
}

// Keeps a delegate alive while one of its handlers runs (the handler may
// unregister it).
struct Hold {
  explicit Hold(Ref* ref) : ref(ref) { ref->retain(); }
  ~Hold() { ref->endCallHold(); }
  Ref* ref;
  uint32_t looks;
};

}  // namespace

// --- the delegate ---------------------------------------------------------------------

// Takes a listener the delegate keeps (it holds one reference) out of the
// dispatcher and lets it go.
template <class Listener>
static void dropKeptListener(EventDispatcher* dispatcher, Listener*& listener) {
  // A null pointer means nothing is installed, and the pointer is cleared at the end, so dropping
  // the same listener twice does nothing the second time.
  if (!listener) return;
  if (dispatcher) dispatcher->removeEventListener(listener);
  listener->release();
  listener = nullptr;
}

JSTouchDelegate::~JSTouchDelegate() {
  auto& live = liveDelegates();
  // The delegate may be missing from either list, for example after forgetForObject; the erase
  // then removes an empty range.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  auto& remembered = rememberedDelegates();
  remembered.erase(std::remove(remembered.begin(), remembered.end(), this), remembered.end());
  // Skipped when dropScriptObject ran before, which is how teardown destroys delegates without
  // touching the script side.
  if (_scriptObject) {
    JSContext* cx = ScriptingCore::shared()->getGlobalContext();
    if (cx && _scriptObject->get()) {
      JS::RootedValue object(cx, JS::ObjectValue(*_scriptObject->get()));
      jsb_unregister_root_ref(object);
    }
    delete _scriptObject;
    _scriptObject = nullptr;
  }
  // After stopListening both pointers are already null. These calls matter when the last reference
  // is released some other way, because the listeners' lambdas point at this object.
  dropKeptListener(_dispatcher, _touchListenerAllAtOnce);
  dropKeptListener(_dispatcher, _touchListenerOneByOne);
  CC_SAFE_RELEASE(_dispatcher);
}

// Both kinds of listener share the one stored dispatcher, so a change of dispatcher drops both,
// not just the kind about to be installed again.
EventDispatcher* JSTouchDelegate::dispatcherForListening() {
  EventDispatcher* current = Director::getInstance()->getEventDispatcher();
  if (_dispatcher != current) {
    // Listeners left in a dispatcher the director no longer uses go first.
    if (_dispatcher) {
      dropKeptListener(_dispatcher, _touchListenerAllAtOnce);
      dropKeptListener(_dispatcher, _touchListenerOneByOne);
    }
    // The new dispatcher is retained before the old one is released, and the old one is released
    // only after the listeners have been taken out of it.
    CC_SAFE_RETAIN(current);
    CC_SAFE_RELEASE(_dispatcher);
    _dispatcher = current;
  }
  return _dispatcher;
}

void JSTouchDelegate::dropScriptObject() {
  delete _scriptObject;
  _scriptObject = nullptr;
}

JSObject* JSTouchDelegate::scriptObject() const { return _scriptObject ? _scriptObject->get() : nullptr; }

void JSTouchDelegate::listenAllAtOnce(int priority) {
  EventDispatcher* dispatcher = dispatcherForListening();
  dropKeptListener(dispatcher, _touchListenerAllAtOnce);
  auto* listener = EventListenerTouchAllAtOnce::create();
  // The lambdas capture the delegate without holding a reference, so the listener must leave the
  // dispatcher before the delegate is gone.
  listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesEnded(t, e); };
  listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { handleTouchesCancelled(t, e); };
  dispatcher->addEventListenerWithFixedPriority(listener, priority);
  // create() returns an autoreleased listener. This reference is the delegate's own, given back by
  // dropKeptListener, and keeps the pointer valid whatever the dispatcher does with the listener.
  listener->retain();
  _touchListenerAllAtOnce = listener;
}

void JSTouchDelegate::listenOneByOne(int priority, bool swallow) {
  EventDispatcher* dispatcher = dispatcherForListening();
  dropKeptListener(dispatcher, _touchListenerOneByOne);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(swallow);
  // The returned value tells the engine whether this listener claims the touch; an unclaimed touch
  // brings it no moved, ended or cancelled calls.
  listener->onTouchBegan = [this](Touch* t, Event* e) { return handleTouchBegan(t, e); };
  listener->onTouchMoved = [this](Touch* t, Event* e) { handleTouchMoved(t, e); };
  listener->onTouchEnded = [this](Touch* t, Event* e) { handleTouchEnded(t, e); };
  listener->onTouchCancelled = [this](Touch* t, Event* e) { handleTouchCancelled(t, e); };
  dispatcher->addEventListenerWithFixedPriority(listener, priority);
  listener->retain();
  _touchListenerOneByOne = listener;
}

void JSTouchDelegate::bindScriptObject(JS::HandleObject object) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  if (!cx) return;
  // The old object has to be unregistered while its persistent root still exists, since
  // scriptObject() reads it from there. Passing a null object only unbinds; without a context
  // nothing changes.
  if (JSObject* current = scriptObject()) {
    JS::RootedValue value(cx, JS::ObjectValue(*current));
    jsb_unregister_root_ref(value);
  }
  delete _scriptObject;
  _scriptObject = nullptr;
  if (object) {
    _scriptObject = new JS::PersistentRootedObject(cx, object);
    JS::RootedValue value(cx, JS::ObjectValue(*object));
    jsb_register_root_ref(value);
  }
}

void JSTouchDelegate::stopListening() {
  // Uses the stored dispatcher, not the director's current one, because the listeners were added
  // to the stored one.
  dropKeptListener(_dispatcher, _touchListenerAllAtOnce);
  dropKeptListener(_dispatcher, _touchListenerOneByOne);
  // Must stay last: this gives up the creation reference and may destroy the delegate, so neither
  // this method nor its caller may use the delegate afterwards unless they hold a reference.
  release();
}

void JSTouchDelegate::forwardOne(int code, Touch* touch) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  if (!cx || !scriptObject()) return;
  Hold hold(this);
  // A local root gives the call a handle that stays valid if the collector runs during the
  // handler.
  JS::RootedObject handler(cx, scriptObject());
  ScriptingCore::shared()->forwardDelegateTouch(code, touch, handler);
}

void JSTouchDelegate::forwardAll(int code, const std::vector<Touch*>& touches) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  if (!cx || !scriptObject()) return;
  Hold hold(this);
  JS::RootedObject handler(cx, scriptObject());
  ScriptingCore::shared()->forwardDelegateTouches(code, touches, handler);
}

bool JSTouchDelegate::handleTouchBegan(Touch* touch, Event*) {
  JSContext* cx = ScriptingCore::shared()->getGlobalContext();
  // With no context or no object the touch is left unclaimed.
  if (!cx || !scriptObject()) return false;
  Hold hold(this);
  JS::RootedObject handler(cx, scriptObject());
  JS::RootedValue result(cx);
  ScriptingCore::shared()->forwardDelegateTouchForResult(ScriptingCore::kTouchBegan, touch, handler, &result);
  // Only a real boolean true claims the touch. A handler that returns 1, or nothing, does not
  // claim it, since no truthiness conversion is done.
  return result.isBoolean() && result.toBoolean();
}

void JSTouchDelegate::handleTouchMoved(Touch* touch, Event*) { forwardOne(ScriptingCore::kTouchMoved, touch); }
void JSTouchDelegate::handleTouchEnded(Touch* touch, Event*) { forwardOne(ScriptingCore::kTouchEnded, touch); }
void JSTouchDelegate::handleTouchCancelled(Touch* touch, Event*) { forwardOne(ScriptingCore::kTouchCancelled, touch); }
// The all-at-once handlers use the same four codes as the one-by-one handlers; the ScriptingCore
// function that is called tells the two apart.
void JSTouchDelegate::handleTouchesBegan(const std::vector<Touch*>& touches, Event*) {
  forwardAll(ScriptingCore::kTouchBegan, touches);
}
void JSTouchDelegate::handleTouchesMoved(const std::vector<Touch*>& touches, Event*) {
  forwardAll(ScriptingCore::kTouchMoved, touches);
}
void JSTouchDelegate::handleTouchesEnded(const std::vector<Touch*>& touches, Event*) {
  forwardAll(ScriptingCore::kTouchEnded, touches);
}
void JSTouchDelegate::handleTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
  forwardAll(ScriptingCore::kTouchCancelled, touches);
}

// --- the map ----------------------------------------------------------------------------

void JSTouchDelegate::rememberForObject(JS::HandleObject object, JSTouchDelegate* delegate) {
  // The first delegate remembered for an object stays the one findForObject returns.
  if (!object || !delegate || findForObject(object)) return;
  rememberedDelegates().push_back(delegate);
}

JSTouchDelegate* JSTouchDelegate::findForObject(JS::HandleObject object) {
  if (!object) return nullptr;
  // Matches by object identity against each delegate's current script object, so a delegate can be
  // found only after bindScriptObject.
  for (JSTouchDelegate* delegate : rememberedDelegates())
    if (delegate->scriptObject() == object.get()) return delegate;
  return nullptr;
}

void JSTouchDelegate::forgetForObject(JS::HandleObject object) {
  auto& remembered = rememberedDelegates();
  remembered.erase(std::remove_if(remembered.begin(), remembered.end(),
                                  [&](JSTouchDelegate* d) { return d->scriptObject() == object.get(); }),
                   remembered.end());
}

// Counts delegates made by newDelegate and not yet destroyed, remembered or not.
size_t JSTouchDelegate::liveCount() { return liveDelegates().size(); }

void JSTouchDelegate::stopAll() {
  rememberedDelegates().clear();
  // Works on a copy, because stopListening can destroy a delegate, whose destructor erases it from
  // the live list during the loop.
  std::vector<JSTouchDelegate*> live = liveDelegates();
  for (JSTouchDelegate* delegate : live) {
    // Must come before stopListening: the destructor unregisters the object with the script side
    // if it is still bound.
    delegate->dropScriptObject();  // without calling script: the runtime is going
    delegate->stopListening();
  }
}

namespace {

JSTouchDelegate* newDelegate() {
  // The reference from new is not handed to the caller to release; it lasts until stopListening.
  auto* delegate = new JSTouchDelegate();
  liveDelegates().push_back(delegate);
  return delegate;
}

}  // namespace

// --- natives ----------------------------------------------------------------------------

bool jsb_manual_registerStandardDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1 && argc != 2) return jsb_gen_argc_plain(cx, argc, 2);
  // Used when the priority argument is left out: one argument gives priority 1, while an explicit
  // 0 is rejected below.
  int32_t priority = 1;
  bool ok = args[0].isObject();
  if (argc == 2) ok &= jsb_read_int32(cx, args[1], &priority);
  // Fixed priority 0 is reserved for scene-graph listeners: the engine would
  // refuse the listener and the delegate would never hear a touch.
  ok &= priority != 0;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE("jsb_manual_registerStandardDelegate"));
  JS::RootedObject object(cx, &args[0].toObject());
  // Created only after every argument check has passed, so a rejected call leaves no delegate or
  // listener behind.
  JSTouchDelegate* delegate = newDelegate();
  delegate->listenAllAtOnce(priority);
  // Binding comes before remembering, since the lookup compares bound objects.
  delegate->bindScriptObject(object);
  JSTouchDelegate::rememberForObject(object, delegate);
  args.rval().setUndefined();
  return true;
}

bool jsb_manual_registerTargetedDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 3) return jsb_gen_argc_plain(cx, argc, 3);
  int32_t priority = 0;
  bool ok = jsb_read_int32(cx, args[0], &priority);
  // Any value is accepted here and converted by truthiness, so this argument cannot make the call
  // fail.
  bool swallow = JS::ToBoolean(args[1]);
  ok &= args[2].isObject();
  ok &= priority != 0;  // reserved, as above
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE("jsb_manual_registerTargetedDelegate"));
  JS::RootedObject object(cx, &args[2].toObject());
  JSTouchDelegate* delegate = newDelegate();
  delegate->listenOneByOne(priority, swallow);
  delegate->bindScriptObject(object);
  JSTouchDelegate::rememberForObject(object, delegate);
  args.rval().setUndefined();
  return true;
}

bool jsb_manual_unregisterTouchDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  if (!args[0].isObject()) return jsb_gen_bad_args(cx, JSB_GEN_SITE("jsb_manual_unregisterTouchDelegate"));
  JS::RootedObject object(cx, &args[0].toObject());
  // An object with no remembered delegate is not an error: the call changes nothing and returns
  // undefined.
  if (JSTouchDelegate* delegate = JSTouchDelegate::findForObject(object)) {
    // Forgotten first, while the delegate is certain to exist; stopListening may destroy it.
    JSTouchDelegate::forgetForObject(object);
    delegate->stopListening();
  }
  args.rval().setUndefined();
  return true;
}
