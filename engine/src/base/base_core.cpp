// Reference counting, the autorelease pool and the engine's log.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "base/CCAutoreleasePool.h"
#include "base/CCRef.h"
#include "base/CCRefHolder.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

namespace {
std::atomic<int64_t> g_liveRefs{0};

// The objects whose holder table emptied and kept its room, each knowing
// its place (HolderTable::idleAt): joining, leaving and the frame's sweep
// cost O(1) an object.
std::vector<Ref*> g_idleTables;
}  // namespace

// The chunks of members' links that emptied since the last call go, if
// still empty (below).
void freeEmptiedLinkChunks();

void Ref::leaveIdleTables() {
  const uint32_t at = _moreHolders->idleAt;
  _moreHolders->idleAt = HolderTable::kNone;
  Ref* last = g_idleTables.back();
  g_idleTables[at] = last;
  g_idleTables.pop_back();
  if (last != this) last->_moreHolders->idleAt = at;
}

void Ref::freeIdleHolderTables() {
  freeEmptiedLinkChunks();
  for (Ref* ref : g_idleTables) {
    HolderTable* table = ref->_moreHolders;
    table->idleAt = HolderTable::kNone;
    if (table->size() == 0) {
      delete table;
      ref->_moreHolders = nullptr;
    }
  }
  g_idleTables.clear();
}

Ref::Ref() : _referenceCount(1) { ++g_liveRefs; }

Ref::~Ref() {
  --g_liveRefs;
  if (__builtin_expect(_suspectAt != 0, 0)) forgetHeldLoopSuspect();
  if (__builtin_expect(_moreHolders != nullptr || _holdLinks != nullptr, 0)) forgetHolders();
  if (_destroying && _referenceCount != 0)
    log("Ref: %u reference(s) taken while the object was destroyed outlive it (%p)", _referenceCount,
        static_cast<void*>(this));
}

// A holder that still declares references to an object being destroyed
// over-released it; its records go with the object.
void Ref::forgetHolders() {
  if (_moreHolders) {
    if (_moreHolders->idleAt != HolderTable::kNone) leaveIdleTables();
    delete _moreHolders;
    _moreHolders = nullptr;
  }
  while (_holdLinks) unlinkHold(*_holdLinks);
}

// --- members' links ------------------------------------------------------------

#if !defined(__SANITIZE_ADDRESS__)

HoldLinkChunk* g_openHoldLinkChunks = nullptr;

namespace {

using LinkChunk = HoldLinkChunk;
constexpr size_t kLinkChunkBytes = HoldLinkChunk::kBytes;
constexpr uint32_t kLinksAChunk =
    static_cast<uint32_t>((kLinkChunkBytes - sizeof(LinkChunk)) / sizeof(HoldLink));
static_assert(sizeof(LinkChunk) % alignof(HoldLink) == 0, "links follow the chunk's header");

HoldLink* linksOf(LinkChunk* c) { return reinterpret_cast<HoldLink*>(c + 1); }
std::vector<LinkChunk*> g_emptiedLinkChunks;

void openChunk(LinkChunk* c) {
  c->open = true;
  c->prev = nullptr;
  c->next = g_openHoldLinkChunks;
  if (g_openHoldLinkChunks) g_openHoldLinkChunks->prev = c;
  g_openHoldLinkChunks = c;
}

void closeChunk(LinkChunk* c) {
  c->open = false;
  if (c->prev) c->prev->next = c->next;
  else g_openHoldLinkChunks = c->next;
  if (c->next) c->next->prev = c->prev;
}

void freeChunk(LinkChunk* c) {
  closeChunk(c);
  ::operator delete(c, std::align_val_t(kLinkChunkBytes));
  NativeMemory::count(-static_cast<int64_t>(kLinkChunkBytes));
}

// Null when there is no memory for it.
LinkChunk* newLinkChunk() {
  void* memory = ::operator new(kLinkChunkBytes, std::align_val_t(kLinkChunkBytes), std::nothrow);
  if (!memory) return nullptr;
  NativeMemory::count(static_cast<int64_t>(kLinkChunkBytes));
  auto* c = new (memory) LinkChunk{nullptr, 0, false, false, nullptr, nullptr};
  HoldLink* links = linksOf(c);
  for (uint32_t i = kLinksAChunk; i-- > 0;) {
    new (&links[i]) HoldLink();
    links[i].next = c->free;
    c->free = &links[i];
  }
  openChunk(c);
  return c;
}

}  // namespace

