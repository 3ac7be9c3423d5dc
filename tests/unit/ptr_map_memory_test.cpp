// The host's pointer tables when a larger table cannot be had: the old one
// is kept and goes on taking entries while it has free slots (one always
// stays free, so a lookup of a missing key ends; past that an insertion is
// refused, false) instead of ending the process, and the table grows at a
// later insertion once memory is back.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "jsb_ptr_map.h"

#if !defined(__SANITIZE_ADDRESS__)  // (its shadow memory needs an unlimited address space)

namespace {

rlim_t addressSpaceNow() {
  unsigned long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%lu", &pages) != 1) pages = 0;
    fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

const void* keyOf(size_t i) { return reinterpret_cast<const void*>(uintptr_t(16) * (i + 1)); }

}  // namespace

TEST(PtrMapMemory, ATableThatCannotGrowKeepsItsEntriesAndGrowsLater) {
  // 2^21 slots of 16 bytes: the next table needs 64 MB, and the room is 16 MB.
  constexpr size_t kSlots = size_t(1) << 21;
  constexpr size_t kMore = 10000;  // taken by the old table past its usual load
  JsbPtrMap<size_t> map;
  size_t n = 0;
  while ((n + 2) * 4 <= kSlots * 3) {  // up to where the next insertion doubles the table
    ASSERT_TRUE(map.put(keyOf(n), n));
    ++n;
  }
  malloc_trim(0);
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  rlimit limited = saved;
  limited.rlim_cur = std::min<rlim_t>(addressSpaceNow() + (16u << 20), saved.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  size_t taken = 0;
  for (size_t i = n; i < n + kMore; ++i) taken += map.put(keyOf(i), i) ? 1 : 0;
  bool replaced = map.put(keyOf(1), 7);
  bool missing = map.find(keyOf(n + kMore + 5)) == nullptr;
  // (Whether a doubling could be had: not in this room.)
  void* larger = std::calloc(kSlots * 2, 16);
  setrlimit(RLIMIT_AS, &saved);
  std::free(larger);

  EXPECT_EQ(larger, nullptr) << "the room let a larger table be had";
  EXPECT_EQ(taken, kMore);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(missing);
  EXPECT_EQ(map.size(), n + kMore);
  EXPECT_EQ(map.get(keyOf(1)), 7u);
  for (size_t i = 2; i < n + kMore; ++i) ASSERT_EQ(map.get(keyOf(i), SIZE_MAX), i);
  // Memory back: the next insertion grows the table, which keeps them all.
  EXPECT_TRUE(map.put(keyOf(n + kMore), 1));
  EXPECT_EQ(map.size(), n + kMore + 1);
  for (size_t i = 2; i < n + kMore; ++i) ASSERT_EQ(map.get(keyOf(i), SIZE_MAX), i);
}

#endif
