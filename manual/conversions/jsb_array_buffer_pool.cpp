// Large ArrayBuffer copies (a response body, a binary message) in memory that
// is already mapped.
//
// On this kind of machine the first touch of fresh memory is what a large copy
// costs most: every page fault is slow, and even huge pages have to be zeroed
// and found first. So the memory of a copy of 2 MiB or more comes from a small
// pool of blocks that earlier buffers gave back. A block is lent to exactly one
// ArrayBuffer (an external buffer whose free function returns it to the pool,
// from whatever thread finalizes the buffer) and is only lent again after
// that buffer has been finalized, so no two buffers ever share bytes.
//
// The collector does not count external memory by itself. Each lent block is
// counted on a small keeper object (JS::AddAssociatedMemory) that a weak map
// holds for exactly as long as the buffer lives; the keeper's finalizer takes
// the count off in the same collection that frees the buffer, so the
// collector's view of the heap is the same as for a buffer with memory of its
// own. Idle blocks are bounded in bytes (what does not fit is freed) and are
// freed when the runtime ends.
#include <js/ArrayBuffer.h>
#include <js/Class.h>
#include <js/GlobalObject.h>
#include <js/MemoryFunctions.h>
#include <js/RootingAPI.h>
#include <js/WeakMap.h>
#include <jsapi.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "js_manual_conversions.h"

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMaxIdleBytes = size_t(64) << 20;
constexpr JS::MemoryUse kUse = JS::MemoryUse::Embedding1;

struct Block {
  void* memory = nullptr;
  size_t capacity = 0;  // whole 2 MiB units
  std::atomic<bool> lent{false};
};

Block* newBlock(size_t length) {
  size_t capacity = (length + kHugePage - 1) & ~(kHugePage - 1);
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePage, capacity) != 0) return nullptr;
  madvise(memory, capacity, MADV_HUGEPAGE);  // a hint; refused is fine
  auto* block = new (std::nothrow) Block;
  if (!block) {
    free(memory);
    return nullptr;
  }
  block->memory = memory;
  block->capacity = capacity;
  return block;
}

void deleteBlock(Block* block) {
  free(block->memory);
  delete block;
}

// Shared with the free function (any thread).
struct Pool {
  std::mutex mutex;
  std::vector<Block*> idle;
  size_t idleBytes = 0;
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: a buffer may be finalized at exit
  return *p;
}

std::atomic<size_t> g_counted{0};

// Keeps `block` for a later copy if the idle bytes allow, else frees it.
void keepIdle(Block* block) {
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.idleBytes + block->capacity <= kMaxIdleBytes) {
      p.idle.push_back(block);
      p.idleBytes += block->capacity;
      return;
    }
  }
  deleteBlock(block);
}

void giveBack(void* /*contents*/, void* userData) {
  auto* block = static_cast<Block*>(userData);
  if (block->lent.exchange(false)) keepIdle(block);
}

// The smallest idle block that holds `length` without wasting more than half
// of it; else a new one.
Block* takeBlock(size_t length) {
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    auto best = p.idle.end();
    for (auto it = p.idle.begin(); it != p.idle.end(); ++it) {
      size_t c = (*it)->capacity;
      if (c >= length && c - length <= length / 2 && (best == p.idle.end() || c < (*best)->capacity)) best = it;
    }
    if (best != p.idle.end()) {
      Block* block = *best;
      p.idle.erase(best);
      p.idleBytes -= block->capacity;
      return block;
    }
  }
  return newBlock(length);
}

// A keeper carries the count of one lent block (slot 0: its bytes, once
// counted) and lives as long as the buffer does.
void finalizeKeeper(JS::GCContext*, JSObject* keeper) {
  JS::Value counted = JS::GetReservedSlot(keeper, 0);
  if (!counted.isNumber()) return;
  auto bytes = static_cast<size_t>(counted.toNumber());
  JS::RemoveAssociatedMemory(keeper, bytes, kUse);
  g_counted -= bytes;
}

