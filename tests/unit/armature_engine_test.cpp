// Armature bones in long chains: freeing a chain held only by its parent
// links and taking a chain apart (from its parent bone or from its armature)
// go one level at a time, so they fit in a small stack however long the
// chain is.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CCScriptSupport.h"
#include "cocostudio/CCArmature.h"

using namespace cocostudio;

namespace {

constexpr int kChain = 40000;

// Runs `body` on a thread of its own with a 512 KB stack (while this one
// waits): anything that nests a call per bone of a long chain overflows it.
// With a script engine about (the whole suite in one process) nodes call it
// back, which only the main thread may do: the body runs here then.
void onSmallStack(const std::function<void()>& body) {
  if (cocos2d::ScriptEngineManager::currentScriptEngine()) return body();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  auto run = [](void* fn) -> void* {
    (*static_cast<const std::function<void()>*>(fn))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Bones b0 (the top) .. b<count - 1>, each the parent of the next; the
// caller holds all of them (and nothing else does).
std::vector<Bone*> chainOfBones(int count) {
  std::vector<Bone*> bones;
  for (int i = 0; i < count; ++i) {
    auto* bone = new Bone();
    bone->init("b" + std::to_string(i));
    if (i) bones.back()->addChildBone(bone);
    bones.push_back(bone);
  }
  return bones;
}

}  // namespace

TEST(ArmatureEngine, AChainHeldOnlyByItsParentLinksIsFreedOneBoneAtATime) {
  size_t live = liveObjects<Bone>().size();
  std::vector<Bone*> bones = chainOfBones(kChain);
  Bone* top = bones.front();
  for (size_t i = 1; i < bones.size(); ++i) bones[i]->release();  // held by their parents only
  ASSERT_EQ(liveObjects<Bone>().size(), live + kChain);
  onSmallStack([top] { top->release(); });
  EXPECT_EQ(liveObjects<Bone>().size(), live);
}

TEST(ArmatureEngine, TakingAChainApartGoesOneLevelAtATime) {
  // From its parent bone: every link below goes too.
  std::vector<Bone*> bones = chainOfBones(kChain);
  onSmallStack([&bones] { bones[0]->removeChildBone(bones[1], true); });
  for (Bone* bone : bones) {
    EXPECT_EQ(bone->getParentBone(), nullptr);
    EXPECT_TRUE(bone->getChildrenBones().empty());
  }
  for (Bone* bone : bones) bone->release();

  // From its armature: the bones below leave with it, the bone above stays.
  Armature* armature = Armature::create();
  armature->retain();
  bones = chainOfBones(kChain);
  for (size_t i = 0; i < bones.size(); ++i) armature->addBone(bones[i], i ? bones[i - 1]->getName() : "");
  ASSERT_EQ(armature->getBone("b" + std::to_string(kChain - 1))->getParentBone(), bones[kChain - 2]);
  onSmallStack([armature, &bones] { armature->removeBone(bones[1], true); });
  EXPECT_EQ(armature->getBoneDic().size(), 1u);
  EXPECT_EQ(armature->getChildrenCount(), 1);
  EXPECT_TRUE(bones[0]->getChildrenBones().empty());
  for (size_t i = 1; i < bones.size(); ++i) {
    EXPECT_EQ(bones[i]->getArmature(), nullptr);
    EXPECT_EQ(bones[i]->getParentBone(), nullptr);
  }
  for (Bone* bone : bones) bone->release();
  armature->release();
}
