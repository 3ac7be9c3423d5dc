/*
 * Brings a storage folder up to date with a remote manifest. A check fetches the version file,
 * then the manifest unless the version already settles it. An update compares md5s with the local
 * manifest, fetches the assets that differ and writes the new manifest last. Download callbacks
 * are routed by task identifier to the step that asked, and _state decides which calls and late
 * results are accepted. Results go out as events under one shared name, which listeners filter by
 * the manager's serial. Listeners run inside send and may call back in, so state and counters are
 * set before sending.
 */
#include "extensions/assets-manager/AssetsManagerEx.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ArchiveUnpacker.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/ccJson.h"
#include "network/CCDownloader.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN
namespace extension {

namespace {

// Starts at 1 because serial 0 marks a listener that has no manager.
unsigned long s_nextSerial = 1;

// Gives lowercase hex, which is why parseJson lowercases the md5 it reads. An empty text means the
// digest failed, and it can't equal a declared md5, so onUnitData then reports a mismatch.
std::string md5Hex(const unsigned char* data, size_t length) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr)) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: a byte 0xa7 gives 'a' (10) and then '7'.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads the whole file into memory. A file that can't be opened gives "", so callers compare just
// against an md5 that isn't empty, as startUpdate does.
std::string fileMd5(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return md5Hex(bytes.data(), bytes.size());
}

// `object` must be a JSON object, so callers check IsObject first. A missing member and one that
// isn't text both give "". The length is passed along so that a NUL inside the text is kept, and
// isSafeAssetPath can then refuse it.
std::string stringMember(const cocos2d::json::Value& object, const char* name) {
  auto it = object.FindMember(name);
  return it != object.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                          : std::string();
}

// Keeps the manager alive while it calls out (a listener may drop the last
// reference to it).
class SelfHold {
 public:
  explicit SelfHold(Ref* ref) : _ref(ref) { _ref->retain(); }
  ~SelfHold() { _ref->release(); }

 private:
  Ref* _ref;
};

}  // namespace

// --- manifests --------------------------------------------------------------

bool Manifest::parseFile(const std::string& fullPath, std::string* why) {
  // An empty path, as from a manifest name that wasn't found, skips the read and ends in the same
  // refusal as an empty file.
  std::string text = fullPath.empty() ? std::string() : FileUtils::getInstance()->getStringFromFile(fullPath);
  if (text.empty()) {
    if (why) *why = "is missing or empty";
    return false;
  }
  return parseJson(text, false, why);
}

bool Manifest::parseJson(const std::string& text, bool versionOnly, std::string* why) {
  // The reason goes to the caller when it passed `why`, and to the log otherwise, so a refusal is
  // reported once.
  auto refuse = [why](const std::string& reason) {
    if (why)
      *why = reason;
    else
      log("Manifest: %s", reason.c_str());
    return false;
  };
  cocos2d::json::Document doc;
  std::string reason;
  if (!json::parse(doc, text, &reason)) return refuse(reason);
  if (!doc.IsObject()) return refuse("the top level is not an object");
  // The version is the one required member, since both checks decide by it. The URLs may be absent
  // and are then empty, which startCheck uses to skip the version file.
  auto version = doc.FindMember("version");
  if (version == doc.MemberEnd() || !version->value.IsString()) return refuse("it has no \"version\" text");
  _version = stringMember(doc, "version");
  _packageUrl = stringMember(doc, "packageUrl");
  _remoteManifestUrl = stringMember(doc, "remoteManifestUrl");
  _remoteVersionUrl = stringMember(doc, "remoteVersionUrl");
  _versionLoaded = true;
  // A version file ends here: its assets aren't read and _loaded isn't set, so it can't stand in
  // for a full manifest.
  if (versionOnly) return true;

  _searchPaths.clear();
  auto paths = doc.FindMember("searchPaths");
  if (paths != doc.MemberEnd() && paths->value.IsArray()) {
    for (const auto& p : paths->value.GetArray())
      if (p.IsString()) _searchPaths.emplace_back(p.GetString(), p.GetStringLength());
  }
  _assets.clear();
  auto assets = doc.FindMember("assets");
  if (assets != doc.MemberEnd()) {
    if (!assets->value.IsObject()) return refuse("its \"assets\" is not an object");
    for (const auto& entry : assets->value.GetObject()) {
      if (!entry.value.IsObject()) return refuse("an asset of its \"assets\" is not an object");
      Asset asset;
      asset.path.assign(entry.name.GetString(), entry.name.GetStringLength());
      asset.md5 = lower(stringMember(entry.value, "md5"));
      auto size = entry.value.FindMember("size");
      // A size that is missing, negative or not a number leaves the field at its default.
      if (size != entry.value.MemberEnd() && size->value.IsNumber() && size->value.GetDouble() >= 0)
        asset.size = static_cast<long>(std::min(size->value.GetDouble(), 1e15));
      auto compressed = entry.value.FindMember("compressed");
      asset.compressed = compressed != entry.value.MemberEnd() && compressed->value.IsBool() && compressed->value.GetBool();
      // Keyed by path, so when the JSON repeats a path the later entry replaces the earlier one.
      _assets[asset.path] = asset;
    }
  }
  // The text is kept as received because batchEnded writes it to the storage. Both fields are set
  // last, after the asset checks have passed.
  _text = text;
  _loaded = true;
  return true;
}