HoldLink* newHoldLink(Ref* owner) {
  LinkChunk* c = g_openHoldLinkChunks ? g_openHoldLinkChunks : newLinkChunk();
  if (!c) {
    log("Ref: no memory for a member's link: its hold is kept but not declared");
    return nullptr;
  }
  HoldLink* link = c->free;
  c->free = link->next;
  if (++c->used == kLinksAChunk) closeChunk(c);
  *link = HoldLink();
  link->owner = owner;
  return link;
}

void freeHoldLink(HoldLink* link) {
  LinkChunk* c = LinkChunk::of(link);
  link->next = c->free;
  c->free = link;
  if (!c->open) openChunk(c);
  if (--c->used == 0 && !c->queued) {
    // An empty chunk waits for the frame's end (links come and go within a
    // frame); with no room to note it, it goes now. (Members give links
    // back from destructors: nothing here may throw.)
    try {
      g_emptiedLinkChunks.push_back(c);
      c->queued = true;
    } catch (const std::bad_alloc&) {
      freeChunk(c);
    }
  }
}

void freeEmptiedLinkChunks() {
  for (LinkChunk* c : g_emptiedLinkChunks) {
    c->queued = false;
    if (c->used == 0) freeChunk(c);
  }
  g_emptiedLinkChunks.clear();
}

#else

// Under AddressSanitizer each link is an allocation of its own, so that a
// link used after its member went is caught.
HoldLink* newHoldLink(Ref* owner) {
  auto* link = new (std::nothrow) HoldLink();
  if (!link) {
    log("Ref: no memory for a member's link: its hold is kept but not declared");
    return nullptr;
  }
  NativeMemory::count(static_cast<int64_t>(sizeof(HoldLink)));
  link->owner = owner;
  return link;
}

void freeHoldLink(HoldLink* link) {
  NativeMemory::count(-static_cast<int64_t>(sizeof(HoldLink)));
  delete link;
}

void freeEmptiedLinkChunks() {}

#endif

void Ref::leaveMembersAnyOrder(HoldLink& link) {
  for (HoldLink** at = &_heldMembers; *at; at = &(*at)->nextMember) {
    if (*at == &link) {
      *at = link.nextMember;
      return;
    }
  }
}

unsigned Ref::countedReferencesFrom(const Ref* holder) const {
  if (!holder || !_firstHolder) return 0;
  if (_firstHolder == holder) return _firstHolderCount;
  const HolderEntry* e = _moreHolders ? _moreHolders->find(holder) : nullptr;
  return e ? e->count : 0;
}

unsigned Ref::referencesFrom(const Ref* holder) const {
  unsigned n = countedReferencesFrom(holder);
  if (const HoldLink* link = _holdLinks) {
    do {
      if (link->owner == holder) ++n;
      link = link->next;
    } while (link != _holdLinks);
  }
  return n;
}

size_t Ref::declaredHolderCount() const {
  if (_holdLinks) {
    std::vector<HolderEntry> holders;
    if (mergedHolders(holders)) return holders.size();
    // (no memory to tell them apart: each member's hold counted)
    size_t n = _firstHolder ? 1 + (_moreHolders ? _moreHolders->size() : 0) : 0;
    for (const HoldLink* link = _holdLinks;;) {
      ++n;
      link = link->next;
      if (link == _holdLinks) return n;
    }
  }
  if (!_firstHolder) return 0;
  return 1 + (_moreHolders ? _moreHolders->size() : 0);
}

bool Ref::mergedHolders(std::vector<HolderEntry>& out) const noexcept try {
  out.clear();
  // Where each holder is in `out`: looked up in a hash map past a few.
  std::unordered_map<const Ref*, size_t> at;
  auto add = [&](Ref* holder, unsigned count) {
    if (out.size() < 16 && at.empty()) {
      for (HolderEntry& e : out) {
        if (e.holder == holder) {
          e.count += count;
          return;
        }
      }
      out.push_back({holder, count});
      if (out.size() == 16)
        for (size_t i = 0; i < out.size(); ++i) at.emplace(out[i].holder, i);
      return;
    }
    auto found = at.emplace(holder, out.size());
    if (found.second) out.push_back({holder, count});
    else out[found.first->second].count += count;
  };
  if (_firstHolder) {
    add(_firstHolder, _firstHolderCount);
    if (_moreHolders) _moreHolders->forEach([&](const HolderEntry& e) { add(e.holder, e.count); });
  }
  if (const HoldLink* link = _holdLinks) {
    do {
      add(link->owner, 1);
      link = link->next;
    } while (link != _holdLinks);
  }
  return true;
} catch (const std::bad_alloc&) {
  log("Ref: no memory to merge the holders of %p: each hold is given on its own", static_cast<const void*>(this));
  return false;
}

