#pragma once
// A small open-addressing hash map from pointers to values (linear probing,
// backward-shift deletion): no allocation per entry and one cache line per
// lookup in the common case. Null is not a valid key. Internal to the
// object model.
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Fibonacci hashing of the key (short probes). With PageLocal, a table too
// big for the caches instead puts the keys of one 4 KiB page on neighbouring
// slots (natives made together are linked and unlinked together, so they
// share cache lines), with the pages scattered by Fibonacci hashing of the
// page number.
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

  // Inserts or replaces. False when the key is not in the map afterwards:
  // a null key, or no memory to grow a table that has no free slot left (a
  // table that cannot grow goes on filling its own slots, and grows at a
  // later insertion).
  bool put(const void* key, const V& value) {
    if (!key || key == tombstone()) return false;
    if (!_slots || (_count + _tombstones + 1) * 4 > (_mask + 1) * 3) {
      // One slot always stays empty: a probe for a missing key ends there.
      if (!rehash() && (!_slots || _count + _tombstones + 2 > _mask + 1)) return replace(key, value);
    }
    size_t i = index(key);
    Slot* reuse = nullptr;
    for (;;) {
      Slot& s = _slots[i];
      if (s.key == key) {
        s.value = value;
        return true;
      }
      if (s.key == tombstone()) {
        if (!reuse) reuse = &s;
      } else if (!s.key) {
        Slot* at = reuse ? reuse : &s;
        if (reuse) --_tombstones;
        at->key = key;
        at->value = value;
        ++_count;
        return true;
      }
      i = (i + 1) & _mask;
    }
  }

  // Erasing leaves a tombstone (no scan of the cluster); tombstones go at
  // the next rehash.
  bool erase(const void* key) {
    V* v = find(key);
    if (!v) return false;
    Slot* s = reinterpret_cast<Slot*>(reinterpret_cast<char*>(v) - offsetof(Slot, value));
    s->key = tombstone();
    s->value = V();
    --_count;
    ++_tombstones;
    return true;
  }

  void clear() {
    if (_slots) std::memset(static_cast<void*>(_slots), 0, sizeof(Slot) * (_mask + 1));
    _count = 0;
    _tombstones = 0;
  }

  template <class F>
  void forEach(F f) const {
    if (!_slots) return;
    for (size_t i = 0; i <= _mask; ++i) {
      if (_slots[i].key && _slots[i].key != tombstone()) f(_slots[i].key, _slots[i].value);
    }
  }

 private:
  struct Slot {
    const void* key;
    V value;
  };

  static const void* tombstone() { return reinterpret_cast<const void*>(uintptr_t(1)); }
  static constexpr size_t kPageLocalFrom = size_t(1) << 18;  // slots

  size_t index(const void* key) const {
    uint64_t k = (uint64_t)(uintptr_t)key;
    if (PageLocal && _mask >= kPageLocalFrom - 1) {
      uint64_t page = ((k >> 12) * 0x9E3779B97F4A7C15ull) >> _shift;
      return (size_t)(page + ((k >> 4) & 0xff)) & _mask;
    }
    return (size_t)((k * 0x9E3779B97F4A7C15ull) >> _shift);
  }

  // A full table that cannot grow: the key's value replaced when it is
  // there, or a tombstone on its path taken; else false.
  bool replace(const void* key, const V& value) {
    if (!_slots) return false;
    size_t i = index(key);
    Slot* reuse = nullptr;
    for (size_t n = 0; n <= _mask; ++n, i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.key == key) {
        s.value = value;
        return true;
      }
      if (!s.key) break;
      if (s.key == tombstone() && !reuse) reuse = &s;
    }
    if (!reuse) return false;
    reuse->key = key;
    reuse->value = value;
    --_tombstones;
    ++_count;
    return true;
  }

  // Doubles the table when it is more than half full of live entries,
  // otherwise rebuilds it at its size without tombstones. False (the table
  // as it was) when there is no memory for it.
  bool rehash() {
    size_t oldCap = _slots ? _mask + 1 : 0;
    size_t cap = !oldCap ? 64 : (_count + 1) * 2 > oldCap ? oldCap * 2 : oldCap;
    if (cap == oldCap) {
      // Same size: the live entries go aside, the table is wiped in place
      // (no fresh pages) and they come back.
      Slot* live = static_cast<Slot*>(std::malloc(sizeof(Slot) * (_count ? _count : 1)));
      if (!live) return false;
      size_t n = 0;
      for (size_t i = 0; i < oldCap; ++i)
        if (_slots[i].key && _slots[i].key != tombstone()) live[n++] = _slots[i];
      clear();
      for (size_t i = 0; i < n; ++i) put(live[i].key, live[i].value);
      std::free(live);
      return true;
    }
    Slot* fresh = static_cast<Slot*>(std::calloc(cap, sizeof(Slot)));
    if (!fresh) return false;
    Slot* old = _slots;
    _slots = fresh;
    _mask = cap - 1;
    _shift = 64;
    for (size_t c = cap; c > 1; c >>= 1) --_shift;
    _count = 0;
    _tombstones = 0;
    for (size_t i = 0; i < oldCap; ++i) {
      if (old[i].key && old[i].key != tombstone()) put(old[i].key, old[i].value);
    }
    std::free(old);
    return true;
  }

  Slot* _slots = nullptr;
  size_t _mask = 0;
  unsigned _shift = 64;
  size_t _count = 0;
  size_t _tombstones = 0;
};