// Compares part by part as numbers, not as text: "1.10" against "1.9" finds 1 = 1, then 10 > 9,
// and gives 1. A text that has run out gives 0 for its remaining parts, so "1" equals "1.0".
int Manifest::compareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    auto number = [](const std::string& s, size_t& at) {
      unsigned long long n = 0;
      while (at < s.size() && s[at] != '.') {
        // Characters other than digits are skipped, so "2b" reads as 2. Digits past the bound are
        // skipped too, which keeps n from overflowing.
        if (std::isdigit(static_cast<unsigned char>(s[at])) && n < 1000000000000ULL) n = n * 10 + (s[at] - '0');
        ++at;
      }
      if (at < s.size()) ++at;  // the dot
      return n;
    };
    unsigned long long x = number(a, i), y = number(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// --- events and listeners ---------------------------------------------------

const std::string EventAssetsManagerEx::EVENT_NAME = "__cc_assets_manager_event";

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, float percentByFile, const std::string& assetId,
                                           const std::string& message, int curleCode, int curlmCode)
    : EventCustom(eventName),
      _code(code),
      _manager(manager),
      _message(message),
      _assetId(assetId),
      _curleCode(curleCode),
      _curlmCode(curlmCode),
      _percent(percent),
      _percentByFile(percentByFile) {}

// The listener is autoreleased, so a caller that wants to keep it has to retain it or hand it to
// something that does.
EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(AssetsManagerEx* manager, const Callback& callback) {
  auto* listener = new (std::nothrow) EventListenerAssetsManagerEx();
  if (!listener) return nullptr;
  listener->init(manager, callback);
  listener->autorelease();
  return listener;
}

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* manager, const Callback& callback) {
  // The base class's callback reads these members on each event, so calling init again changes the
  // manager and the callback without registering anew.
  _manager = manager;
  _managerSerial = manager ? manager->serial() : 0;
  _onAssetsManagerExEvent = callback;
  if (_onCustomEvent) return true;  // set up before (this may run inside it)
  // Only the manager's own events reach the callback (the serial, not the
  // address, names it: a later manager may reuse a freed one's address).
  return EventListenerCustom::init(EventAssetsManagerEx::EVENT_NAME, [this](EventCustom* event) {
    auto* own = dynamic_cast<EventAssetsManagerEx*>(event);
    if (!own || !_onAssetsManagerExEvent || _managerSerial == 0) return;
    AssetsManagerEx* from = own->getAssetsManagerEx();
    if (!from || from->serial() != _managerSerial) return;
    Callback callback = _onAssetsManagerExEvent;  // the call may re-init this listener
    callback(own);
  });
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone() {
  auto* listener = new (std::nothrow) EventListenerAssetsManagerEx();
  if (!listener) return nullptr;
  listener->init(nullptr, _onAssetsManagerExEvent);  // the manager may be gone: its serial is copied
  // Has to follow init, which has just set these two fields to null and 0.
  listener->_manager = _manager;
  listener->_managerSerial = _managerSerial;
  listener->autorelease();
  return listener;
}

// --- the manager --------------------------------------------------------------

const std::string AssetsManagerEx::MANIFEST_FILENAME = "project.manifest";

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath) {
  auto* manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath);
  if (manager) manager->autorelease();
  return manager;
}