bool Ref::declareOtherHolder(Ref* holder) {
  if (!_moreHolders) _moreHolders = new HolderTable();
  else if (_moreHolders->idleAt != HolderTable::kNone) leaveIdleTables();
  return _moreHolders->take(holder);
}

bool Ref::withdrawOtherHolder(const Ref* holder) {
  if (!holder || !_firstHolder) return false;
  if (_firstHolder != holder) {
    if (!_moreHolders || !_moreHolders->giveBack(holder)) return false;
  } else if (_moreHolders && _moreHolders->size() != 0) {
    // Its last reference: the next holder, in the order they came, moves up.
    const HolderEntry next = _moreHolders->popFront();
    _firstHolder = next.holder;
    _firstHolderCount = next.count;
  } else {
    _firstHolder = nullptr;
    _firstHolderCount = 0;
  }
  // An empty table goes when it is small; a big one keeps its room for the
  // holders that come back within the frame (a frame a crowd of sprites
  // shows in turn), and goes at the frame's end if it is still empty.
  if (_moreHolders && _moreHolders->size() == 0) {
    if (_moreHolders->isSmall()) {
      delete _moreHolders;
      _moreHolders = nullptr;
    } else if (_moreHolders->idleAt == HolderTable::kNone) {
      _moreHolders->idleAt = static_cast<uint32_t>(g_idleTables.size());
      g_idleTables.push_back(this);
    }
  }
  return true;
}

// --- holder table ------------------------------------------------------------

inline uint32_t HolderTable::home(const Ref* holder) const {
  // Fibonacci hashing of the address: its top bits.
  const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(holder)) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> _indexShift);
}

inline uint32_t HolderTable::probe(const Ref* holder) const {
  const uint32_t mask = static_cast<uint32_t>(_index.size()) - 1;
  const uint32_t* index = _index.data();
  const Slot* slots = _slots.data();
  uint32_t i = home(holder);
  for (;;) {
    const uint32_t slot = index[i];
    if (slot == kNone || slots[slot].entry.holder == holder) return i;
    i = (i + 1) & mask;
  }
}

uint32_t HolderTable::scan(const Ref* holder) const {
  for (uint32_t i = _head; i != kNone; i = _slots[i].next)
    if (_slots[i].entry.holder == holder) return i;
  return kNone;
}

const Ref::HolderEntry* HolderTable::find(const Ref* holder) const {
  const uint32_t slot = _index.empty() ? scan(holder) : _index[probe(holder)];
  return slot == kNone ? nullptr : &_slots[slot].entry;
}

// A slot for `holder`, last in order (its place in the index is the
// caller's to set).
inline uint32_t HolderTable::newSlot(Ref* holder) {
  uint32_t slot;
  if (_free != kNone) {
    slot = _free;
    _free = _slots[slot].next;
    _slots[slot] = {{holder, 1}, _tail, kNone, kNone};
  } else {
    slot = static_cast<uint32_t>(_slots.size());
    _slots.push_back({{holder, 1}, _tail, kNone, kNone});
  }
  if (_tail != kNone) _slots[_tail].next = slot;
  else _head = slot;
  _tail = slot;
  ++_size;
  return slot;
}

bool HolderTable::take(Ref* holder) {
  if (_index.empty()) {
    const uint32_t slot = scan(holder);
    if (slot != kNone) {
      ++_slots[slot].entry.count;
      return false;
    }
    newSlot(holder);
    if (_size > kIndexFrom) reindex(kIndexFrom * 4);
    return true;
  }
  const uint32_t place = probe(holder);
  if (_index[place] != kNone) {
    ++_slots[_index[place]].entry.count;
    return false;
  }
  const uint32_t slot = newSlot(holder);
  _index[place] = slot;
  _slots[slot].place = place;
  // At most half full.
  if (_size * 2 > _index.size()) reindex(static_cast<uint32_t>(_index.size()) * 4);
  return true;
}

bool HolderTable::giveBack(const Ref* holder) {
  const uint32_t slot = _index.empty() ? scan(holder) : _index[probe(holder)];
  if (slot == kNone) return false;
  if (--_slots[slot].entry.count) return false;
  unlink(slot);
  return true;
}

Ref::HolderEntry HolderTable::popFront() {
  const uint32_t slot = _head;
  const Ref::HolderEntry e = _slots[slot].entry;
  unlink(slot);
  return e;
}

void HolderTable::indexInsert(uint32_t slot) {
  const uint32_t mask = static_cast<uint32_t>(_index.size()) - 1;
  uint32_t i = home(_slots[slot].entry.holder);
  while (_index[i] != kNone) i = (i + 1) & mask;
  _index[i] = slot;
  _slots[slot].place = i;
}

