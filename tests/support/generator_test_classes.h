#pragma once
// Engine-side classes of the generator's test module (tests/generator/
// gentest.bind): each method records what it was given so that script tests
// can check what the generated natives pass on.
#include <functional>
#include <string>

#include "base/CCRef.h"
#include "base/CCValue.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"
#include "math/Vec2.h"

namespace gentest {

enum class Kind { NONE = 0, SMALL = 1, LARGE = 2 };

class Base : public cocos2d::Ref {
 public:
  Base() = default;
  static Base* create();
  // One process-wide object.
  static Base* shared();
  static Base* sharedOrNull(bool present) { return present ? shared() : nullptr; }
  static Base* createWith(int value, const std::string& name = "none");
  static Base* createRenamed();

  int getValue() const { return _value; }
  void setValue(int value) { _value = value; }
  void setPair(float a, double b) {
    _a = a;
    _b = b;
  }
  cocos2d::Vec2 getPair() const { return cocos2d::Vec2(_a, static_cast<float>(_b)); }
  int add(int a, int b = 10, int c = 100) const { return a + b + c; }
  int total(const cocos2d::Vector<Base*>& items) const;
  const cocos2d::Vector<Base*>& getChildren() const { return _children; }
  void addChild(Base* child) { _children.pushBack(child); }
  void setPeer(Base* peer);
  Base* getPeer() const { return _peer; }
  std::string describe(Base* peer) const;
  std::string describe(const std::string& text) const { return "text:" + text; }
  std::string describe(int a, int b) const { return "pair:" + std::to_string(a) + "," + std::to_string(b); }
  std::string describe(int a, bool flag = false, const std::string& tail = "end") const {
    return "mixed:" + std::to_string(a) + "," + (flag ? "true" : "false") + "," + tail;
  }
  void setCallback(const std::function<void(int)>& callback) { _callback = callback; }
  bool hasCallback() const { return static_cast<bool>(_callback); }
  void fire(int value) {
    if (_callback) _callback(value);
  }
  // Template relays: a filter over objects and a mapper over a number and a
  // record, called by `filter` and `map`.
  void setFilter(const std::function<bool(Base*)>& filter) { _filter = filter; }
  bool filter(Base* item) const { return _filter ? _filter(item) : false; }
  void setMapper(const std::function<int(int, cocos2d::Vec2*)>& mapper) { _mapper = mapper; }
  int map(int value, bool withPoint) const {
    cocos2d::Vec2 point(_a, static_cast<float>(_b));
    return _mapper ? _mapper(value, withPoint ? &point : nullptr) : -1;
  }
  bool takeOpaque(int, void*) { return true; }
  void* getOpaque() { return this; }
  int legacy(int v) const { return v * 2; }
  unsigned int lowByte(unsigned char b) const { return b; }
  int signedChar(char c) const { return c; }
  cocos2d::Color3B colour(const cocos2d::Color3B& c) const { return cocos2d::Color3B(c.b, c.g, c.r); }
  cocos2d::Value echo(const cocos2d::Value& v) const { return v; }
  ssize_t count() const { return _children.size(); }
  float ratio() const { return 0.1f; }
  Kind kind(Kind k) const { return k; }
  int replaced() const { return 1; }
  int declared(int a, int b) const { return a - b; }
  ssize_t reserve(ssize_t capacity) const { return capacity; }
  float halve(float v) const { return v / 2; }
  const char* label(bool present) const { return present ? "label" : nullptr; }

  ~Base() override;

 protected:
  int _value = 0;
  float _a = 0;
  double _b = 0;
  Base* _peer = nullptr;
  cocos2d::Vector<Base*> _children;
  std::function<void(int)> _callback;
  std::function<bool(Base*)> _filter;
  std::function<int(int, cocos2d::Vec2*)> _mapper;
};

class Derived : public Base {
 public:
  Derived() = default;
  std::string onlyDerived() const { return "derived"; }
};

// Not reference counted: a process-wide object.
class Plain {
 public:
  static Plain* get();
  const std::string& name() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  void setNameFromC(const char* name) { _name = name ? name : "(null)"; }
  virtual ~Plain() = default;

 private:
  std::string _name = "plain";
};

}  // namespace gentest

// A C interface in the shape of Chipmunk's: plain structures made, used and
// freed through functions. A counter counts by its step; a pair of counters
// is made from two counters it does not own.
struct gentest_Counter {
  int value;
  int step;
  gentest_Counter* peer;
};
gentest_Counter* gentest_CounterNew(int value, int step);
void gentest_CounterFree(gentest_Counter* counter);
int gentest_CounterGetValue(const gentest_Counter* counter);
void gentest_CounterTick(gentest_Counter* counter);
void gentest_CounterSetPeer(gentest_Counter* counter, gentest_Counter* peer);
gentest_Counter* gentest_CounterGetPeer(const gentest_Counter* counter);
// A counter that counts down: a counter whose step is negative.
gentest_Counter* gentest_DownCounterNew(int value);
// One process-wide counter (made once, never freed).
gentest_Counter* gentest_CounterShared();
// How many counters live (made and not freed).
int gentest_CounterLive();

// Free functions.
int gentest_add(int a, int b);
cocos2d::Vec2 gentest_scale(const cocos2d::Vec2& v, float factor);
const char* gentest_name(int which);

#include <jsapi.h>

// The relay of `setCallback`: a script function becomes an engine callback
// that calls it with the int; any other value an empty callback.
std::function<void(int)> gentest_int_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);

// The C-structure conventions module (tests/generator/gentest_bare.bind):
// counters made by its constructors, and the guards it names.
gentest_Counter* gentest_bare_made(gentest_Counter* counter);
bool gentest_bare_may_tick(gentest_Counter* counter);  // while the value is below 100
bool gentest_bare_small(int a, int b);                 // both below 1000
int gentest_bare_made_count();
int gentest_bare_freed_count();
// While set, the counters' finalizer throws (std::runtime_error "a finalizer
// that threw") once it has freed its counter.
void gentest_bare_set_finalizer_throws(bool throws);