// The storage path is made absolute and ends with "/", since later code appends file names to it
// directly: "update" becomes the writable path plus "update/". This comes before
// loadLocalManifest, which looks for the cached manifest there.
AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath)
    : _serial(s_nextSerial++) {
  FileUtils* files = FileUtils::getInstance();
  _storagePath = storagePath;
  if (_storagePath.empty() || !files->isAbsolutePath(_storagePath)) _storagePath = files->getWritablePath() + _storagePath;
  if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
  loadLocalManifest(manifestUrl);
}

AssetsManagerEx::~AssetsManagerEx() {
  // Goes first because its callbacks hold a plain pointer to this manager and use the manifests.
  _downloader.reset();  // cancels: no callback, nothing written
  _localManifest.reset();
  _remoteManifest.reset();
}

// The value is read when startCheck makes the downloader, so it has to be set before the first
// check to count.
void AssetsManagerEx::setMaxConcurrentTask(int count) { _maxConcurrent = std::max(1, count); }

// Picks between the manifest shipped with the app and the one an earlier update left in the
// storage. The cached one wins if it is strictly newer or the only one; at equal versions the
// bundled one is used, and the search paths stay as they are.
void AssetsManagerEx::loadLocalManifest(const std::string& manifestUrl) {
  FileUtils* files = FileUtils::getInstance();
  auto* bundled = new Manifest();
  std::string why;
  bool haveBundled = bundled->parseFile(files->fullPathForFilename(manifestUrl), &why);
  auto* cached = new Manifest();
  std::string cachedPath = _storagePath + MANIFEST_FILENAME;
  bool haveCached = files->isFileExist(cachedPath) && cached->parseFile(cachedPath);
  // A reason such as "is missing or empty" already completes the sentence after the name; others,
  // such as "the top level is not an object", get a lead-in.
  if (!haveBundled && !haveCached)
    log("AssetsManager: no local manifest: \"%s\" %s", logName(manifestUrl).c_str(),
        why.compare(0, 2, "is") == 0 ? why.c_str() : ("is not a manifest: " + why).c_str());
  if (haveCached && (!haveBundled || Manifest::compareVersions(cached->getVersion(), bundled->getVersion()) > 0)) {
    _localManifest = cached;
    useSearchPaths(*cached);
  } else if (haveBundled) {
    _localManifest = bundled;
  }
  // Gives up the references from new. The chosen manifest lives on through _localManifest, so this
  // must come after the assignment.
  bundled->release();
  cached->release();
}

// Accepts relative paths that don't climb: "a/../b" is refused for its ".." segment, while
// "a..b/c" passes because no whole segment is "..". It guards asset paths and manifest search
// paths, and is handed to unpackZipArchive for the entry names.
bool AssetsManagerEx::isSafeAssetPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  if (path.size() > 1 && path[1] == ':') return false;  // a drive letter
  size_t start = 0;
  // The bound includes path.size() so that an empty last segment, as in "a/", is visited too;
  // start then becomes size + 1 and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

void AssetsManagerEx::useSearchPaths(const Manifest& manifest) {
  FileUtils* files = FileUtils::getInstance();
  // The storage path comes first, so an updated file is found ahead of the shipped one with the
  // same name.
  std::vector<std::string> front{_storagePath};
  for (const std::string& p : manifest.getSearchPaths()) {
    if (!isSafeAssetPath(p)) {
      log("AssetsManagerEx: search path '%s' left out (outside the storage path)", logName(p).c_str());
      continue;
    }
    std::string full = _storagePath + p;
    if (full.back() != '/') full += '/';
    front.push_back(full);
  }
  std::vector<std::string> paths = front;
  // Paths already in front are left out of the old list, so applying a manifest again moves them
  // forward without listing them twice.
  for (const std::string& p : files->getSearchPaths())
    if (std::find(front.begin(), front.end(), p) == front.end()) paths.push_back(p);
  files->setSearchPaths(paths);
}

