/*
 * Maps keys, usually resolved file paths, to shared textures, and loads images either at once or
 * through a worker thread. An asynchronous request is queued by the main thread, read and decoded
 * by the worker, then made into a texture and delivered by a scheduled callback on the main
 * thread, in order of request. _mutex guards the queue and the results stored in its requests;
 * _textures has no lock and must stay on the main thread. The cache owns one reference for each
 * entry. waitForQuit ends the worker, and a later addImageAsync starts a new one.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/CCDirector.h"
#include "base/ccRefHold.h"
#include "base/CCEngineRoots.h"
#include "base/CCExceptionText.h"
#include "base/CCScheduler.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {
const char* const kAsyncKey = "TextureCache::addImageAsyncCallBack";
// Why an asynchronous load gave nothing, when the loading thread was ended first.
const char* const kStopped = "its loading was stopped (waitForQuit)";
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  // Pending loads end with the cache: their callbacks go uncalled.
  stopAsyncDelivery();
  // The worker must be joined before the requests are deleted, since it reads a request's path
  // without holding the lock.
  waitForQuit();
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (AsyncRequest* request : _requests) {
      CC_SAFE_RELEASE(request->image);
      if (request->cached) rootRelease(EngineRoot::kCaches, request->cached);
      delete request;
    }
    _requests.clear();
  }
  for (auto& entry : _textures) rootRelease(EngineRoot::kCaches, entry.second);
}

std::string TextureCache::fullPathFor(const std::string& path) const {
  return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path) {
  std::string fullPath = fullPathFor(path);
  if (fullPath.empty()) {
    log("TextureCache: %s is not found", logName(path).c_str());
    return nullptr;
  }
  auto it = _textures.find(fullPath);
  // The pointer returned is the cache's own, without an extra reference: a caller that needs it
  // after removal from the cache must retain it.
  if (it != _textures.end()) return it->second;
  Image* image = new Image();
  Texture2D* texture = nullptr;
  if (image->initWithImageFile(fullPath)) {
    std::string refusal;
    texture = cacheTextureOf(image, fullPath, &refusal);
    if (!texture) log("TextureCache: cannot load %s: %s", logName(fullPath).c_str(), refusal.c_str());
  } else if (image->getLimitExceeded().empty()) {
    // The image's own line said why; a limit that refused it said so too.
    log("TextureCache: cannot load %s", logName(fullPath).c_str());
  }
  image->release();
  return texture;
}

// Makes a texture and stores it under fullPath, its first reference becoming the cache's. An entry
// already there would be overwritten without a release, so callers look the path up first.
// Failure, exceptions included, gives null with the reason in refusal.
Texture2D* TextureCache::cacheTextureOf(Image* image, const std::string& fullPath, std::string* refusal) {
  Texture2D* texture = nullptr;
  try {
    texture = new Texture2D();
    if (texture->initWithImage(image)) {
      texture->setPath(fullPath);
      _textures[fullPath] = texture;  // the cache's reference
      return texture;
    }
    *refusal = "its " + std::to_string(image->getWidth()) + " x " + std::to_string(image->getHeight()) +
               " texture cannot be made";
  } catch (...) {
    // Out of memory for the texture's copy of the pixels, as a rule.
    std::string what = currentExceptionText();
    *refusal = "its " + std::to_string(image->getWidth()) + " x " + std::to_string(image->getHeight()) +
               " texture cannot be made: " + what;
  }
  // Still null when the allocation or the constructor threw.
  if (texture) texture->release();
  return nullptr;
}

// The key is used as given, without resolving it as a path. If it is already taken, the existing
// texture is returned and the image is ignored.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
  if (!image) return nullptr;
  auto it = _textures.find(key);
  if (it != _textures.end()) return it->second;
  auto* texture = new Texture2D();
  if (!texture->initWithImage(image)) {
    texture->release();
    return nullptr;
  }
  if (texture->getPath().empty()) texture->setPath(key);
  _textures[key] = texture;
  return texture;
}

void TextureCache::startWorker() {
  // A running worker is joinable, so there is at most one. After waitForQuit has joined it, both
  // flags must be cleared before the new thread starts, or it would leave at once.
  if (_worker.joinable()) return;
  _quit = false;
  _stopDecoding = false;
  _worker = std::thread(&TextureCache::workerLoop, this);
}

// Runs on the worker and gives back an image whose reference the caller must release, or null with
// the reason in refusal. overLimit is set only when one of the image's own limits refused it.
Image* TextureCache::decodeFile(const std::string& fullPath, std::string* refusal, bool* overLimit,
                               const std::atomic<bool>* stop) {
  Image* image = nullptr;
  try {
    std::vector<unsigned char> bytes;
    if (FILE* file = fopen(fullPath.c_str(), "rb")) {
      // Closes the file even when growing `bytes` throws. A file that could not be opened leaves
      // `bytes` empty and is reported below together with empty ones.
      std::unique_ptr<FILE, int (*)(FILE*)> closing(file, &fclose);
      unsigned char buffer[65536];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (bytes.empty()) {
      *refusal = "it cannot be read, or is empty";
      return nullptr;
    }
    image = new Image();
    image->setStopFlag(stop);
    const bool decoded = image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
    // Cleared so that the image, which outlives this call, keeps no pointer to the cache's flag.
    image->setStopFlag(nullptr);
    if (decoded) return image;
    *overLimit = !image->getLimitExceeded().empty();
    if (*overLimit)
      *refusal = image->getLimitExceeded();
    else if (stop && stop->load())
      *refusal = kStopped;
    else
      *refusal = "it is not a readable PNG or JPEG image: " + image->getRefusal();
  } catch (...) {
    // This thread has no log: the reason goes to the main thread's line.
    try {
      *refusal = currentExceptionText() + " reading it";
    } catch (...) {
      // Building the message can itself run out of memory. An exception leaving the thread's
      // function would end the program, so the reason is given up instead.
      refusal->clear();
    }
  }
  if (image) image->release();
  return nullptr;
}

void TextureCache::workerLoop() {
  for (;;) {
    AsyncRequest* request = nullptr;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      // The condition is tested before sleeping and after every wake-up, so a request queued
      // before the wait began is found and a spurious wake-up does no harm. The first request not
      // yet done is taken, which keeps decoding in queue order.
      _wake.wait(lock, [this, &request] {
        if (_quit) return true;
        for (AsyncRequest* r : _requests) {
          if (!r->done) {
            request = r;
            return true;
          }
        }
        return false;
      });
      // Leaves even with requests waiting; waitForQuit marks those as stopped.
      if (_quit) return;
    }
    // Reading and decoding happen outside the lock; the request stays in
    // the queue (only this thread and the main thread under the lock touch
    // it). The path was resolved on the main thread: this thread uses
    // neither FileUtils nor the log, which belong to the main thread.
    std::string refusal;
    bool overLimit = false;
    Image* image = decodeFile(request->fullPath, &refusal, &overLimit, &_stopDecoding);
    // The results and `done` are stored under one lock, so a main thread that sees `done` also
    // sees the image and the reason. Until then the request cannot leave the queue, which keeps
    // the pointer valid during decoding.
    std::lock_guard<std::mutex> lock(_mutex);
    request->image = image;
    request->refusal = std::move(refusal);
    request->overLimit = overLimit;
    request->done = true;
  }
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
  std::string fullPath = fullPathFor(path);
  auto* request = new AsyncRequest();
  // An unresolved path is kept as given, so that the log can name it and unbindImageAsync can
  // match it.
  request->fullPath = fullPath.empty() ? path : fullPath;
  if (callback) request->callbacks.push_back(callback);
  if (!fullPath.empty()) {
    // A cached file is delivered like a loaded one, during a later frame.
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) {
      request->cached = it->second;
      // The request holds its own reference, as the texture may be removed from the cache before
      // it is delivered.
      rootRetain(EngineRoot::kCaches, request->cached);
    }
  }
  if (fullPath.empty()) request->refusal = "not found";
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Nothing to decode (a missing file, a cached one): ready to deliver.
    if (fullPath.empty() || request->cached) request->done = true;
    _requests.push_back(request);
    // Counts requests not yet fully delivered. They leave _requests before their callbacks run, so
    // the queue's size could not tell this.
    ++_asyncRefs;
  }
  startWorker();
  _wake.notify_one();
  scheduleAsyncDelivery();
}

// Pending loads do not keep the cache: whoever keeps it keeps them, and a
// cache let go of (by script, by the director) takes its loads with it. The
// scheduler that delivers them is kept until they are delivered or the
// cache goes, so that the delivery is unscheduled where it was scheduled.
void TextureCache::scheduleAsyncDelivery() {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  if (_asyncRefs == 0 || !scheduler || scheduler->isScheduled(kAsyncKey, this)) return;
  // If the director has changed its scheduler, the delivery is removed from the old one before
  // moving. With the same scheduler the reference already held is enough.
  if (scheduler != _deliveryScheduler) {
    stopAsyncDelivery();
    rootRetain(EngineRoot::kScheduler, scheduler);
    _deliveryScheduler = scheduler;
  }
  // An interval of 0 runs it every frame until it is unscheduled.
  scheduler->schedule([this](float dt) { addImageAsyncCallBack(dt); }, this, 0.0f, false, kAsyncKey);
}

void TextureCache::stopAsyncDelivery() {
  Scheduler* scheduler = _deliveryScheduler;
  if (!scheduler) return;
  // Cleared before the calls below, so that a nested call finds nothing left to undo.
  _deliveryScheduler = nullptr;
  scheduler->unschedule(kAsyncKey, this);
  rootRelease(EngineRoot::kScheduler, scheduler);
}

Texture2D* TextureCache::finishAsync(AsyncRequest* request) {
  if (request->cached) return request->cached;
  Texture2D* texture = nullptr;
  std::string refusal = request->refusal;
  if (request->image) {
    auto it = _textures.find(request->fullPath);
    // Two requests for one file are both decoded. The first delivered makes the texture; the
    // second finds it here and only drops its image, as does a request overtaken by a direct
    // addImage.
    texture = it != _textures.end() ? it->second : cacheTextureOf(request->image, request->fullPath, &refusal);
    request->image->release();
    // Cleared so that addImageAsyncCallBack does not release it again. If making the texture
    // throws, the pointer is still set and is released there.
    request->image = nullptr;
  }
  if (texture) return texture;
  if (request->overLimit)
    log("Image: \"%s\" %s; refused", logName(request->fullPath).c_str(), refusal.c_str());
  else
    log("TextureCache: cannot load %s: %s", logName(request->fullPath).c_str(), refusal.c_str());
  return nullptr;
}

void TextureCache::addImageAsyncCallBack(float) {
  // Finished requests at the front of the queue, in order of request. Room
  // is made first: once taken from the queue, each is called back.
  std::vector<AsyncRequest*> finished;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Counting stops at the first unfinished request: with A done, B decoding and C done, only A
    // is delivered now and C waits for B.
    size_t count = 0;
    while (count < _requests.size() && _requests[count]->done) ++count;
    finished.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      finished.push_back(_requests.front());
      _requests.pop_front();
    }
  }
  RefHold self(this);  // a callback may drop the last other reference
  for (AsyncRequest* request : finished) {
    // One load that fails, or one callback that throws, leaves the others
    // whole: each callback is called, with null for a load that failed.
    Texture2D* texture = nullptr;
    try {
      texture = finishAsync(request);
    } catch (...) {
      logCaughtException("TextureCache: a loaded image cannot be delivered");
    }
    RefHold heldTexture(texture);  // alive through the callbacks
    for (auto& callback : request->callbacks) {
      if (!callback) continue;
      try {
        // Called with _mutex free, so a callback may start or unbind loads, which lock it.
        // Unbinding no longer reaches the requests of this batch, as they have left the queue.
        callback(texture);
      } catch (...) {
        logCaughtException("TextureCache: a callback of a loaded image failed");
      }
    }
    CC_SAFE_RELEASE(request->image);
    if (request->cached) rootRelease(EngineRoot::kCaches, request->cached);
    delete request;
    --_asyncRefs;
  }
  // A callback that queued another load has raised the count again, and the delivery then stays
  // scheduled.
  if (_asyncRefs == 0 && !finished.empty()) stopAsyncDelivery();
}

// Already false while the last batch's callbacks run, because its requests were taken from the
// queue first.
bool TextureCache::hasPendingAsync() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return !_requests.empty();
}

// Only the callbacks are dropped: the file is still decoded and its texture still enters the
// cache.
void TextureCache::unbindImageAsync(const std::string& filename) {
  std::string fullPath = fullPathFor(filename);
  if (fullPath.empty()) fullPath = filename;
  std::lock_guard<std::mutex> lock(_mutex);
  for (AsyncRequest* request : _requests) {
    if (request->fullPath == fullPath) request->callbacks.clear();
  }
}

void TextureCache::unbindAllImageAsync() {
  std::lock_guard<std::mutex> lock(_mutex);
  for (AsyncRequest* request : _requests) request->callbacks.clear();
}

void TextureCache::waitForQuit() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep.
    _quit = true;
  }
  _stopDecoding = true;
  _wake.notify_all();
  // The lock must not be held here: the worker needs it to store its last result before it can
  // leave.
  if (_worker.joinable()) _worker.join();
  // Requests still waiting give null when the frame delivers them.
  std::lock_guard<std::mutex> lock(_mutex);
  for (AsyncRequest* request : _requests) {
    // A request that was finished in time keeps its result and is delivered normally.
    if (request->done) continue;
    request->refusal = kStopped;
    request->done = true;
  }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  // The key is tried as given first, which finds textures added under a free name, and only then
  // as a path to resolve.
  auto it = _textures.find(key);
  if (it == _textures.end()) {
    std::string fullPath = fullPathFor(key);
    if (!fullPath.empty()) it = _textures.find(fullPath);
  }
  return it == _textures.end() ? nullptr : it->second;
}

bool TextureCache::reloadTexture(const std::string& fileName) {
  std::string fullPath = fullPathFor(fileName);
  if (fullPath.empty()) return false;
  auto it = _textures.find(fullPath);
  if (it == _textures.end()) return addImage(fullPath) != nullptr;
  Image* image = new Image();
  // The existing texture object is filled anew, so everyone holding it gets the new picture. If
  // the file cannot be decoded, the old contents stay.
  bool ok = image->initWithImageFile(fullPath) && it->second->initWithImage(image);
  image->release();
  if (ok) it->second->setPath(fullPath);
  return ok;
}

// Gives up the cache's references only. A texture held elsewhere lives on, but a later addImage of
// its file makes a second one.
void TextureCache::removeAllTextures() {
  for (auto& entry : _textures) rootRelease(EngineRoot::kCaches, entry.second);
  _textures.clear();
}

void TextureCache::removeUnusedTextures() {
  for (auto it = _textures.begin(); it != _textures.end();) {
    // A count of 1 is the cache's own reference. A texture waiting in an asynchronous request has
    // one more and so is kept.
    if (it->second->getReferenceCount() == 1) {
      rootRelease(EngineRoot::kCaches, it->second);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return;
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second == texture) {
      rootRelease(EngineRoot::kCaches, it->second);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = _textures.find(key);
  if (it == _textures.end()) {
    std::string fullPath = fullPathFor(key);
    if (!fullPath.empty()) it = _textures.find(fullPath);
  }
  if (it == _textures.end()) return;
  rootRelease(EngineRoot::kCaches, it->second);
  _textures.erase(it);
}

// Besides moving the entry to a new key, this reloads the texture from the file dstName resolves
// to. The entry moves only after both the decoding and the texture's init succeed.
void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName) {
  std::string key = srcName;
  auto it = _textures.find(key);
  if (it == _textures.end()) {
    key = fullPathFor(srcName);
    it = _textures.find(key);
  }
  if (it == _textures.end()) return;
  std::string dstPath = fullPathFor(dstName);
  Image* image = new Image();
  if (!dstPath.empty() && image->initWithImageFile(dstPath)) {
    Texture2D* texture = it->second;
    if (texture->initWithImage(image)) {
      texture->setPath(dstPath);
      // The cache's reference passes to the new key without a retain or release. Erasing first
      // matters when both names resolve to the same key: the search below would otherwise find
      // this texture and release it.
      _textures.erase(it);
      auto old = _textures.find(dstPath);
      // Another texture cached under the new path loses the cache's reference before its entry is
      // overwritten.
      if (old != _textures.end()) rootRelease(EngineRoot::kCaches, old->second);
      _textures[dstPath] = texture;
    }
  }
  image->release();
}

// Searches every entry by pointer and returns its key, which is a file path only if the texture
// was stored under one.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
  for (const auto& entry : _textures) {
    if (entry.second == texture) return entry.first;
  }
  return "";
}

std::string TextureCache::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
  return buffer;
}

std::string TextureCache::getCachedTextureInfo() const {
  std::string info;
  unsigned long totalBytes = 0;
  std::vector<std::pair<std::string, Texture2D*>> sorted(_textures.begin(), _textures.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  char line[1024];
  for (const auto& [key, texture] : sorted) {
    // Counts the base level at the format's nominal size, without mipmaps: 1024 x 512 at 32 bits
    // is 2097152 bytes, shown as 2048 KB.
    unsigned long bytes = static_cast<unsigned long>(texture->getPixelsWide()) * texture->getPixelsHigh() *
                          texture->getBitsPerPixelForFormat() / 8;
    totalBytes += bytes;
    snprintf(line, sizeof(line), "\"%s\" rc=%u id=%u %d x %d @ %u bpp => %lu KB\n", key.c_str(),
             texture->getReferenceCount(), texture->getName(), texture->getPixelsWide(), texture->getPixelsHigh(),
             texture->getBitsPerPixelForFormat(), bytes / 1024);
    info += line;
  }
  snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %d textures, for %lu KB (%.2f MB)\n",
           static_cast<int>(_textures.size()), totalBytes / 1024, totalBytes / (1024.0 * 1024.0));
  info += line;
  return info;
}

NS_CC_END
