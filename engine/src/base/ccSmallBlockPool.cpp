/*
 * Serves small blocks from one reserved address range cut into 64 KiB chunks, where a chunk
 * belongs to one size class and classes go up in steps of 16 bytes. Larger requests, and small
 * ones once the range is refused or used up, go to operator new. A freed block joins its class's
 * free list and is used again before new space is cut. deallocate gets no size, so it finds the
 * class from the chunk the address lies in. One mutex guards the pool's state. Under
 * AddressSanitizer the pool is left out and requests go to operator new and delete.
 */
#include "base/ccSmallBlockPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

NS_CC_BEGIN

namespace SmallBlockPool {

#if defined(__SANITIZE_ADDRESS__)

void* allocate(size_t size) { return ::operator new(size); }
void* tryAllocate(size_t size) noexcept { return ::operator new(size, std::nothrow); }
void deallocate(void* block) noexcept { ::operator delete(block); }
bool owns(const void*) noexcept { return false; }

#else

namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = kMaxBlock / kGranule;
constexpr size_t kChunk = size_t(64) << 10;
// Address space reserved once; pages are only backed when first touched.
constexpr size_t kReserved = size_t(1) << 30;
constexpr size_t kChunks = kReserved / kChunk;

// The link sits in the first bytes of the freed block itself, so the free lists need no memory of
// their own.
struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  char* base = nullptr;  // the reserved range (null: not reserved yet, or refused)
  bool reserveFailed = false;
  size_t chunksUsed = 0;
  unsigned char chunkClass[kChunks] = {};  // size class of each chunk in use
  FreeBlock* freeBlocks[kClasses] = {};
  char* next[kClasses] = {};  // the uncut rest of each class's current chunk
  char* end[kClasses] = {};
};

// Never destroyed: blocks may be given back by destructors that run at exit.
Pool& pool() {
  static Pool* p = new Pool();
  return *p;
}

// Rounds up to the granule: 1 to 16 bytes give class 0, and 17 gives (17 - 1) / 16 = 1, whose
// blocks are 32 bytes. Zero is caught first because size - 1 would wrap.
size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

// Under the lock. Null when the range cannot give another chunk.
void* cut(Pool& p, size_t cls) {
  if (FreeBlock* block = p.freeBlocks[cls]) {
    p.freeBlocks[cls] = block->next;
    return block;
  }
  const size_t blockSize = (cls + 1) * kGranule;
  // A rest too short for one more block is left behind when the next chunk is taken: blocks of 48
  // bytes fit 1365 times in 65536, leaving 16.
  if (!p.next[cls] || blockSize > static_cast<size_t>(p.end[cls] - p.next[cls])) {
    if (!p.base && !p.reserveFailed) {
      void* range = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      // The refusal is remembered, so mmap is not tried again on later calls.
      if (range == MAP_FAILED) p.reserveFailed = true;
      else p.base = static_cast<char*>(range);
    }
    if (!p.base || p.chunksUsed == kChunks) return nullptr;
    p.chunkClass[p.chunksUsed] = static_cast<unsigned char>(cls);
    p.next[cls] = p.base + p.chunksUsed * kChunk;
    p.end[cls] = p.next[cls] + kChunk;
    ++p.chunksUsed;
  }
  void* block = p.next[cls];
  p.next[cls] += blockSize;
  return block;
}

bool inRange(const Pool& p, const void* block) {
  auto at = reinterpret_cast<uintptr_t>(block), base = reinterpret_cast<uintptr_t>(p.base);
  return p.base && at >= base && at < base + p.chunksUsed * kChunk;
}

}  // namespace

void* tryAllocate(size_t size) noexcept {
  if (size <= kMaxBlock) {
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    // A small request can still end up in operator new, which is why deallocate tests the address
    // and not a size.
    if (void* block = cut(p, classOf(size))) return block;
  }
  return ::operator new(size, std::nothrow);
}

void* allocate(size_t size) {
  if (void* block = tryAllocate(size)) return block;
  throw std::bad_alloc();
}

void deallocate(void* block) noexcept {
  if (!block) return;
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (inRange(p, block)) {
      size_t cls = p.chunkClass[(static_cast<char*>(block) - p.base) / kChunk];
      auto* freed = static_cast<FreeBlock*>(block);
      freed->next = p.freeBlocks[cls];
      p.freeBlocks[cls] = freed;
      return;
    }
  }
  ::operator delete(block);
}

bool owns(const void* block) noexcept {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  return inRange(p, block);
}

#endif

}  // namespace SmallBlockPool

NS_CC_END
