#pragma once
// The memory engine objects make for what they hold and draw: pixels and the
// GL's copies of them, recorded vertices, quads, particle arrays, mesh data.
// Each place that makes such memory counts it here, when it makes it and
// when it gives it back, so one total tells how much the engine holds now,
// whatever made it and whenever (an init, a later change, a buffer growing).
// The script side reads the total to tell its collector (see
// manual/host/jsb_collector.cpp).
//
// Counting is a relaxed atomic add and a call of the listener, if any: any
// thread may count; the listener is called on the thread that counted.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

namespace NativeMemory {

// The bytes counted now.
size_t total() noexcept;
// `delta` bytes more (or fewer, negative). Every subtraction gives back what
// an earlier addition counted, so the total never goes below zero.
void count(int64_t delta) noexcept;
// Called after each change of the total (null: none). It must not count.
using Listener = void (*)();
void setListener(Listener listener) noexcept;

}  // namespace NativeMemory

// The bytes one object holds of one kind, as last set: each set counts the
// difference, destruction gives them all back. A copy starts at zero (its
// owner sets it when it makes its own memory).
class CountedBytes {
 public:
  CountedBytes() = default;
  CountedBytes(const CountedBytes&) noexcept {}
  CountedBytes& operator=(const CountedBytes&) noexcept { return *this; }
  ~CountedBytes() { set(0); }
  void set(size_t bytes) noexcept {
    if (bytes == _bytes) return;
    NativeMemory::count(static_cast<int64_t>(bytes) - static_cast<int64_t>(_bytes));
    _bytes = bytes;
  }
  size_t get() const noexcept { return _bytes; }

 private:
  size_t _bytes = 0;
};

// A standard allocator that counts what it hands out until it is given back:
// the buffers of a CountedVector are counted as they grow and shrink.
template <class T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() noexcept = default;
  template <class U>
  CountingAllocator(const CountingAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    T* block = std::allocator<T>().allocate(n);
    NativeMemory::count(static_cast<int64_t>(n * sizeof(T)));
    return block;
  }
  // Counted off before the block goes: nothing is read after it is freed.
  void deallocate(T* block, size_t n) noexcept {
    NativeMemory::count(-static_cast<int64_t>(n * sizeof(T)));
    std::allocator<T>().deallocate(block, n);
  }
  template <class U>
  bool operator==(const CountingAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const CountingAllocator<U>&) const noexcept {
    return false;
  }
};

template <class T>
using CountedVector = std::vector<T, CountingAllocator<T>>;

// What malloc takes for the blocks of standard containers (glibc on 64-bit:
// 8 bytes of header, 16-byte steps, 32 at least), for counting records
// made of them by their sizes: the sum over a loaded file's records agrees
// with mallinfo2's growth within a few per cent.
namespace HeapBytes {

constexpr size_t block(size_t bytes) noexcept {
  size_t chunk = (bytes + 8 + 15) & ~static_cast<size_t>(15);
  return chunk < 32 ? 32 : chunk;
}
// A string's characters, when they are not kept inside it.
inline size_t string(const std::string& s) noexcept { return s.capacity() > 15 ? block(s.capacity() + 1) : 0; }
template <class T, class A>
size_t vector(const std::vector<T, A>& v) noexcept {
  return v.capacity() ? block(v.capacity() * sizeof(T)) : 0;
}
// A node of std::map / std::set holding `Value`.
template <class Value>
constexpr size_t treeNode() noexcept {
  return block(32 + sizeof(Value));
}
// A node of std::unordered_map holding `Value` (with its hash cached) and
// the table's buckets.
template <class Value>
constexpr size_t hashNode() noexcept {
  return block(16 + sizeof(Value));
}
inline size_t hashBuckets(size_t buckets) noexcept { return buckets > 1 ? block(buckets * sizeof(void*)) : 0; }

}  // namespace HeapBytes

NS_CC_END
