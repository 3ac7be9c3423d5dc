#pragma once
// Memory for small objects that are made in numbers and walked together every
// frame (actions, the action manager's elements and their lists of actions).
//
// Blocks of each size (multiples of 16 bytes up to kMaxBlock) are cut from
// chunks of their own, in the order they are asked for, so that objects made
// one after another lie side by side whatever else the program allocates in
// between. A freed block is the next one of its size to be handed out. The
// chunks come from one reserved address range and are kept for the life of
// the process; a larger block, or one asked for once the range is used up,
// comes from the ordinary heap (deallocate tells them apart by address).
// Thread-safe.
//
// Built with AddressSanitizer, every block comes from the ordinary heap, so
// that a use after free is still reported.
#include <cstddef>
#include <new>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace SmallBlockPool {

constexpr size_t kMaxBlock = 512;

// A block of at least `size` bytes (16-byte aligned); throws std::bad_alloc
// when there is no memory.
void* allocate(size_t size);
// The same, or null when there is no memory.
void* tryAllocate(size_t size) noexcept;
// Gives back a block from allocate or tryAllocate (null does nothing).
void deallocate(void* block) noexcept;
// Whether the block lies in the pool's own chunks (tests).
bool owns(const void* block) noexcept;

}  // namespace SmallBlockPool

// A standard allocator over the pool, for containers of such objects.
template <class T>
struct SmallBlockAllocator {
  using value_type = T;
  SmallBlockAllocator() noexcept = default;
  template <class U>
  SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(SmallBlockPool::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) noexcept { SmallBlockPool::deallocate(p); }
  template <class U>
  bool operator==(const SmallBlockAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const SmallBlockAllocator<U>&) const noexcept {
    return false;
  }
};

// Declares, inside a class, operators new and delete that take its objects
// (and those of its subclasses) from the pool.
#define CC_SMALL_BLOCK_POOLED                                                                               \
  static void* operator new(size_t size) { return ::cocos2d::SmallBlockPool::allocate(size); }             \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {                                   \
    return ::cocos2d::SmallBlockPool::tryAllocate(size);                                                     \
  }                                                                                                          \
  static void* operator new(size_t, void* where) noexcept { return where; }                                  \
  static void operator delete(void* block) noexcept { ::cocos2d::SmallBlockPool::deallocate(block); }        \
  static void operator delete(void* block, const std::nothrow_t&) noexcept {                                 \
    ::cocos2d::SmallBlockPool::deallocate(block);                                                            \
  }                                                                                                          \
  static void operator delete(void*, void*) noexcept {}

NS_CC_END