// The percentages are computed here, at the moment of sending, so callers update _state and the
// counters beforehand. Listeners may start another call on the manager, so callers look at _state
// again before they go on.
void AssetsManagerEx::send(EventAssetsManagerEx::EventCode code, const std::string& assetId,
                           const std::string& message, int curleCode) {
  SelfHold self(this);
  auto* event = new EventAssetsManagerEx(EventAssetsManagerEx::EVENT_NAME, this, code, percent(), percentByFile(),
                                         assetId, message, curleCode, 0);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
  event->release();
}

// True while a check or an update is running. NEED_UPDATE and FAIL_TO_UPDATE aren't busy: they
// wait for the caller's next step.
bool AssetsManagerEx::busy() const {
  switch (_state) {
    case State::PREDOWNLOAD_VERSION:
    case State::DOWNLOADING_VERSION:
    case State::VERSION_LOADED:
    case State::PREDOWNLOAD_MANIFEST:
    case State::DOWNLOADING_MANIFEST:
    case State::MANIFEST_LOADED:
    case State::UPDATING:
    case State::UNZIPPING:
      return true;
    default:
      return false;
  }
}

void AssetsManagerEx::checkUpdate() {
  if (busy()) return;
  // A plain check must stop at NEW_VERSION_FOUND, so a wish to update left from before is dropped.
  _updateAfterCheck = false;
  startCheck();
}

void AssetsManagerEx::startCheck() {
  if (!_localManifest || !_localManifest->isLoaded()) {
    _updateAfterCheck = false;
    send(EventAssetsManagerEx::EventCode::ERROR_NO_LOCAL_MANIFEST, "", "no local manifest");
    return;
  }
  if (!_downloader) {
    _downloader = std::make_unique<network::Downloader>(_maxConcurrent);
    // Identifiers starting with "@" name the two manifest fetches, and assets carry "#" before
    // their id, which substr(1) takes off. An asset called "@version" arrives as "#@version" and
    // isn't mistaken for the version file.
    _downloader->onDataTaskSuccess = [this](const network::DownloadTask& task, std::vector<unsigned char>& data) {
      SelfHold self(this);
      if (task.identifier == "@version")
        onVersion(true, &data);
      else if (task.identifier == "@manifest")
        onManifest(true, &data, 0, "");
      else
        onUnitData(task.identifier.substr(1), data);
    };
    _downloader->onTaskError = [this](const network::DownloadTask& task, int, int internal, const std::string& text) {
      SelfHold self(this);
      if (task.identifier == "@version")
        onVersion(false, nullptr);
      else if (task.identifier == "@manifest")
        onManifest(false, nullptr, internal, text);
      else
        onUnitError(task.identifier.substr(1), internal, text);
    };
  }
  if (!_localManifest->getVersionFileUrl().empty())
    fetchVersion();
  else
    fetchManifest();
}

void AssetsManagerEx::fetchVersion() {
  _state = State::DOWNLOADING_VERSION;
  _downloader->createDownloadDataTask(_localManifest->getVersionFileUrl(), "@version");
}

void AssetsManagerEx::onVersion(bool ok, std::vector<unsigned char>* data) {
  Manifest version;
  // `data` is null when the fetch failed, so `ok` has to be tested first.
  if (ok && version.parseJson(std::string(data->begin(), data->end()), true)) {
    _state = State::VERSION_LOADED;
    // An older remote version also counts as up to date: local 1.2.0 against remote 1.1.9 ends
    // here, so files are never downgraded.
    if (Manifest::compareVersions(version.getVersion(), _localManifest->getVersion()) <= 0) {
      _state = State::UP_TO_DATE;
      _updateAfterCheck = false;
      send(EventAssetsManagerEx::EventCode::ALREADY_UP_TO_DATE);
      return;
    }
  }
  // A version file that cannot be had or read: the manifest decides.
  fetchManifest();
}

void AssetsManagerEx::fetchManifest() {
  _state = State::DOWNLOADING_MANIFEST;
  _downloader->createDownloadDataTask(_localManifest->getManifestFileUrl(), "@manifest");
}

