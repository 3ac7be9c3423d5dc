// Counted memory for the libraries under the engine (see base/ccLibraryMemory.h).
#include "base/ccLibraryMemory.h"

#include <atomic>
#include <cstdlib>

#include "base/ccNativeMemory.h"

NS_CC_BEGIN

namespace {

std::atomic<int64_t> g_libraryTotal{0};
std::atomic<size_t> g_libraryLimit{0};

// In front of every block: what it costs (counted) and how far it starts
// after what malloc gave. 16 bytes keep malloc's alignment.
struct BlockHeader {
  // The whole size asked of malloc, header and slack included, so that release() takes back
  // exactly what was counted.
  size_t cost;
  size_t offset;
};
constexpr size_t kHeader = 16;
static_assert(sizeof(BlockHeader) <= kHeader, "the header fits its room");

BlockHeader* headerOf(void* block) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kHeader); }

}  // namespace

namespace LibraryMemory {

size_t total() noexcept {
  int64_t bytes = g_libraryTotal.load(std::memory_order_relaxed);
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

// A limit of 0 lets everything through in admit(); one below the present total frees nothing and
// only refuses further growth.
void setLimit(size_t bytes) noexcept { g_libraryLimit.store(bytes, std::memory_order_relaxed); }
size_t limit() noexcept { return g_libraryLimit.load(std::memory_order_relaxed); }

// Adds first and checks the sum it got, so that two threads cannot both pass on the same old
// total. A refused growth is taken off again; a negative delta is never refused.
bool admit(int64_t delta) noexcept {
  if (!delta) return true;
  const int64_t after = g_libraryTotal.fetch_add(delta, std::memory_order_relaxed) + delta;
  const size_t cap = g_libraryLimit.load(std::memory_order_relaxed);
  if (delta > 0 && cap && after > static_cast<int64_t>(cap)) {
    g_libraryTotal.fetch_sub(delta, std::memory_order_relaxed);
    return false;
  }
  NativeMemory::count(delta);
  return true;
}

void* allocate(size_t bytes, size_t alignment) noexcept {
  if (alignment & (alignment - 1)) return nullptr;
  // Room to move the block up to its alignment, past malloc's.
  const size_t slack = alignment > kHeader ? alignment : 0;
  // Keeps the sum below from wrapping.
  if (bytes > SIZE_MAX / 2 - kHeader - slack) return nullptr;
  const size_t cost = bytes + kHeader + slack;
  if (!admit(static_cast<int64_t>(cost))) return nullptr;
  char* raw = static_cast<char*>(std::malloc(cost));
  if (!raw) {
    admit(-static_cast<int64_t>(cost));
    return nullptr;
  }
  uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kHeader;
  // Rounds up. With alignment 64 and raw at 0x1010, 0x1020 becomes 0x1040: the offset is 48 and
  // the header sits at 0x1030, right before the block.
  if (slack) start = (start + alignment - 1) & ~(uintptr_t(alignment) - 1);
  void* block = reinterpret_cast<void*>(start);
  BlockHeader* header = headerOf(block);
  header->cost = cost;
  header->offset = static_cast<size_t>(static_cast<char*>(block) - raw);
  return block;
}

void* reallocate(void* block, size_t bytes) noexcept {
  if (!block) return allocate(bytes);
  BlockHeader* header = headerOf(block);
  if (header->offset != kHeader) return nullptr;  // an aligned block does not move
  if (bytes > SIZE_MAX / 2 - kHeader) return nullptr;
  const size_t before = header->cost, after = bytes + kHeader;
  const int64_t delta = static_cast<int64_t>(after) - static_cast<int64_t>(before);
  // Growth is admitted before realloc, as it may be refused; a shrink is counted only once it is
  // done. Either way a failure leaves block and count as they were.
  if (delta > 0 && !admit(delta)) return nullptr;
  char* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, after));
  if (!raw) {
    if (delta > 0) admit(-delta);
    return nullptr;
  }
  if (delta < 0) admit(delta);
  block = raw + kHeader;
  headerOf(block)->cost = after;
  return block;
}

void release(void* block) noexcept {
  if (!block) return;
  // Copied out, since the header lies in the memory that free() gives back.
  const BlockHeader header = *headerOf(block);
  std::free(static_cast<char*>(block) - header.offset);
  admit(-static_cast<int64_t>(header.cost));
}

}  // namespace LibraryMemory

NS_CC_END
