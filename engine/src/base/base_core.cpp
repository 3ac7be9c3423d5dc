// Reference counting, the autorelease pool and the engine's log.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/CCAutoreleasePool.h"
#include "base/CCRef.h"
#include "base/CCRefHolder.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

namespace {
std::atomic<int64_t> g_liveRefs{0};
}

Ref::Ref() : _referenceCount(1) { ++g_liveRefs; }

Ref::~Ref() {
  --g_liveRefs;
  // A holder that still declares references to an object being destroyed
  // over-released it; its records go with the object.
  delete _moreHolders;
  if (_destroying && _referenceCount != 0)
    log("Ref: %u reference(s) taken while the object was destroyed outlive it (%p)", _referenceCount,
        static_cast<void*>(this));
}

unsigned Ref::referencesFrom(const Ref* holder) const {
  if (!holder || !_firstHolder.holder) return 0;
  if (_firstHolder.holder == holder) return _firstHolder.count;
  if (_moreHolders)
    for (const HolderEntry& e : *_moreHolders)
      if (e.holder == holder) return e.count;
  return 0;
}

bool Ref::declareHolder(Ref* holder) {
  if (!_firstHolder.holder) {
    _firstHolder = {holder, 1};
    return true;
  }
  if (_firstHolder.holder == holder) {
    ++_firstHolder.count;
    return false;
  }
  if (!_moreHolders) _moreHolders = new std::vector<HolderEntry>();
  for (HolderEntry& e : *_moreHolders) {
    if (e.holder == holder) {
      ++e.count;
      return false;
    }
  }
  _moreHolders->push_back({holder, 1});
  return true;
}

bool Ref::withdrawHolder(const Ref* holder) {
  if (!holder || !_firstHolder.holder) return false;
  if (_firstHolder.holder == holder) {
    if (--_firstHolder.count) return false;
    // The next holder, in the order they came, moves up.
    if (_moreHolders && !_moreHolders->empty()) {
      _firstHolder = _moreHolders->front();
      _moreHolders->erase(_moreHolders->begin());
    } else {
      _firstHolder = {nullptr, 0};
    }
    return true;
  }
  if (!_moreHolders) return false;
  for (auto it = _moreHolders->begin(); it != _moreHolders->end(); ++it) {
    if (it->holder != holder) continue;
    if (--it->count) return false;
    _moreHolders->erase(it);
    return true;
  }
  return false;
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
  delete this;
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
LogSink g_logSink;
bool g_logEcho = true;
}  // namespace

void log(const char* format, ...) {
  char stackBuffer[1024];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
  va_end(args);
  std::string line;
  if (length < 0) {
    line = format;
  } else if (static_cast<size_t>(length) < sizeof stackBuffer) {
    line.assign(stackBuffer, length);
  } else {
    line.resize(length);
    vsnprintf(line.data(), length + 1, format, copy);
  }
  va_end(copy);

  LogSink sink;
  bool echo;
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    sink = g_logSink;
    echo = g_logEcho;
  }
  if (echo) {
    fwrite(line.data(), 1, line.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  if (sink) sink(line);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  LogSink previous = std::move(g_logSink);
  g_logSink = std::move(sink);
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
