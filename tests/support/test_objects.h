#pragma once
// Stand-in engine classes for the object-model tests: a reference-counted
// class with children and a callback slot, a registered and an unregistered
// subclass, a class that is not reference counted, one without virtual
// functions, and a plain C structure. Every object has an id; a dead object
// is never found by its id again.
#include <functional>
#include <string>

#include "base/CCRef.h"
#include "base/CCVector.h"

NS_CC_BEGIN
namespace test {

class TestRef : public Ref {
 public:
  TestRef();
  ~TestRef() override;
  // A new object handed to the autorelease pool (count 1, released at the
  // next drain unless retained).
  static TestRef* create();

  int getId() const { return _id; }
  // The live object with this id, or null.
  static TestRef* byId(int id);
  // Live TestRef objects (of every subclass).
  static int liveCount();

  void addChild(TestRef* child) { _children.pushBack(child); }
  void removeAllChildren() { _children.clear(); }
  const Vector<TestRef*>& getChildren() const { return _children; }
  Vector<TestRef*>& children() { return _children; }

  // The engine-side callback slot (as the engine's std::function slots).
  void setCallback(std::function<void()> callback) { _callback = std::move(callback); }
  bool hasCallback() const { return static_cast<bool>(_callback); }
  // Calls the callback (a copy: the callback may replace itself).
  bool fire();

  std::string tag;

 private:
  int _id;
  Vector<TestRef*> _children;
  std::function<void()> _callback;
};

class TestRefChild : public TestRef {
 public:
  static TestRefChild* create();
};

// A subclass that no script class is registered for.
class TestRefUnregistered : public TestRefChild {
 public:
  static TestRefUnregistered* create();
};

// Not reference counted; one process-wide instance, owned by the engine.
class TestPlain {
 public:
  virtual ~TestPlain() = default;
  static TestPlain* getInstance();
  int value = 42;
};

// No virtual functions.
struct TestPlainRecord {
  int value = 7;
};

// A plain C structure as the physics library has them.
struct TestCStruct {
  int value;
};
TestCStruct* testCStructNew(int value);
void testCStructFree(TestCStruct* s);
int testCStructLiveCount();

}  // namespace test
NS_CC_END
