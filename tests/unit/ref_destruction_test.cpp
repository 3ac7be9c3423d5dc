// Reference counting while an object is being destroyed: code its
// destructor reaches may hold it for a call, and it is still freed once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CCAutoreleasePool.h"
#include "base/CCRef.h"
#include "base/ccRefHold.h"
#include "platform/CCCommon.h"

using cocos2d::Ref;

namespace {

int g_destructions = 0;

// Runs `onDestroy` on itself from its destructor, as a destructor that
// reaches other code (handlers, removals) does.
class Dying : public Ref {
 public:
  explicit Dying(std::function<void(Dying*)> onDestroy) : _onDestroy(std::move(onDestroy)) {}
  ~Dying() override {
    ++g_destructions;
    seenDestroying = isDestroying();
    if (_onDestroy) _onDestroy(this);
  }
  bool seenDestroying = false;

 private:
  std::function<void(Dying*)> _onDestroy;
};

struct DestroyCase {
  const char* name;
  std::function<void(Dying*)> onDestroy;
  const char* logged;  // a part of the one line logged, or "" for none
};

}  // namespace

TEST(RefDestruction, HoldsTakenFromTheDestructorFreeTheObjectOnce) {
  const DestroyCase cases[] = {
      {"a scoped hold", [](Dying* d) { cocos2d::RefHold hold(d); }, ""},
      {"retain and release", [](Dying* d) { d->retain(); d->release(); }, ""},
      {"two nested pairs", [](Dying* d) { d->retain(); d->retain(); d->release(); d->release(); }, ""},
      {"retain and autorelease", [](Dying* d) { d->retain(); d->autorelease(); }, ""},
      {"a release it never took", [](Dying* d) { d->release(); }, "reference count is already 0"},
      {"a retain kept past the destructor", [](Dying* d) { d->retain(); },
       "taken while the object was destroyed outlive it"},
  };
  for (const DestroyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    auto previous = cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
    g_destructions = 0;
    const int64_t live = Ref::liveObjectCount();
    auto* d = new Dying(c.onDestroy);
    bool destroyingBefore = d->isDestroying();
    d->release();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    cocos2d::setLogSink(previous);
    EXPECT_FALSE(destroyingBefore);
    EXPECT_EQ(g_destructions, 1);
    EXPECT_EQ(Ref::liveObjectCount(), live);
    if (*c.logged) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines[0];
    }
  }
}

TEST(RefDestruction, AnObjectKnowsItsDestructionHasBegun) {
  bool seen = false;
  auto* d = new Dying([&](Dying* self) { seen = self->seenDestroying && self->getReferenceCount() == 0; });
  d->retain();
  d->release();
  EXPECT_FALSE(d->isDestroying());
  d->release();
  EXPECT_TRUE(seen);
}
