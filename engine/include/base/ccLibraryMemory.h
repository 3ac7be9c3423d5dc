#pragma once
// The memory the libraries under the engine make for its objects (Bullet's
// worlds, bodies and shapes, Detour's meshes and Recast's build, RapidJSON's
// documents) and the HTTP bodies the engine holds, counted into the
// engine's total (base/ccNativeMemory.h) as it is made and freed.
//
// The libraries reach it through their allocator hooks (Bullet's and
// Detour's custom allocators, RapidJSON's allocator parameter): a block
// carries its size in front of it, for libraries whose free gives none. An
// allocation that the system refuses gives null, for each hook to fail the
// way its library can bear (Bullet and RapidJSON use what they allocate
// unchecked: their hooks throw std::bad_alloc instead, which the engine's
// callers stop).
//
// Every function may be called on any thread.
#include <cstddef>
#include <cstdint>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace LibraryMemory {

// `bytes` aligned to `alignment` (a power of two; 16 and less give
// malloc's alignment), counted until release; null when the system has no
// memory for it or the limit below would be passed.
void* allocate(size_t bytes, size_t alignment = 16) noexcept;
// A block of allocate() with the default alignment grown or shrunk to
// `bytes` (null: a new one); null when it cannot be, the block unchanged.
void* reallocate(void* block, size_t bytes) noexcept;
// Gives back a block of allocate() or reallocate() (null: nothing).
void release(void* block) noexcept;

// The bytes held through this interface now (blocks with their headers, and
// LibraryBytes).
size_t total() noexcept;

// For tests: allocations (and LibraryBytes::set) that would take total()
// past `bytes` fail as if the system had no memory left; 0 lifts the limit.
void setLimit(size_t bytes) noexcept;
size_t limit() noexcept;

// Counts `delta` bytes that its caller allocates itself; false (nothing
// counted) when an increase would pass the limit.
bool admit(int64_t delta) noexcept;

}  // namespace LibraryMemory

// The bytes one holder keeps of memory it allocates itself (an HTTP body),
// counted as last set, like CountedBytes; set() refuses (false, the old
// count kept) an increase past LibraryMemory's limit, so that the holder
// can fail as when the system has no memory for it.
class LibraryBytes {
 public:
  LibraryBytes() = default;
  LibraryBytes(const LibraryBytes&) = delete;
  LibraryBytes& operator=(const LibraryBytes&) = delete;
  ~LibraryBytes() { set(0); }
  bool set(size_t bytes) noexcept {
    if (bytes == _bytes) return true;
    if (!LibraryMemory::admit(static_cast<int64_t>(bytes) - static_cast<int64_t>(_bytes))) return false;
    _bytes = bytes;
    return true;
  }
  size_t get() const noexcept { return _bytes; }

 private:
  size_t _bytes = 0;
};

NS_CC_END