const JSClassOps kKeeperOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, finalizeKeeper, nullptr, nullptr, nullptr};
const JSClass kKeeperClass = {"ArrayBufferMemory", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                              &kKeeperOps};

// Buffer -> keeper, in the realm that uses the pool (the first one that
// made a large copy; others get buffers with memory of their own).
JS::PersistentRootedObject* g_keepers = nullptr;

// A buffer over a pooled block. Null without an exception when the pool
// does not serve this realm or has no memory; null with one when the engine
// failed.
JSObject* pooledCopy(JSContext* cx, const void* data, size_t length, bool* failed) {
  JSObject* global = JS::CurrentGlobalOrNull(cx);
  if (!global) return nullptr;
  if (!g_keepers) {
    JSObject* map = JS::NewWeakMapObject(cx);
    if (!map) return nullptr;
    g_keepers = new JS::PersistentRootedObject(cx, map);
  }
  if (JS::GetNonCCWObjectGlobal(g_keepers->get()) != global) return nullptr;
  Block* block = takeBlock(length);
  if (!block) return nullptr;
  memcpy(block->memory, data, length);
  *failed = true;
  block->lent.store(true);
  JS::RootedObject buffer(cx, JS::NewExternalArrayBuffer(cx, length, block->memory, giveBack, block));
  if (!buffer) {
    if (block->lent.exchange(false)) keepIdle(block);  // not taken: still ours
    return nullptr;
  }
  // From here the block returns when the buffer is finalized.
  JS::RootedObject keeper(cx, JS_NewObject(cx, &kKeeperClass));
  if (!keeper) return nullptr;
  JS::RootedValue value(cx, JS::ObjectValue(*keeper));
  JS::RootedObject map(cx, *g_keepers);
  if (!JS::SetWeakMapEntry(cx, map, buffer, value)) return nullptr;
  JS::AddAssociatedMemory(keeper, block->capacity, kUse);
  JS::SetReservedSlot(keeper, 0, JS::NumberValue(static_cast<double>(block->capacity)));
  g_counted += block->capacity;
  *failed = false;
  return buffer;
}

}  // namespace

JSObject* jsb_new_array_buffer_copy(JSContext* cx, const void* data, size_t length) {
  if (length < kHugePage) {
    JSObject* buffer = JS::NewArrayBuffer(cx, length);
    if (buffer && length) {
      JS::AutoCheckCannotGC nogc;
      bool shared = false;
      memcpy(JS::GetArrayBufferData(buffer, &shared, nogc), data, length);
    }
    return buffer;
  }
  bool failed = false;
  if (JSObject* buffer = pooledCopy(cx, data, length, &failed)) return buffer;
  if (failed || JS_IsExceptionPending(cx)) return nullptr;
  // Outside the pool: memory of the buffer's own, which the engine frees
  // with free() and counts as the buffer's.
  void* contents = nullptr;
  if (posix_memalign(&contents, kHugePage, length) != 0) {
    JS_ReportOutOfMemory(cx);
    return nullptr;
  }
  madvise(contents, length & ~(kHugePage - 1), MADV_HUGEPAGE);
  memcpy(contents, data, length);
  JSObject* buffer = JS::NewArrayBufferWithContents(cx, length, contents);
  if (!buffer) free(contents);  // ownership passes only on success
  return buffer;
}

void jsb_array_buffer_pool_tear_down(JSContext* /*cx*/) {
  // The keepers go with the runtime's last collection, which also gives
  // back the blocks of the buffers still alive.
  delete g_keepers;
  g_keepers = nullptr;
}

void jsb_array_buffer_pool_release() {
  std::vector<Block*> idle;
  {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    idle.swap(p.idle);
    p.idleBytes = 0;
  }
  for (Block* block : idle) deleteBlock(block);
}

size_t jsb_array_buffer_pool_idle_bytes() {
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.mutex);
  return p.idleBytes;
}

size_t jsb_array_buffer_pool_counted_bytes() { return g_counted; }