// Backward-shift deletion: the entries after the gap that may fill it move
// up (their slots learn their new places), so no lookup ever passes a gap.
inline void HolderTable::indexEraseAt(uint32_t i) {
  const uint32_t mask = static_cast<uint32_t>(_index.size()) - 1;
  uint32_t* index = _index.data();
  Slot* slots = _slots.data();
  for (uint32_t j = (i + 1) & mask; index[j] != kNone; j = (j + 1) & mask) {
    const uint32_t k = home(slots[index[j]].entry.holder);
    if (((j - k) & mask) >= ((j - i) & mask)) {
      index[i] = index[j];
      slots[index[i]].place = i;
      i = j;
    }
  }
  index[i] = kNone;
}

inline void HolderTable::unlink(uint32_t slot) {
  Slot& s = _slots[slot];
  if (s.prev != kNone) _slots[s.prev].next = s.next;
  else _head = s.next;
  if (s.next != kNone) _slots[s.next].prev = s.prev;
  else _tail = s.prev;
  if (s.place != kNone) indexEraseAt(s.place);
  s.entry = {nullptr, 0};
  s.prev = kNone;
  s.place = kNone;
  s.next = _free;
  _free = slot;
  --_size;
  // A small table goes back to a list without an index; a big one keeps
  // its room (its slots are reused), so that holders leaving and coming
  // back in turn cost no rebuilding.
  if (_size <= kIndexUntil && !_index.empty() && _slots.size() <= kKeepFrom) {
    compact();
    reindex(0);
  }
}

// The slots anew in order, without free ones.
void HolderTable::compact() {
  std::vector<Slot, CountingAllocator<Slot>> slots;
  slots.reserve(_size);
  for (uint32_t i = _head; i != kNone; i = _slots[i].next) {
    const uint32_t n = static_cast<uint32_t>(slots.size());
    slots.push_back({_slots[i].entry, n == 0 ? kNone : n - 1, n + 1, kNone});
  }
  if (!slots.empty()) slots.back().next = kNone;
  _slots.swap(slots);
  _head = _slots.empty() ? kNone : 0;
  _tail = _slots.empty() ? kNone : static_cast<uint32_t>(_slots.size()) - 1;
  _free = kNone;
}

// An index of `capacity` places (a power of two; 0: none).
void HolderTable::reindex(uint32_t capacity) {
  if (capacity == 0) {
    decltype(_index)().swap(_index);
    for (Slot& s : _slots) s.place = kNone;
    return;
  }
  uint32_t bits = 0;
  while ((1u << bits) < capacity) ++bits;
  _indexShift = 64 - bits;
  _index.assign(size_t{1} << bits, kNone);
  for (uint32_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].entry.holder) indexInsert(i);
}

int64_t Ref::liveObjectCount() { return g_liveRefs.load(); }

void Ref::releaseLast() {
  if (_referenceCount == 0) {
    log("Ref::release: reference count is already 0 (%p)", static_cast<void*>(this));
    return;
  }
  _referenceCount = 0;
  // A hold taken by code that the destructor reached ends here: the
  // destruction under way frees the object once.
  if (_destroying) return;
  _destroying = true;
  // (its place among the suspects of loops goes with ~Ref, before any
  // pass looks again)
  delete this;
}

void Ref::releaseSlow() {
  if (_referenceCount > 1) {
    --_referenceCount;
    suspectHeldLoop();
  } else {
    releaseLast();
  }
}

void Ref::endCallHoldSlow() {
  if (g_callHoldsSpanLook) {
    release();
  } else {
    releaseCallHold();
  }
}

Ref* Ref::autorelease() {
  // The pool would release the object after it is gone: a reference taken
  // while it is being destroyed goes back at once.
  if (_destroying) {
    release();
    return this;
  }
  PoolManager::getInstance()->getCurrentPool()->addObject(this);
  return this;
}

// --- autorelease pool --------------------------------------------------------

