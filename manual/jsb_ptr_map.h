#pragma once
// A small open-addressing hash map from pointers to values (linear probing,
// backward-shift deletion): no allocation per entry and one cache line per
// lookup in the common case. Null is not a valid key. Internal to the
// object model.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// PageLocal: keys of one 4 KiB page land on neighbouring slots (natives
// made together are linked and unlinked together, so they share cache
// lines); pages are scattered by Fibonacci hashing of the page number.
// Otherwise plain Fibonacci hashing of the key (shortest probes).
template <class V, bool PageLocal = false>
class JsbPtrMap {
 public:
  JsbPtrMap() = default;
  ~JsbPtrMap() { std::free(_slots); }
  JsbPtrMap(const JsbPtrMap&) = delete;
  JsbPtrMap& operator=(const JsbPtrMap&) = delete;

  size_t size() const { return _count; }

  V* find(const void* key) const {
    if (!_count || !key) return nullptr;
    size_t i = index(key);
    for (;;) {
      Slot& s = _slots[i];
      if (s.key == key) return &s.value;
      if (!s.key) return nullptr;
      i = (i + 1) & _mask;
    }
  }

  V get(const void* key, V fallback = V()) const {
    V* v = find(key);
    return v ? *v : fallback;
  }

  // Inserts or replaces.
  void put(const void* key, const V& value) {
    if (!key) return;
    if ((_count + 1) * 4 > (_mask + 1) * 3 || !_slots) grow();
    size_t i = index(key);
    for (;;) {
      Slot& s = _slots[i];
      if (s.key == key) {
        s.value = value;
        return;
      }
      if (!s.key) {
        s.key = key;
        s.value = value;
        ++_count;
        return;
      }
      i = (i + 1) & _mask;
    }
  }

  bool erase(const void* key) {
    if (!_count || !key) return false;
    size_t i = index(key);
    for (;;) {
      Slot& s = _slots[i];
      if (!s.key) return false;
      if (s.key == key) break;
      i = (i + 1) & _mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken.
    size_t hole = i;
    size_t j = i;
    for (;;) {
      j = (j + 1) & _mask;
      Slot& s = _slots[j];
      if (!s.key) break;
      size_t home = index(s.key);
      // Move s into the hole when its home is not in (hole, j] cyclically.
      bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (!between) {
        _slots[hole] = s;
        hole = j;
      }
    }
    _slots[hole].key = nullptr;
    _slots[hole].value = V();
    --_count;
    return true;
  }

  void clear() {
    if (_slots) {
      for (size_t i = 0; i <= _mask; ++i) {
        _slots[i].key = nullptr;
        _slots[i].value = V();
      }
    }
    _count = 0;
  }

  template <class F>
  void forEach(F f) const {
    if (!_slots) return;
    for (size_t i = 0; i <= _mask; ++i) {
      if (_slots[i].key) f(_slots[i].key, _slots[i].value);
    }
  }

 private:
  struct Slot {
    const void* key;
    V value;
  };

  size_t index(const void* key) const {
    uint64_t k = (uint64_t)(uintptr_t)key;
    if (PageLocal) {
      uint64_t page = ((k >> 12) * 0x9E3779B97F4A7C15ull) >> _shift;
      return (size_t)(page + ((k >> 4) & 0xff)) & _mask;
    }
    return (size_t)((k * 0x9E3779B97F4A7C15ull) >> _shift);
  }

  void grow() {
    size_t oldCap = _slots ? _mask + 1 : 0;
    size_t cap = oldCap ? oldCap * 2 : 64;
    Slot* old = _slots;
    _slots = static_cast<Slot*>(std::calloc(cap, sizeof(Slot)));
    if (!_slots) std::abort();
    _mask = cap - 1;
    _shift = 64;
    for (size_t c = cap; c > 1; c >>= 1) --_shift;
    _count = 0;
    for (size_t i = 0; i < oldCap; ++i) {
      if (old[i].key) put(old[i].key, old[i].value);
    }
    std::free(old);
  }

  Slot* _slots = nullptr;
  size_t _mask = 0;
  unsigned _shift = 64;
  size_t _count = 0;
};