void AssetsManagerEx::onManifest(bool ok, std::vector<unsigned char>* data, int curleCode, const std::string& error) {
  if (!ok) {
    _state = State::FAIL_TO_UPDATE;
    _updateAfterCheck = false;
    send(EventAssetsManagerEx::EventCode::ERROR_DOWNLOAD_MANIFEST, "", error, curleCode);
    return;
  }
  auto* remote = new Manifest();
  // No `why` is passed, so parseJson logs the exact reason while the event carries a general
  // message.
  bool parsed = remote->parseJson(std::string(data->begin(), data->end()));
  if (!parsed) {
    remote->release();
    _state = State::FAIL_TO_UPDATE;
    _updateAfterCheck = false;
    send(EventAssetsManagerEx::EventCode::ERROR_PARSE_MANIFEST, "", "the remote manifest is not a manifest");
    return;
  }
  _remoteManifest = remote;
  remote->release();
  _state = State::MANIFEST_LOADED;
  if (Manifest::compareVersions(_remoteManifest->getVersion(), _localManifest->getVersion()) <= 0) {
    _state = State::UP_TO_DATE;
    _updateAfterCheck = false;
    send(EventAssetsManagerEx::EventCode::ALREADY_UP_TO_DATE);
    return;
  }
  _state = State::NEED_UPDATE;
  // Copied and cleared before sending, because a listener may call update() from within
  // NEW_VERSION_FOUND. The state is then no longer NEED_UPDATE, and the update isn't started
  // twice.
  bool thenUpdate = _updateAfterCheck;
  _updateAfterCheck = false;
  send(EventAssetsManagerEx::EventCode::NEW_VERSION_FOUND);
  if (thenUpdate && _state == State::NEED_UPDATE) update();
}

void AssetsManagerEx::update() {
  if (busy()) return;
  if (!_localManifest || !_localManifest->isLoaded()) {
    send(EventAssetsManagerEx::EventCode::ERROR_NO_LOCAL_MANIFEST, "", "no local manifest");
    return;
  }
  if (_state == State::UP_TO_DATE) {
    send(EventAssetsManagerEx::EventCode::ALREADY_UP_TO_DATE);
    return;
  }
  // Without a usable check result, a check runs first and onManifest continues with the update.
  // After a failed update the remote manifest is still held, so the retry goes straight to the
  // comparison.
  if (_state != State::NEED_UPDATE && !(_state == State::FAIL_TO_UPDATE && _remoteManifest)) {
    _updateAfterCheck = true;
    startCheck();
    return;
  }
  // The units whose md5 differs from the local manifest's.
  std::vector<std::string> ids;
  // An asset is picked when it is new or its md5 changed. One that only the local manifest lists
  // isn't looked at, so its file stays in the storage.
  const auto& local = _localManifest->getAssets();
  for (const auto& [id, asset] : _remoteManifest->getAssets()) {
    auto it = local.find(id);
    if (it == local.end() || it->second.md5 != asset.md5) ids.push_back(id);
  }
  startUpdate(ids);
}

void AssetsManagerEx::downloadFailedAssets() {
  if (busy() || _state != State::FAIL_TO_UPDATE || !_remoteManifest || _failed.empty()) return;
  // A copy is needed: startUpdate takes the list by reference and clears _failed before reading
  // it.
  std::vector<std::string> ids = _failed;
  startUpdate(ids);
}

