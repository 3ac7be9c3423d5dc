#pragma once
// Asset updates: a manifest names a package's files (path -> md5, optional
// size, compressed flag), its version and where the newer manifest and the
// files are. The manager compares the local manifest with the remote one,
// fetches the files whose md5 differs, checks them, writes them under its
// storage path and reports every step as an event through the director's
// event dispatcher.
//
// A unit marked `compressed` is a zip archive: once fetched and checked it
// is unpacked into the storage path and removed (ERROR_DECOMPRESS when it
// cannot be unpacked: nothing of it is written then). What one archive may
// unpack to is capped (kMaxUnpackedBytes in all, kMaxUnpackedEntryBytes for
// any one entry, kMaxUnpackedEntries entries): a small archive from a server
// cannot fill the disk or take minutes making files, and an archive past any
// ceiling fails with ERROR_DECOMPRESS.
//
// Paths in a remote manifest come from the network: an asset path that is
// absolute or has a ".." segment (or a NUL or a backslash) is refused before
// anything is fetched, so nothing is ever written outside the storage path;
// search paths of that kind are skipped, and so are archive entries (an
// archive holding one is refused whole).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CCEvent.h"
#include "base/CCEventListener.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"

NS_CC_BEGIN
namespace network {
class Downloader;
class DownloadTask;
}  // namespace network

namespace extension {

class Manifest : public Ref {
 public:
  struct Asset {
    std::string md5;
    std::string path;
    long size = -1;  // bytes; -1 when the manifest does not say
    bool compressed = false;
  };

  Manifest() = default;

  // Reads and parses a manifest file (a full path); false when it cannot be
  // read or is not a manifest, with the reason in `why` when given.
  bool parseFile(const std::string& fullPath, std::string* why = nullptr);
  // Parses manifest text; `versionOnly` reads a version file (no assets).
  // A refusal's reason goes to `why` when given, else to the log.
  bool parseJson(const std::string& text, bool versionOnly = false, std::string* why = nullptr);

  const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
  const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
  const std::string& getPackageUrl() const { return _packageUrl; }
  const std::string& getVersion() const { return _version; }
  const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
  bool isVersionLoaded() const { return _versionLoaded; }
  bool isLoaded() const { return _loaded; }
  const std::map<std::string, Asset>& getAssets() const { return _assets; }
  const std::string& getText() const { return _text; }

  // Below 0, 0 or above 0 as version a is older, the same or newer than b:
  // dot-separated numbers, compared number by number ("1.10" > "1.9"), a
  // missing number counting as 0.
  static int compareVersions(const std::string& a, const std::string& b);

 private:
  std::string _remoteManifestUrl;
  std::string _remoteVersionUrl;
  std::string _packageUrl;
  std::string _version;
  std::vector<std::string> _searchPaths;
  std::map<std::string, Asset> _assets;
  std::string _text;
  bool _versionLoaded = false;
  bool _loaded = false;
};

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
 public:
  enum class EventCode {
    ERROR_NO_LOCAL_MANIFEST,
    ERROR_DOWNLOAD_MANIFEST,
    ERROR_PARSE_MANIFEST,
    NEW_VERSION_FOUND,
    ALREADY_UP_TO_DATE,
    UPDATE_PROGRESSION,
    ASSET_UPDATED,
    ERROR_UPDATING,
    UPDATE_FINISHED,
    UPDATE_FAILED,
    ERROR_DECOMPRESS
  };
  static const std::string EVENT_NAME;

  EventAssetsManagerEx() : EventCustom(EVENT_NAME) {}
  EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                       float percentByFile = 0, const std::string& assetId = "", const std::string& message = "",
                       int curleCode = 0, int curlmCode = 0);
  // The code as a number (any int; the codes above are 0 ... 10).
  EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, int code)
      : EventAssetsManagerEx(eventName, manager, static_cast<EventCode>(code)) {}

  EventCode getEventCode() const { return _code; }
  int getCURLECode() const { return _curleCode; }
  int getCURLMCode() const { return _curlmCode; }
  std::string getMessage() const { return _message; }
  std::string getAssetId() const { return _assetId; }
  AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
  float getPercent() const { return _percent; }
  float getPercentByFile() const { return _percentByFile; }

 private:
  EventCode _code = EventCode::ERROR_NO_LOCAL_MANIFEST;
  AssetsManagerEx* _manager = nullptr;  // not held: events live during their dispatch
  std::string _message;
  std::string _assetId;
  int _curleCode = 0;
  int _curlmCode = 0;
  float _percent = 0;
  float _percentByFile = 0;
};

