/*
 * Keeps a process-wide table from id to live object: the TestRef constructor enters each object,
 * subclasses included, and the destructor takes it out, so lookups and live counts follow
 * construction and destruction directly. The C structures have only a counter, changed by their
 * two functions.
 */
#include "test_objects.h"

#include <unordered_map>

NS_CC_BEGIN
namespace test {

namespace {
std::unordered_map<int, TestRef*>& liveById() {
  // Allocated once and never deleted, so an object destroyed during static destruction can still
  // erase its entry.
  static auto* map = new std::unordered_map<int, TestRef*>();
  return *map;
}
int g_nextId = 1;
int g_cstructs = 0;
}  // namespace

TestRef::TestRef() : _id(g_nextId++) { liveById()[_id] = this; }

TestRef::~TestRef() { liveById().erase(_id); }

TestRef* TestRef::create() {
  auto* ref = new TestRef();
  ref->autorelease();
  return ref;
}

TestRef* TestRef::byId(int id) {
  auto it = liveById().find(id);
  return it == liveById().end() ? nullptr : it->second;
}

int TestRef::liveCount() { return static_cast<int>(liveById().size()); }

bool TestRef::fire() {
  if (!_callback) return false;
  std::function<void()> callback = _callback;
  callback();
  return true;
}

TestRefChild* TestRefChild::create() {
  auto* ref = new TestRefChild();
  ref->autorelease();
  return ref;
}

TestRefUnregistered* TestRefUnregistered::create() {
  auto* ref = new TestRefUnregistered();
  ref->autorelease();
  return ref;
}

TestPlain* TestPlain::getInstance() {
  static TestPlain instance;
  return &instance;
}

TestCStruct* testCStructNew(int value) {
  ++g_cstructs;
  return new TestCStruct{value};
}

void testCStructFree(TestCStruct* s) {
  // Null returns before the counter changes.
  if (!s) return;
  --g_cstructs;
  delete s;
}

int testCStructLiveCount() { return g_cstructs; }

}  // namespace test
NS_CC_END