void AssetsManagerEx::startUpdate(const std::vector<std::string>& ids) {
  _state = State::UPDATING;
  _units.clear();
  _failed.clear();
  _endedUnits = 0;
  _bytesTotal = 0;
  _bytesDone = 0;
  const auto& assets = _remoteManifest->getAssets();
  for (const std::string& id : ids) {
    auto it = assets.find(id);
    if (it == assets.end() || _units.count(id)) continue;
    Unit unit;
    unit.id = id;
    unit.asset = it->second;
    _units[id] = unit;
    // A negative size counts as 0 here; unitEnded adds the real size once it is known.
    _bytesTotal += std::max(0L, unit.asset.size);
  }
  // A newer manifest whose assets are all unchanged still has to be saved, so the batch ends at
  // once.
  if (_units.empty()) {
    batchEnded();
    return;
  }
  if (!_downloader) {
    _state = State::NEED_UPDATE;
    _updateAfterCheck = true;
    startCheck();
    return;
  }
  std::string packageUrl = _remoteManifest->getPackageUrl();
  if (!packageUrl.empty() && packageUrl.back() == '/') packageUrl.pop_back();
  std::vector<std::string> refused, verified;
  for (auto& [id, unit] : _units) {
    if (!isSafeAssetPath(unit.asset.path)) {
      refused.push_back(id);
      continue;
    }
    // A unit already in the storage with the expected md5 (an update that
    // was cut short before) is not fetched again.
    std::string target = _storagePath + unit.asset.path;
    // A compressed unit is always fetched again, since its archive is removed after unpacking and
    // leaves nothing to compare.
    if (!unit.asset.md5.empty() && !unit.asset.compressed && FileUtils::getInstance()->isFileExist(target) &&
        fileMd5(target) == unit.asset.md5) {
      verified.push_back(id);
      continue;
    }
    _downloader->createDownloadDataTask(packageUrl + "/" + unit.asset.path, "#" + id);
  }
  // Reported after every fetch has started, each on its own.
  for (const std::string& id : refused) {
    unitEnded(id, false, 0, EventAssetsManagerEx::EventCode::ERROR_UPDATING,
              "the asset path leaves the storage path", 0);
    // Ending the last unit runs batchEnded, which leaves UPDATING; the batch must not be touched
    // after that.
    if (_state != State::UPDATING) return;
  }
  for (const std::string& id : verified) {
    long size = static_cast<long>(FileUtils::getInstance()->getFileSize(_storagePath + _units[id].asset.path));
    unitEnded(id, true, size, EventAssetsManagerEx::EventCode::ASSET_UPDATED, "", 0);
    if (_state != State::UPDATING) return;
  }
}

void AssetsManagerEx::onUnitData(const std::string& id, std::vector<unsigned char>& data) {
  auto it = _units.find(id);
  // Drops results that arrive after the batch is over, or for a unit that was already counted.
  if (_state != State::UPDATING || it == _units.end() || it->second.ended) return;
  const Manifest::Asset& asset = it->second.asset;
  long bytes = static_cast<long>(data.size());
  // For a compressed unit the md5 is that of the archive, so it is checked before anything is
  // unpacked.
  if (!asset.md5.empty() && md5Hex(data.data(), data.size()) != asset.md5) {
    unitEnded(id, false, bytes, EventAssetsManagerEx::EventCode::ERROR_UPDATING, "md5 mismatch", 0);
    return;
  }
  std::string error;
  if (!writeWhole(_storagePath + asset.path, data, error)) {
    unitEnded(id, false, bytes, EventAssetsManagerEx::EventCode::ERROR_UPDATING, error, 0);
    return;
  }
  if (asset.compressed) {
    // A zip archive: unpacked into the storage path and removed.
    _state = State::UNZIPPING;
    bool unpacked = unpackZipArchive(_storagePath + asset.path, _storagePath, isSafeAssetPath,
                                     {kMaxUnpackedBytes, kMaxUnpackedEntryBytes, kMaxUnpackedEntries}, error);
    _state = State::UPDATING;
    // The unpacker works on the disk directly, so remembered file lookups may be stale. This holds
    // after a failure too, as the archive itself is gone.
    FileUtils::getInstance()->purgeCachedEntries();
    if (!unpacked) {
      log("AssetsManagerEx: %s cannot be unpacked: %s", logName(asset.path).c_str(), error.c_str());
      unitEnded(id, false, bytes, EventAssetsManagerEx::EventCode::ERROR_DECOMPRESS, error, 0);
      return;
    }
  }
  unitEnded(id, true, bytes, EventAssetsManagerEx::EventCode::ASSET_UPDATED, "", 0);
}

void AssetsManagerEx::onUnitError(const std::string& id, int curleCode, const std::string& error) {
  auto it = _units.find(id);
  if (_state != State::UPDATING || it == _units.end() || it->second.ended) return;
  unitEnded(id, false, 0, EventAssetsManagerEx::EventCode::ERROR_UPDATING, error, curleCode);
}