AutoreleasePool::AutoreleasePool() {
  _managedObjects.reserve(150);
  PoolManager::getInstance()->_releasePoolStack.push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
  clear();
  auto& stack = PoolManager::getInstance()->_releasePoolStack;
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear() {
  _isClearing = true;
  std::vector<Ref*> releasing;
  releasing.swap(_managedObjects);
  for (Ref* obj : releasing) obj->release();
  _isClearing = false;
  Ref::freeIdleHolderTables();
}

bool AutoreleasePool::contains(Ref* object) const {
  return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

namespace {
PoolManager* s_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance() {
  if (!s_poolManager) {
    s_poolManager = new PoolManager();
    new AutoreleasePool();  // registers itself
  }
  return s_poolManager;
}

void PoolManager::destroyInstance() {
  PoolManager* manager = s_poolManager;
  if (!manager) return;
  // Pools unregister themselves from the stack as they are deleted.
  while (!manager->_releasePoolStack.empty()) delete manager->_releasePoolStack.back();
  s_poolManager = nullptr;
  delete manager;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(10); }
PoolManager::~PoolManager() = default;

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(Ref* object) const {
  for (auto* pool : _releasePoolStack)
    if (pool->contains(object)) return true;
  return false;
}

// --- log ---------------------------------------------------------------------

namespace {

std::mutex g_logMutex;
// Shared, so that a line copies it out of the lock without allocating.
std::shared_ptr<const LogSink> g_logSink;
bool g_logEcho = true;

// Lines up to this size are formatted on the stack.
constexpr size_t kLogLineBytes = 1024;
// A line for the sink when not even its string can be had: kept at
// kLogLineBytes from the first sink on (an assignment within its capacity
// needs no memory). Taken with try_lock: a sink that logs, or another
// thread's line, goes without it.
std::mutex g_reserveMutex;
std::string g_reserveLine;

void writeAll(int fd, const char* text, size_t size) noexcept {
  while (size > 0) {
    ssize_t written = ::write(fd, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    size -= static_cast<size_t>(written);
  }
}

bool toSink(const LogSink& sink, const std::string& line) noexcept {
  try {
    sink(line);
    return true;
  } catch (...) {
    return false;
  }
}

// `whole` is the line as a string when the caller has one.
void writeLine(const char* text, size_t size, const std::string* whole) noexcept {
  std::shared_ptr<const LogSink> sink;
  bool echo;
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    sink = g_logSink;
    echo = g_logEcho;
  }
  if (echo) {
    fwrite(text, 1, size, stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  if (!sink || !*sink) return;
  bool taken = false;
  if (whole) {
    taken = toSink(*sink, *whole);
  } else {
    try {
      std::string line(text, size);
      taken = toSink(*sink, line);
    } catch (...) {
      // No memory for the line: the reserve below.
    }
  }
  if (!taken) {
    std::unique_lock<std::mutex> reserve(g_reserveMutex, std::try_to_lock);
    if (reserve.owns_lock() && g_reserveLine.capacity() >= size) {
      g_reserveLine.assign(text, size);
      taken = toSink(*sink, g_reserveLine);
      g_reserveLine.clear();
    }
  }
  // Not lost: on standard error, unless it went to standard output already.
  if (!taken && !echo) {
    writeAll(STDERR_FILENO, text, size);
    writeAll(STDERR_FILENO, "\n", 1);
  }
}

}  // namespace

void log(const char* format, ...) noexcept {
  char stackBuffer[kLogLineBytes];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
  va_end(args);
  const char* text = stackBuffer;
  size_t size = 0;
  std::string line;  // a line longer than the stack's
  bool whole = false;
  if (length < 0) {
    text = format ? format : "";
    size = strlen(text);
  } else if (static_cast<size_t>(length) < sizeof stackBuffer) {
    size = static_cast<size_t>(length);
  } else {
    try {
      line.resize(static_cast<size_t>(length));
      vsnprintf(line.data(), line.size() + 1, format, copy);
      text = line.data();
      size = line.size();
      whole = true;
    } catch (...) {
      size = sizeof stackBuffer - 1;  // cut short: what the stack holds
    }
  }
  va_end(copy);
  writeLine(text, size, whole ? &line : nullptr);
}

LogSink setLogSink(LogSink sink) {
  std::shared_ptr<const LogSink> next;
  if (sink) next = std::make_shared<const LogSink>(std::move(sink));
  {
    std::lock_guard<std::mutex> reserve(g_reserveMutex);
    if (g_reserveLine.capacity() < kLogLineBytes) g_reserveLine.reserve(kLogLineBytes);
  }
  std::lock_guard<std::mutex> lock(g_logMutex);
  LogSink previous = g_logSink ? *g_logSink : LogSink();
  g_logSink = std::move(next);
  return previous;
}

std::string logName(const std::string& name) {
  constexpr size_t kShown = 200;
  if (name.size() <= kShown) return name;
  size_t cut = kShown;
  // A continuation byte (10xxxxxx) belongs to the character before it.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + "... (" + std::to_string(name.size()) + " bytes)";
}

std::string logName(const char* name) { return logName(std::string(name ? name : "")); }

void setLogEcho(bool echo) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_logEcho = echo;
}

NS_CC_END