// Hears the events of one manager (none when made without one).
class EventListenerAssetsManagerEx : public EventListenerCustom {
 public:
  using Callback = std::function<void(EventAssetsManagerEx*)>;
  static EventListenerAssetsManagerEx* create(AssetsManagerEx* manager, const Callback& callback);
  EventListenerAssetsManagerEx() = default;
  bool init(const AssetsManagerEx* manager, const Callback& callback);

  bool checkAvailable() override { return static_cast<bool>(_onAssetsManagerExEvent); }
  EventListenerAssetsManagerEx* clone() override;

 private:
  Callback _onAssetsManagerExEvent;
  unsigned long _managerSerial = 0;  // 0: none (serials start at 1)
  const AssetsManagerEx* _manager = nullptr;
};

class AssetsManagerEx : public Ref {
 public:
  enum class State {
    UNCHECKED,
    PREDOWNLOAD_VERSION,
    DOWNLOADING_VERSION,
    VERSION_LOADED,
    PREDOWNLOAD_MANIFEST,
    DOWNLOADING_MANIFEST,
    MANIFEST_LOADED,
    NEED_UPDATE,
    UPDATING,
    UNZIPPING,
    UP_TO_DATE,
    FAIL_TO_UPDATE
  };
  static const std::string MANIFEST_FILENAME;  // "project.manifest"
  // The ceilings on what one compressed unit unpacks to (bytes, and the
  // entries of its archive, files and folders).
  static constexpr unsigned long long kMaxUnpackedBytes = 256ull * 1024 * 1024;
  static constexpr unsigned long long kMaxUnpackedEntryBytes = 64ull * 1024 * 1024;
  static constexpr unsigned long long kMaxUnpackedEntries = 10000;

  static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);
  // The local manifest is found through the file search; a newer one saved
  // in the storage path (a relative storage path is under the writable
  // path) takes its place.
  AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
  ~AssetsManagerEx() override;

  // Fetches the version file (when the manifest names one) and then the
  // remote manifest; sends one event. Nothing while a step is under way.
  void checkUpdate();
  // Updates (checking first when needed).
  void update();
  // Fetches again only the units that failed in the last update.
  void downloadFailedAssets();

  State getState() const { return _state; }
  const std::string& getStoragePath() const { return _storagePath; }
  Manifest* getLocalManifest() const { return _localManifest; }
  Manifest* getRemoteManifest() const { return _remoteManifest; }
  unsigned long serial() const { return _serial; }

  // Units fetched at once (6 by default).
  void setMaxConcurrentTask(int count);

  // Whether an asset path stays inside the storage path.
  static bool isSafeAssetPath(const std::string& path);

 private:
  struct Unit {
    std::string id;
    Manifest::Asset asset;
    long bytes = 0;  // received (or declared) bytes once ended
    bool ended = false;
  };

  void send(EventAssetsManagerEx::EventCode code, const std::string& assetId = "", const std::string& message = "",
            int curleCode = 0);
  void loadLocalManifest(const std::string& manifestUrl);
  void useSearchPaths(const Manifest& manifest);
  bool busy() const;
  void startCheck();
  void fetchVersion();
  void fetchManifest();
  void onVersion(bool ok, std::vector<unsigned char>* data);
  void onManifest(bool ok, std::vector<unsigned char>* data, int curleCode, const std::string& error);
  void startUpdate(const std::vector<std::string>& ids);
  void onUnitData(const std::string& id, std::vector<unsigned char>& data);
  void onUnitError(const std::string& id, int curleCode, const std::string& error);
  void unitEnded(const std::string& id, bool ok, long bytes, EventAssetsManagerEx::EventCode failCode,
                 const std::string& message, int curleCode);
  void batchEnded();
  bool writeWhole(const std::string& path, const std::vector<unsigned char>& data, std::string& error) const;
  float percent() const;
  float percentByFile() const;

  unsigned long _serial;
  State _state = State::UNCHECKED;
  std::string _storagePath;  // ends with "/"
  Held<Manifest> _localManifest{this};
  Held<Manifest> _remoteManifest{this};
  std::unique_ptr<network::Downloader> _downloader;
  bool _updateAfterCheck = false;
  std::map<std::string, Unit> _units;  // the current batch
  std::vector<std::string> _failed;
  size_t _endedUnits = 0;
  double _bytesTotal = 0;  // declared sizes, ended units' real ones
  double _bytesDone = 0;   // of the ended units
  int _maxConcurrent = 6;
};

}  // namespace extension
NS_CC_END