// Sends the unit's own event, then a progress event, and ends the batch after the last unit. The
// id must be in _units, because operator[] would add a missing one; `unit` isn't used after the
// first send, when a listener may have changed the batch.
void AssetsManagerEx::unitEnded(const std::string& id, bool ok, long bytes, EventAssetsManagerEx::EventCode code,
                                const std::string& message, int curleCode) {
  Unit& unit = _units[id];
  unit.ended = true;
  unit.bytes = unit.asset.size >= 0 ? unit.asset.size : bytes;
  // An ended unit counts with its real size in place of its declared one.
  _bytesTotal += static_cast<double>(unit.bytes) - static_cast<double>(std::max(0L, unit.asset.size));
  _bytesDone += static_cast<double>(unit.bytes);
  ++_endedUnits;
  if (!ok) _failed.push_back(id);
  send(code, id, message, curleCode);
  if (_state != State::UPDATING) return;
  send(EventAssetsManagerEx::EventCode::UPDATE_PROGRESSION, id);
  if (_state == State::UPDATING && _endedUnits == _units.size()) batchEnded();
}

void AssetsManagerEx::batchEnded() {
  if (!_failed.empty()) {
    _state = State::FAIL_TO_UPDATE;
    send(EventAssetsManagerEx::EventCode::UPDATE_FAILED, "", std::to_string(_failed.size()) + " units failed");
    return;
  }
  std::string error;
  const std::string& text = _remoteManifest->getText();
  std::vector<unsigned char> bytes(text.begin(), text.end());
  // Written after all assets are in place: if the app stops earlier, the old manifest still
  // counts, and the next update finds the finished files by their md5. If this write fails,
  // _failed is empty, so update() can retry but downloadFailedAssets does nothing.
  if (!writeWhole(_storagePath + MANIFEST_FILENAME, bytes, error)) {
    _state = State::FAIL_TO_UPDATE;
    send(EventAssetsManagerEx::EventCode::UPDATE_FAILED, "", error);
    return;
  }
  // From here both holders share one manifest, and later checks compare against the new version.
  _localManifest = _remoteManifest.get();
  useSearchPaths(*_localManifest);
  _state = State::UP_TO_DATE;
  send(EventAssetsManagerEx::EventCode::UPDATE_FINISHED);
}

bool AssetsManagerEx::writeWhole(const std::string& path, const std::vector<unsigned char>& data,
                                 std::string& error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    error = "cannot make the folder of " + logName(path);
    return false;
  }
  // Written beside its place and then moved there: the file appears whole.
  std::string temporary = path + ".part";
  {
    // The stream's own block closes the file before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
      error = "cannot write " + logName(path);
      out.close();
      fs::remove(temporary, ec);
      return false;
    }
  }
  // The temporary file lies in the same folder, so the move stays on one file system and replaces
  // an older file in one step.
  fs::rename(temporary, target, ec);
  if (ec) {
    error = "cannot write " + logName(path);
    fs::remove(temporary, ec);
    return false;
  }
  // Lookups made before the file existed may be remembered, so they are dropped.
  FileUtils::getInstance()->purgeCachedEntries();
  return true;
}

float AssetsManagerEx::percentByFile() const {
  // No units means nothing was due or no update has run yet; the state tells the two apart.
  if (_units.empty()) return _state == State::UP_TO_DATE ? 100.0f : 0.0f;
  return 100.0f * static_cast<float>(_endedUnits) / static_cast<float>(_units.size());
}

float AssetsManagerEx::percent() const {
  // Counts bytes of ended units only, so it doesn't move while a file is still loading. With units
  // of 300 and 100 bytes, the end of the first gives 100 * 300 / 400 = 75, while percentByFile
  // gives 50.
  if (_units.empty()) return percentByFile();
  if (_endedUnits == _units.size()) return 100.0f;
  // When no sizes are known yet, dividing would be by zero, so the count of files stands in.
  if (_bytesTotal <= 0) return percentByFile();
  return static_cast<float>(100.0 * _bytesDone / _bytesTotal);
}

}  // namespace extension
NS_CC_END
