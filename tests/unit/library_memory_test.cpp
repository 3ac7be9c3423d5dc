// The counted allocator of the libraries under the engine: blocks aligned
// as asked, counted in the engine's total until they go, refused past the
// test limit; and with the process really short of address space, Bullet
// and the JSON reader fail as out of memory instead of using a null block.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/ccJson.h"
#include "base/ccLibraryMemory.h"
#include "base/ccNativeMemory.h"
#include "physics3d/CCPhysics3DWorld.h"

namespace {

using cocos2d::LibraryMemory::allocate;
using cocos2d::LibraryMemory::reallocate;
using cocos2d::LibraryMemory::release;

TEST(LibraryMemoryTest, BlocksAreAlignedAndCountedUntilTheyGo) {
  const size_t before = cocos2d::LibraryMemory::total(), engine = cocos2d::NativeMemory::total();
  for (size_t alignment : {1, 8, 16, 32, 64, 4096}) {
    SCOPED_TRACE(alignment);
    void* block = allocate(1000, alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (alignment < 16 ? 16 : alignment), 0u);
    std::memset(block, 0x5A, 1000);
    EXPECT_GE(cocos2d::LibraryMemory::total() - before, 1000u);
    EXPECT_EQ(cocos2d::NativeMemory::total() - engine, cocos2d::LibraryMemory::total() - before);
    release(block);
    EXPECT_EQ(cocos2d::LibraryMemory::total(), before);
  }
  EXPECT_EQ(allocate(10, 24), nullptr);  // not a power of two
  release(nullptr);
}

TEST(LibraryMemoryTest, ReallocationKeepsTheBytesAndCountsTheNewSize) {
  const size_t before = cocos2d::LibraryMemory::total();
  auto* bytes = static_cast<unsigned char*>(reallocate(nullptr, 100));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<unsigned char>(i);
  const size_t small = cocos2d::LibraryMemory::total() - before;
  bytes = static_cast<unsigned char*>(reallocate(bytes, 1 << 20));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], i);
  EXPECT_EQ(cocos2d::LibraryMemory::total() - before, small + (1 << 20) - 100);
  release(bytes);
  EXPECT_EQ(cocos2d::LibraryMemory::total(), before);
}

TEST(LibraryMemoryTest, TheLimitRefusesBlocksAndBytesAsTheSystemWould) {
  const size_t before = cocos2d::LibraryMemory::total();
  cocos2d::LibraryMemory::setLimit(before + 4096);
  void* fits = allocate(1000);
  EXPECT_NE(fits, nullptr);
  EXPECT_EQ(allocate(8192), nullptr);
  EXPECT_EQ(reallocate(fits, 8192), nullptr);  // the block stays as it was
  {
    cocos2d::LibraryBytes body;
    EXPECT_FALSE(body.set(8192));
    EXPECT_EQ(body.get(), 0u);
    EXPECT_TRUE(body.set(1000));
  }
  cocos2d::LibraryMemory::setLimit(0);
  release(fits);
  EXPECT_EQ(cocos2d::LibraryMemory::total(), before);
}

TEST(LibraryMemoryTest, BulletAndTheJsonReaderUseTheCountedAllocator) {
  const size_t before = cocos2d::LibraryMemory::total();
  {
    btDefaultCollisionConfiguration configuration;
    EXPECT_GT(cocos2d::LibraryMemory::total() - before, 100000u);
  }
  EXPECT_EQ(cocos2d::LibraryMemory::total(), before);
  cocos2d::LibraryMemory::setLimit(before + 1);
  EXPECT_THROW(btDefaultCollisionConfiguration(), std::bad_alloc);
  cocos2d::json::Document doc;
  std::string reason;
  EXPECT_FALSE(cocos2d::json::parse(doc, "{\"a\": [1, 2, 3]}", &reason));
  EXPECT_EQ(reason, "out of memory while reading JSON");
  EXPECT_TRUE(doc.IsNull());
  cocos2d::LibraryMemory::setLimit(0);
  ASSERT_TRUE(cocos2d::json::parse(doc, "{\"a\": [1, 2, 3]}", &reason));
  EXPECT_EQ(doc["a"][2].GetInt(), 3);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif
#else
constexpr bool kShadowMemory = false;
#endif

// Allows the process `extra` bytes of address space more than it has now.
void allowMoreAddressSpace(rlim_t extra) {
  unsigned long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%lu", &pages) != 1) pages = 0;
    fclose(statm);
  }
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
  setrlimit(RLIMIT_AS, &limit);
}

// With 64 MiB more address space, makes worlds until one is refused, then
// parses a document larger than what is left; writes what happened to
// standard error and ends the process.
[[noreturn]] void worldsAndJsonWithLittleMemory() {
  // The document's text, made first: its pool needs about 16 bytes a number.
  std::string text = "[";
  for (int i = 0; i < 8 << 20; ++i) text += "1,";
  text += "1]";
  std::vector<cocos2d::Physics3DWorld*> worlds;
  worlds.reserve(100000);
  allowMoreAddressSpace(64u << 20);
  bool refused = false;
  try {
    while (worlds.size() < worlds.capacity()) worlds.push_back(new cocos2d::Physics3DWorld());
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  const bool some = !worlds.empty();
  for (cocos2d::Physics3DWorld* world : worlds) world->release();
  cocos2d::json::Document doc;
  std::string reason;
  const bool parsed = cocos2d::json::parse(doc, text, &reason);
  fprintf(stderr, "world refused %d after %d; parsed %d: %s\n", refused, some, parsed, reason.c_str());
  fflush(stderr);
  _exit(0);
}

TEST(LibraryMemoryTest, WithTheAddressSpaceSpentWorldsAndDocumentsAreRefusedAsOutOfMemory) {
  if (kShadowMemory) GTEST_SKIP() << "the sanitizers' shadow memory needs an unlimited address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(worldsAndJsonWithLittleMemory(), ::testing::ExitedWithCode(0),
              "world refused 1 after 1; parsed 0: out of memory while reading JSON");
}

}  // namespace
