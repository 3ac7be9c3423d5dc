#include "platform/CCFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/CCCommon.h"
#include "platform/CCPlist.h"

NS_CC_BEGIN

namespace {
FileUtils* s_fileUtils = nullptr;

// A path as the calls that take a directory and a name take it. A path the
// system takes whole is used as it is; a longer one (saves reach a file by its
// name in its folder, so a folder shorter than PATH_MAX may hold a file whose
// whole path is longer) is reached the same way, through its folder opened on
// its own. A folder that cannot be opened leaves the path whole, and the call
// fails as it would have.
class ReachablePath {
 public:
  explicit ReachablePath(const std::string& path) : _name(path.c_str()) {
    if (path.size() < PATH_MAX) return;
    // The last component, with any slashes after it (a directory's path).
    const size_t last = path.find_last_not_of('/');
    const size_t slash = last == std::string::npos ? std::string::npos : path.rfind('/', last);
    if (slash == std::string::npos) return;
    _dir = ::open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (_dir < 0) {
      _dir = AT_FDCWD;
      return;
    }
    _name = path.c_str() + slash + 1;
  }
  ReachablePath(const ReachablePath&) = delete;
  ReachablePath& operator=(const ReachablePath&) = delete;
  ~ReachablePath() {
    if (_dir >= 0) ::close(_dir);
  }
  int dir() const { return _dir; }
  const char* name() const { return _name; }

 private:
  int _dir = AT_FDCWD;
  const char* _name;
};

// The calls below try the path whole first, and go through ReachablePath
// only when it failed and is too long to be taken whole.
[[gnu::noinline, gnu::cold]] bool statLongPath(const std::string& path, struct stat* st) {
  const ReachablePath at(path);
  return fstatat(at.dir(), at.name(), st, 0) == 0;
}

bool statReachable(const std::string& path, struct stat* st) {
  return stat(path.c_str(), st) == 0 || (path.size() >= PATH_MAX && statLongPath(path, st));
}

[[gnu::noinline, gnu::cold]] FILE* openLongPathForReading(const std::string& path) {
  const ReachablePath at(path);
  const int fd = ::openat(at.dir(), at.name(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

FILE* openForReading(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  return file || path.size() < PATH_MAX ? file : openLongPathForReading(path);
}

[[gnu::noinline, gnu::cold]] bool longPathIsRegularFile(const std::string& path) {
  struct stat st;
  return statLongPath(path, &st) && S_ISREG(st.st_mode);
}

[[gnu::always_inline]] inline bool regularFileExists(const std::string& path) {
  struct stat st;
  if (path.empty()) return false;
  if (stat(path.c_str(), &st) != 0) return path.size() >= PATH_MAX && longPathIsRegularFile(path);
  return S_ISREG(st.st_mode);
}

std::string currentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer)) return std::string(buffer) + "/";
  return "./";
}

// "" stays "", anything else ends with "/".
std::string withSlash(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

// Removes a directory tree without following symbolic links.
bool removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ok = removeTree(path + "/" + name) && ok;
  }
  closedir(dir);
  return ::rmdir(path.c_str()) == 0 && ok;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
  if (!s_fileUtils) s_fileUtils = new FileUtils();
  return s_fileUtils;
}

FileUtils* FileUtils::peekInstance() { return s_fileUtils; }

void FileUtils::destroyInstance() {
  delete s_fileUtils;
  s_fileUtils = nullptr;
}

void FileUtils::setDelegate(FileUtils* delegate) {
  if (delegate == s_fileUtils) return;
  delete s_fileUtils;
  s_fileUtils = delegate;
}

FileUtils::FileUtils() : _searchResolutionsOrder{""}, _defaultResRootPath(currentDirectory()) {
  _searchPaths.push_back(_defaultResRootPath);
}

FileUtils::~FileUtils() = default;

std::string FileUtils::normaliseDirectory(const std::string& path) const {
  std::string dir = path;
  if (!isAbsolutePath(dir)) dir = _defaultResRootPath + dir;
  return withSlash(dir);
}

std::string FileUtils::absoluteDirectory(const std::string& dirPath) const {
  return isAbsolutePath(dirPath) ? dirPath : _defaultResRootPath + dirPath;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  _defaultResRootPath = withSlash(path);
  _searchPaths.clear();
  _searchPaths.push_back(_defaultResRootPath);
  _fullPathCache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
  _searchPaths.clear();
  for (const auto& path : searchPaths) _searchPaths.push_back(normaliseDirectory(path));
  _fullPathCache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::string dir = normaliseDirectory(path);
  if (front)
    _searchPaths.insert(_searchPaths.begin(), dir);
  else
    _searchPaths.push_back(dir);
  _fullPathCache.clear();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
  _searchResolutionsOrder.clear();
  bool hasEmpty = false;
  for (const auto& order : searchResolutionsOrder) {
    hasEmpty = hasEmpty || order.empty();
    _searchResolutionsOrder.push_back(withSlash(order));
  }
  // The plain name is always tried last.
  if (!hasEmpty) _searchResolutionsOrder.push_back("");
  _fullPathCache.clear();
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
  std::string dir = withSlash(order);
  if (front)
    _searchResolutionsOrder.insert(_searchResolutionsOrder.begin(), dir);
  else
    _searchResolutionsOrder.push_back(dir);
  _fullPathCache.clear();
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
  _filenameLookupDict = filenameLookupDict;
  _fullPathCache.clear();
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
  ValueMap dict = getValueMapFromFile(filename);
  auto it = dict.find("filenames");
  if (it == dict.end() || it->second.getType() != Value::Type::MAP) {
    if (!dict.empty()) log("FileUtils: \"%s\" has no \"filenames\" dictionary", logName(filename).c_str());
    return;
  }
  setFilenameLookupDictionary(it->second.asValueMap());
}

std::string FileUtils::lookupName(const std::string& filename) const {
  auto it = _filenameLookupDict.find(filename);
  if (it == _filenameLookupDict.end() || it->second.getType() != Value::Type::STRING) return filename;
  return it->second.asString();
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return regularFileExists(filename) ? filename : "";
  auto cached = _fullPathCache.find(filename);
  if (cached != _fullPathCache.end()) {
    if (regularFileExists(cached->second)) return cached->second;
    _fullPathCache.erase(cached);
  }
  const std::string name = lookupName(filename);
  if (isAbsolutePath(name)) return regularFileExists(name) ? name : "";
  // dir/file.png in resolution directory r is dir/r/file.png.
  size_t slash = name.rfind('/');
  std::string dirPart = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string candidate;
  for (const auto& dir : _searchPaths) {
    for (const auto& resolution : _searchResolutionsOrder) {
      candidate.assign(dir).append(dirPart).append(resolution).append(filePart);
      if (regularFileExists(candidate)) {
        _fullPathCache[filename] = candidate;
        return candidate;
      }
    }
  }
  return "";
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const {
  if (isAbsolutePath(filename)) return filename;
  return relativeFile.substr(0, relativeFile.rfind('/') + 1) + lookupName(filename);
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  if (dirPath.empty()) return false;
  struct stat st;
  return statReachable(absoluteDirectory(dirPath), &st) && S_ISDIR(st.st_mode);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
  size_t dot = filePath.rfind('.');
  size_t slash = filePath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = filePath.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

namespace {

// The monotonic clock, in nanoseconds.
int64_t monotonicNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How long a read or a save waits for another program's lock at most, and
// from how long on a wait is told in a line (one a frame shows: a frame of
// sixty a second).
const int64_t kLockWaitLimit = 5000000000;
const int64_t kLockWaitTold = 16000000;

// Takes the advisory lock `how` (LOCK_SH to read, LOCK_EX to write) on an
// open file, held until the file is closed: a save written in place holds
// the exclusive one while its bytes change, so that a reader of this host
// sees the old content or the new one, never half of each. A holder is
// waited for five seconds at most, by the clock (a game stopped mid-write
// must not stall every reader for good); false when the lock could not be
// had in that time. A wait a frame shows is told in one line naming `path`
// (the file as the caller knows it). A file system without locks has
// nothing to wait for.
bool lockSave(int fd, int how, const std::string& path) {
  bool waiting = false;
  int64_t start = 0;
  for (;;) {
    if (flock(fd, how | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    const int64_t now = monotonicNow();
    if (!waiting) {
      waiting = true;
      start = now;
    } else if (now - start >= kLockWaitLimit) {
      if (how == LOCK_EX)
        log("FileUtils: \"%s\" is locked by another program; the save waited %d s for it and is refused (the file is "
            "as it was)",
            logName(path).c_str(), static_cast<int>(kLockWaitLimit / 1000000000));
      else
        log("FileUtils: \"%s\" is locked by another program; the read waited %d s for it and reads the file as it is",
            logName(path).c_str(), static_cast<int>(kLockWaitLimit / 1000000000));
      return false;
    }
    const struct timespec pause = {0, 200000};
    nanosleep(&pause, nullptr);
  }
  if (waiting) {
    const int64_t waited = monotonicNow() - start;
    if (waited >= kLockWaitTold)
      log("FileUtils: \"%s\" was locked by another program; the %s waited %.2f s for it", logName(path).c_str(),
          how == LOCK_EX ? "save" : "read", static_cast<double>(waited) / 1e9);
  }
  return true;
}

// Reads an open file (known to the caller as `path`) to its end into a
// buffer that `grow(n)` makes n bytes long (keeping what it held) and
// returns, null when there is no memory for it. The size the system reports
// is taken only as a first guess: files of /proc report 0, and a file may
// grow while it is read. The bytes read, or -1 when the file could not be
// read or held.
template <class Grow>
ssize_t readToEnd(FILE* file, const std::string& path, Grow grow) {
  // A save being written in place is read once it is whole (past the wait,
  // as it is).
  (void)lockSave(fileno(file), LOCK_SH, path);
  struct stat st;
  const size_t reported = fstat(fileno(file), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // One byte more than reported, to meet the end in one read.
  size_t chunk = reported > 0 ? reported + 1 : 4096;
  size_t used = 0;
  for (;;) {
    if (chunk > SIZE_MAX / 2 - used) return -1;
    char* buffer = grow(used + chunk);
    if (!buffer) return -1;
    const size_t got = fread(buffer + used, 1, chunk, file);
    used += got;
    if (got < chunk) break;
    chunk = std::max<size_t>(4096, used);
  }
  if (ferror(file)) return -1;
  grow(used);
  return static_cast<ssize_t>(used);
}

}  // namespace

Data FileUtils::getDataFromFile(const std::string& filename) const {
  Data data;
  std::string path = fullPathForFilename(filename);
  if (path.empty()) return data;
  FILE* file = openForReading(path);
  if (!file) return data;
  unsigned char* bytes = nullptr;
  const ssize_t size = readToEnd(file, filename, [&bytes](size_t n) -> char* {
    // realloc of 0 bytes may free: keep at least one.
    auto* grown = static_cast<unsigned char*>(realloc(bytes, std::max<size_t>(n, 1)));
    if (grown) bytes = grown;
    return reinterpret_cast<char*>(grown);
  });
  fclose(file);
  if (size > 0) {
    data.fastSet(bytes, size);
  } else {
    if (size < 0) log("FileUtils: \"%s\" cannot be read whole", logName(filename).c_str());
    free(bytes);
  }
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::string text;
  std::string path = fullPathForFilename(filename);
  if (path.empty()) return text;
  FILE* file = openForReading(path);
  if (!file) return text;
  const ssize_t size = readToEnd(file, filename, [&text](size_t n) -> char* {
    try {
      text.resize(n);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return &text[0];
  });
  fclose(file);
  if (size < 0) {
    log("FileUtils: \"%s\" cannot be read whole (too large, or a read failed)", logName(filename).c_str());
    return std::string();
  }
  return text;
}

namespace {

// The file a write to `path` lands in: symbolic links are followed to the
// file they lead to (which is replaced; the links stay links), as opening
// the path for writing does. "" for a chain of links too long to follow.
std::string writeTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(target.c_str(), &link[0], link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return "";
    link.resize(static_cast<size_t>(length));
    const size_t slash = target.rfind('/');
    target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
  }
  return "";
}

// Writes all of `size` bytes; false on the first failed write.
bool writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The directory a file is saved in, opened once: the temporary beside the
// file, the rename and the file itself are reached from it by name, so that
// a file whose path is as long as the system allows has a temporary too
// (whose path would be longer). AT_FDCWD for a name without a directory.
class SaveDirectory {
 public:
  explicit SaveDirectory(const std::string& dir) : _path(dir) {
    if (dir.empty()) return;
    _fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory the process may add to but not list.
    if (_fd < 0 && errno == EACCES) _fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    _owned = _fd >= 0;
  }
  SaveDirectory(const SaveDirectory&) = delete;
  SaveDirectory& operator=(const SaveDirectory&) = delete;
  ~SaveDirectory() {
    if (_owned) ::close(_fd);
  }
  int fd() const { return _fd; }
  bool opened() const { return _fd >= 0 || _fd == AT_FDCWD; }
  // The directory's path as the save gave it ("" or ending with a slash).
  const std::string& path() const { return _path; }

 private:
  const std::string& _path;
  int _fd = AT_FDCWD;
  bool _owned = false;
};

// Temporaries are named after the file (the first 200 bytes of its name,
// so that the temporary's name stays within a file name's 255 bytes),
// hidden, with the saving process's id: ".NAME.PID.RANDOM.tmp".
std::string temporaryPrefix(const std::string& name) { return "." + name.substr(0, 200) + "."; }

// Writes the rest of a temporary's name, "PID.RANDOM.tmp" (the numbers in
// lower-case hexadecimal, without leading zeros), into `out` (22 bytes at
// least), ended by a NUL. (A save is made in a few thousand instructions
// besides its system calls: formatting the name through printf took a third
// of them.)
void temporarySuffix(char* out, unsigned pid, unsigned random) {
  for (const unsigned value : {pid, random}) {
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) *out++ = "0123456789abcdef"[(value >> shift) & 15];
    *out++ = '.';
  }
  memcpy(out, "tmp", 4);
}

// The process that made the temporary named `entry` (".NAME.PID.RANDOM.tmp",
// the numbers in lower-case hexadecimal as createBeside writes them); 0 when
// the name is not one.
pid_t temporaryOwner(const char* entry) {
  const size_t length = strlen(entry);
  if (length < 9 || entry[0] != '.' || strcmp(entry + length - 4, ".tmp") != 0) return 0;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  // The random number, then the process id, each 1 to 8 digits after a dot.
  const char* end = entry + length - 4;
  const char* digits = end;
  while (digits > entry && end - digits <= 8 && hex(digits[-1])) --digits;
  if (digits == end || end - digits > 8 || digits[-1] != '.') return 0;
  end = digits - 1;
  digits = end;
  while (digits > entry && end - digits <= 8 && hex(digits[-1])) --digits;
  if (digits == end || end - digits > 8 || digits[-1] != '.' || digits - 1 <= entry + 1) return 0;
  const unsigned long pid = strtoul(digits, nullptr, 16);
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return 0;
  return static_cast<pid_t>(pid);
}

// How long a temporary stays untouched before it may be taken for one left
// by a game killed mid-save, where its lock cannot tell: longer than any save
// takes, by far.
const time_t kTemporaryAge = 60 * 60;

// Removes the temporaries that games killed mid-save left in a directory. A
// game holds an exclusive lock on its temporary from before its first byte
// until the temporary has taken the file's place (see createBeside), so a
// temporary that holds bytes and whose lock can be had is one whose game is
// gone, whatever its age or the pid namespace of that game. Where the lock
// cannot tell (a file system that keeps no locks, a temporary this process
// may not open, an empty one, which its game may have made but not yet
// locked), a temporary is taken for one left behind when its process is
// gone and nothing wrote to it for an hour (a process id tells nothing
// across pid namespaces: a containerised copy of a game sharing the folder
// is "gone" here while it writes, so a temporary changed lately is a save
// under way).
void removeLeftTemporaries(const SaveDirectory& dir) {
  const int listFd = dir.fd() == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : ::dup(dir.fd());
  if (listFd < 0) return;
  DIR* list = fdopendir(listFd);
  if (!list) {
    ::close(listFd);
    return;
  }
  const pid_t self = getpid();
  const time_t old = time(nullptr) - kTemporaryAge;
  while (const dirent* entry = readdir(list)) {
    const pid_t owner = temporaryOwner(entry->d_name);
    if (owner <= 0 || owner == self) continue;
    struct stat st;
    if (fstatat(dir.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A shared lock, which a read-only descriptor may take on every file
    // system that keeps locks, meets the writer's exclusive one all the same.
    const int fd = ::openat(dir.fd(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat held;
    if (fd >= 0 && fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino) {
      if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Still the file of that name (its game, gone, cannot have renamed
        // it), and not empty: left behind.
        if (fstat(fd, &held) == 0 && held.st_size > 0 &&
            fstatat(dir.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == st.st_dev &&
            held.st_ino == st.st_ino) {
          unlinkat(dir.fd(), entry->d_name, 0);
          ::close(fd);
          continue;
        }
      } else if (errno == EWOULDBLOCK) {
        ::close(fd);  // a save under way
        continue;
      }
    }
    if (fd >= 0) ::close(fd);
    if (st.st_mtime < old && kill(owner, 0) != 0 && errno == ESRCH) unlinkat(dir.fd(), entry->d_name, 0);
  }
  closedir(list);
}

// A directory's identity: its device and inode, and the time it was made
// where the file system keeps it (an inode number is given again to a
// directory made after another was removed).
struct DirectoryId {
  uint64_t device, inode, made;
  bool operator==(const DirectoryId& other) const {
    return inode == other.inode && device == other.device && made == other.made;
  }
};

struct DirectoryIdHash {
  size_t operator()(const DirectoryId& id) const {
    return static_cast<size_t>((id.inode * 0x9e3779b97f4a7c15ull) ^ id.device ^ (id.made << 17));
  }
};

// How many directories a process remembers having listed.
const size_t kListedDirectories = 1024;

// Whether the process has yet to look through a directory for temporaries
// left behind: a directory is listed once a process (all games of a user
// share one writable folder, which may hold many files), at its first save
// there. A directory is known by its identity, however its path is spelled
// (through links, "./", "//").
// Past kListedDirectories the process forgets them all and starts again: a
// directory may then be listed again, at most once for as many others
// saved into, and none goes unlisted. A directory whose identity cannot be
// had, or that cannot be remembered (no memory), is listed.
bool firstSaveInto(const SaveDirectory& dir) {
  const bool here = dir.fd() == AT_FDCWD;
  DirectoryId id;
  struct statx sx;
  if (statx(dir.fd(), here ? "." : "", here ? 0 : AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_INO) != 0) {
    id.device = static_cast<uint64_t>(sx.stx_dev_major) << 32 | sx.stx_dev_minor;
    id.inode = sx.stx_ino;
    id.made = (sx.stx_mask & STATX_BTIME) != 0
                  ? static_cast<uint64_t>(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec
                  : 0;
  } else {
    // A system older than statx.
    struct stat st;
    if ((here ? stat(".", &st) : fstat(dir.fd(), &st)) != 0) return true;
    id = {static_cast<uint64_t>(major(st.st_dev)) << 32 | minor(st.st_dev), static_cast<uint64_t>(st.st_ino), 0};
  }
  static std::mutex lock;
  static std::unordered_set<DirectoryId, DirectoryIdHash> listed;
  std::lock_guard<std::mutex> hold(lock);
  try {
    if (listed.count(id) != 0) return false;
    if (listed.size() >= kListedDirectories) listed.clear();
    listed.insert(id);
    return true;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

// A new file of a name no other file has, beside the file: made as a new
// file would be (mode 0666 less the umask), and locked (an exclusive flock,
// kept until the file is closed; see removeLeftTemporaries) before a byte
// is written to it, on a file system that keeps locks. Its descriptor and
// whether it is locked, or -1 with errno set.
int createBeside(const SaveDirectory& dir, const std::string& prefix, std::string* tempName, bool* locked) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 64; ++attempt) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[24];
    temporarySuffix(suffix, static_cast<unsigned>(getpid()),
                    (__atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED) * 2654435761u) ^ static_cast<unsigned>(now.tv_nsec));
    tempName->assign(prefix).append(suffix);
    const int fd = ::openat(dir.fd(), tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fd;
    *locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (*locked || errno != EWOULDBLOCK) return fd;
    // A game looking through the folder holds it for a moment (and leaves
    // it, as it is empty): another name.
    unlinkat(dir.fd(), tempName->c_str(), 0);
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Why a save was refused, for its log line: the call that failed and its
// errno, with what the failure means where errno alone does not say it.
struct Refusal {
  const char* call = nullptr;
  int error = 0;
  const char* reason = nullptr;
  const char* route = nullptr;  // how the save was being made, when not by a replace
};

// Notes the refusal (errno is left as `error`); false.
bool refuse(Refusal* refusal, const char* call, int error, const char* reason = nullptr) {
  refusal->call = call;
  refusal->error = error;
  refusal->reason = reason;
  errno = error;
  return false;
}

// What a file's extents tell of the blocks under its first bytes.
enum class BlocksHeld { kAll, kHoles, kUnknown };

// Whether the blocks under the first `end` bytes of an open file are its own,
// so that writing over them takes no room from the file system: as the
// file system maps the file (flushed first, so that no block is still to be
// placed). A count of blocks cannot tell (the blocks that map a file's
// blocks count too, so a file with holes seems whole), nor can a seek for
// holes (a file system that does not keep track of them finds none). Blocks
// shared with another file (a clone), packed, inline, not yet written or of
// a kind not known are not taken as the file's own: kUnknown, as for a file
// system that does not map its files (NFS, FUSE).
BlocksHeld blocksHeld(int fd, off_t end) {
  constexpr unsigned kExtents = 32;
  constexpr unsigned long kRequest = _IOWR('f', 11, struct fiemap);
  constexpr uint32_t kOwnFlags = FIEMAP_EXTENT_LAST | FIEMAP_EXTENT_MERGED | FIEMAP_EXTENT_DATA_ENCRYPTED;
  alignas(struct fiemap) unsigned char buffer[sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent)];
  auto* map = reinterpret_cast<struct fiemap*>(buffer);
  off_t covered = 0;
  while (covered < end) {
    memset(buffer, 0, sizeof buffer);
    map->fm_start = static_cast<uint64_t>(covered);
    map->fm_length = static_cast<uint64_t>(end - covered);
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kExtents;
    if (ioctl(fd, kRequest, map) != 0) return BlocksHeld::kUnknown;
    if (map->fm_mapped_extents == 0) return BlocksHeld::kHoles;
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const struct fiemap_extent& extent = map->fm_extents[i];
      if (extent.fe_logical > static_cast<uint64_t>(covered)) return BlocksHeld::kHoles;
      if ((extent.fe_flags & ~kOwnFlags) != 0) return BlocksHeld::kUnknown;
      covered = std::max<off_t>(covered, static_cast<off_t>(extent.fe_logical + extent.fe_length));
      if (covered >= end) return BlocksHeld::kAll;
      if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) return BlocksHeld::kHoles;
    }
  }
  return BlocksHeld::kAll;
}

// Notes why content cannot go over the blocks a file is not known to hold.
bool refuseBlocks(Refusal* refusal, BlocksHeld held) {
  return held == BlocksHeld::kHoles
             ? refuse(refusal, "FIEMAP", ENOSPC, "the file has holes, which the new content could find no room to fill")
             : refuse(refusal, "FIEMAP", errno != 0 ? errno : EOPNOTSUPP,
                      "where the file's blocks lie cannot be told, so it is not written over");
}

// Takes the room for `size` bytes of new content on a file system that
// cannot reserve it: the part of the content past the old file's last block
// is written there first (the old bytes do not change), through to the disk
// (a network file system tells of a full disk only then), so that the rest
// goes over blocks the file holds. Where that part does not fit, the file is
// cut back to its old length, whole, and false is given. A file not known to
// hold every block under the new content (one with holes, which filling
// could find no room for, or one whose blocks cannot be told) is not written
// over at all.
bool takeRoomByWriting(int fd, const char* bytes, size_t size, Refusal* refusal) {
  struct stat held;
  if (fstat(fd, &held) != 0) return refuse(refusal, "fstat", errno);
  const off_t block = held.st_blksize > 0 ? static_cast<off_t>(held.st_blksize) : 4096;
  const off_t allocated = (held.st_size + block - 1) / block * block;
  const off_t over = std::min<off_t>(allocated, static_cast<off_t>(size));
  errno = 0;
  const BlocksHeld oldBlocks = blocksHeld(fd, over);
  if (oldBlocks != BlocksHeld::kAll) return refuseBlocks(refusal, oldBlocks);
  if (static_cast<off_t>(size) <= allocated) return true;
  const off_t oldSize = held.st_size;
  const size_t from = static_cast<size_t>(allocated);
  const char* call = "write";
  bool ok = lseek(fd, allocated, SEEK_SET) == allocated && writeAll(fd, bytes + from, size - from);
  if (ok) {
    call = "fdatasync";
    ok = fdatasync(fd) == 0;
  }
  BlocksHeld newBlocks = BlocksHeld::kAll;
  if (ok) {
    errno = 0;
    newBlocks = blocksHeld(fd, static_cast<off_t>(size));
  }
  if (!ok || newBlocks != BlocksHeld::kAll) {
    const int error = errno;
    (void)ftruncate(fd, oldSize);
    errno = error;
    return ok ? refuseBlocks(refusal, newBlocks) : refuse(refusal, call, error);
  }
  return lseek(fd, 0, SEEK_SET) == 0 || refuse(refusal, "lseek", errno);
}

// The file written where it is: what cannot be replaced by a rename (a
// device, a pipe), and a regular file that cannot be replaced (another
// user's file in a shared sticky directory, a file mounted on its path), or
// whose replacement finds no room beside it (no free inode, no room for the
// old and the new file at once). A regular file gets the room for its new
// content before a byte of it changes: where the file system has none, the
// file stays as it was and the write fails, also on a file system that
// cannot reserve room (ext2, ext3, NFSv3, most FUSE file systems; see
// takeRoomByWriting). The file is held under an exclusive advisory lock
// while it is written, which the host's readers wait for.
bool writeInPlace(const SaveDirectory& dir, const std::string& name, const char* bytes, size_t size,
                  bool regular, Refusal* refusal) {
  if (!regular) {
    const int fd = ::openat(dir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(refusal, "open", errno);
    if (!writeAll(fd, bytes, size)) {
      const int error = errno;
      ::close(fd);
      return refuse(refusal, "write", error);
    }
    return ::close(fd) == 0 || refuse(refusal, "close", errno);
  }
  // An existing file is not truncated when it is opened: it is cut to the
  // new size once the new content is in. (Nor is it opened to be made, which
  // a system guarding shared sticky directories refuses for another user's
  // file.)
  int fd = ::openat(dir.fd(), name.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::openat(dir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return refuse(refusal, "open", errno);
  auto fail = [fd, refusal](const char* call, int error, const char* reason = nullptr) {
    ::close(fd);
    return refuse(refusal, call, error, reason);
  };
  // A lock held past the wait is told by lockSave in its own line.
  if (!lockSave(fd, LOCK_EX, dir.path() + name)) {
    ::close(fd);
    errno = EWOULDBLOCK;
    return false;
  }
  if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return fail("fallocate", errno);
    if (!takeRoomByWriting(fd, bytes, size, refusal)) return fail(refusal->call, refusal->error, refusal->reason);
  }
  if (!writeAll(fd, bytes, size)) return fail("write", errno);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return fail("ftruncate", errno);
  return ::close(fd) == 0 || refuse(refusal, "close", errno);
}

// The line of a save refused because its folder cannot be opened (`error`).
[[gnu::noinline, gnu::cold]] void logFolderRefused(const std::string& fullPath, int error) {
  if (error == ENOENT)
    log("FileUtils: \"%s\" is not saved: its folder does not exist (createDirectory makes it)",
        logName(fullPath).c_str());
  else
    log("FileUtils: \"%s\" is not saved: its folder cannot be opened (%s)", logName(fullPath).c_str(),
        strerror(error));
  errno = error;
}

// Replaces the file at `fullPath` with `size` bytes, whole or not at all: the
// bytes go to a new file beside it, which takes the old one's place by a
// rename once all of them are written. A failed write (a full disk, a file size
// limit) leaves the old file as it was and no temporary behind. The new file
// keeps the old one's permissions (and owner, where the process may give it);
// a new one gets those of any new file. What cannot be replaced so is
// written in place (see writeInPlace). A refusal is noted in `refusal`.
bool saveFile(const std::string& fullPath, const char* bytes, size_t size, Refusal* refusal) {
  if (fullPath.empty()) return refuse(refusal, "open", ENOENT);
  const std::string target = writeTarget(fullPath);
  if (target.empty()) return refuse(refusal, "readlink", ELOOP);
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return refuse(refusal, "open", EISDIR);
  const std::string dirPath = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const SaveDirectory dir(dirPath);
  if (!dir.opened()) {
    logFolderRefused(fullPath, errno);
    return false;
  }
  struct stat old;
  const bool exists = fstatat(dir.fd(), name.c_str(), &old, 0) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return refuse(refusal, "open", EISDIR);
    if (!S_ISREG(old.st_mode)) return writeInPlace(dir, name, bytes, size, false, refusal);
    // A file the process may not write stays as it is, as it did when it was
    // opened for writing.
    if (faccessat(dir.fd(), name.c_str(), W_OK, AT_EACCESS) != 0) return refuse(refusal, "faccessat", errno);
  }
  if (firstSaveInto(dir)) removeLeftTemporaries(dir);
  const std::string prefix = temporaryPrefix(name);
  std::string temp;
  bool locked = false;
  const int fd = createBeside(dir, prefix, &temp, &locked);
  // No temporary (a directory the process may not add to, no free inode).
  if (fd < 0) {
    refusal->route = "written in place, as no file could be made beside it";
    return writeInPlace(dir, name, bytes, size, true, refusal);
  }
  const char* call = "write";
  bool ok = true;
  // A file system without permissions (EPERM, ENOTSUP; a FUSE daemon that
  // has no chmod: ENOSYS) has nothing to keep.
  if (exists) {
    call = "fchmod";
    ok = fchmod(fd, old.st_mode & 07777) == 0 || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP ||
         errno == ENOSYS;
  }
  // Every byte is handed to the system and checked (a full disk or a size
  // limit fails here or at the close), but not forced to the disk: waiting
  // for it would stall the frame for milliseconds at every save. A system
  // that writes a file replaced by rename before the rename (ext4's default)
  // keeps the old save or the new one whole through a crash as well.
  if (ok) {
    call = "write";
    ok = writeAll(fd, bytes, size);
  }
  // A second descriptor keeps the temporary's lock (see createBeside) until
  // it has taken the old file's place, as the first is closed to see that
  // every byte went; through it the old file's owner is given to the new
  // one once it has taken its place: a temporary given away first could not
  // be removed when the rename is refused, as a sticky directory refuses it
  // to a process that may give files away but not remove others'.
  const bool giveOwner = exists && (old.st_uid != geteuid() || old.st_gid != getegid());
  const int owned = ok && (locked || giveOwner) ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (::close(fd) != 0 && ok) {
    call = "close";
    ok = false;
  }
  if (!ok) {
    const int error = errno;
    unlinkat(dir.fd(), temp.c_str(), 0);
    if (owned >= 0) ::close(owned);
    // No room for the old file and the new one at once: the new one may fit
    // in the old one's place.
    if (exists && (error == ENOSPC || error == EDQUOT)) {
      refusal->route = "written in place, as there is no room beside it";
      return writeInPlace(dir, name, bytes, size, true, refusal);
    }
    return refuse(refusal, call, error);
  }
  // Nor is the directory flushed after the rename: that would only make the
  // new save durable sooner (a crash before the system writes the rename
  // leaves the old file, whole).
  if (renameat(dir.fd(), temp.c_str(), dir.fd(), name.c_str()) == 0) {
    if (giveOwner) {
      if (owned >= 0 ? fchown(owned, old.st_uid, old.st_gid) == 0
                     : fchownat(dir.fd(), name.c_str(), old.st_uid, old.st_gid, AT_SYMLINK_NOFOLLOW) == 0) {
        // A change of owner drops the set-user and set-group bits.
        if ((old.st_mode & 06000) != 0 && owned >= 0) (void)fchmod(owned, old.st_mode & 07777);
      }
    }
    if (owned >= 0) ::close(owned);
    return true;
  }
  // The file may be written but not replaced (another user's file in a
  // shared sticky directory, a file mounted on its path): its new content is
  // whole beside it, so there is room for it in its place.
  unlinkat(dir.fd(), temp.c_str(), 0);
  if (owned >= 0) ::close(owned);
  refusal->route = "written in place, as it cannot be replaced";
  return writeInPlace(dir, name, bytes, size, true, refusal);
}

// saveFile, with a log line for a refused save naming the call that failed
// and why.
bool replaceFile(const std::string& fullPath, const char* bytes, size_t size) {
  Refusal refusal;
  if (saveFile(fullPath, bytes, size, &refusal)) return true;
  if (refusal.call) {
    const int error = errno;
    log("FileUtils: \"%s\" is not saved%s%s%s: %s: %s", logName(fullPath).c_str(), refusal.route ? " (" : "",
        refusal.route ? refusal.route : "", refusal.route ? ")" : "", refusal.call,
        refusal.reason ? refusal.reason : strerror(refusal.error));
    errno = error;
  }
  return false;
}

}  // namespace

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
  const bool ok = replaceFile(fullPath, reinterpret_cast<const char*>(data.getBytes()),
                              data.getSize() > 0 ? static_cast<size_t>(data.getSize()) : 0);
  _fullPathCache.clear();
  return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
  const bool ok = replaceFile(fullPath, text.data(), text.size());
  _fullPathCache.clear();
  return ok;
}

namespace {
// A property-list file read by `reader`; empty (and a log line) when the
// file is missing or malformed.
template <class Container>
Container readPropertyList(const FileUtils& files, const std::string& filename,
                           bool (*reader)(const char*, size_t, Container*, std::string*)) {
  Container result;
  std::string path = files.fullPathForFilename(filename);
  if (path.empty()) {
    log("FileUtils: property list \"%s\" not found", logName(filename).c_str());
    return result;
  }
  std::string text = files.getStringFromFile(path);
  std::string error;
  if (!reader(text.data(), text.size(), &result, &error))
    log("FileUtils: property list \"%s\": %s", logName(filename).c_str(), error.c_str());
  return result;
}
}  // namespace

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
  return readPropertyList<ValueMap>(*this, filename, plist::readValueMap);
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize) const {
  ValueMap map;
  if (!filedata || filesize <= 0) return map;
  std::string error;
  if (!plist::readValueMap(filedata, static_cast<size_t>(filesize), &map, &error))
    log("FileUtils: property list data: %s", error.c_str());
  return map;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
  return readPropertyList<ValueVector>(*this, filename, plist::readValueVector);
}

namespace {
// A property list saved whole; one nested too deep to be read back is not
// saved (a log line says why), and the old file stays as it was.
bool writePropertyList(const FileUtils& files, const Value& root, const std::string& fullPath) {
  std::string error;
  const std::string text = plist::write(root, &error);
  if (text.empty()) {
    log("FileUtils: the property list for \"%s\" is not written: %s", logName(fullPath).c_str(), error.c_str());
    return false;
  }
  return files.writeStringToFile(text, fullPath);
}
}  // namespace

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const {
  return writePropertyList(*this, Value(dict), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const {
  return writePropertyList(*this, Value(array), fullPath);
}

bool FileUtils::removeFile(const std::string& filePath) const {
  _fullPathCache.clear();
  const std::string path = absoluteDirectory(filePath);
  if (::unlink(path.c_str()) == 0) return true;
  if (path.size() < PATH_MAX) return false;
  const ReachablePath at(path);
  return unlinkat(at.dir(), at.name(), 0) == 0;
}

bool FileUtils::renameFile(const std::string& dirPath, const std::string& oldName, const std::string& name) const {
  std::string dir = withSlash(dirPath);
  return renameFile(dir + oldName, dir + name);
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
  _fullPathCache.clear();
  if (oldFullPath.empty() || newFullPath.empty()) return false;
  if (::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0) return true;
  if (oldFullPath.size() < PATH_MAX && newFullPath.size() < PATH_MAX) return false;
  const ReachablePath from(oldFullPath), to(newFullPath);
  return renameat(from.dir(), from.name(), to.dir(), to.name()) == 0;
}

namespace {
// A directory at a path longer than the system takes whole, made through its
// folder as a save reaches its file: true when it is there.
[[gnu::noinline, gnu::cold]] bool makeLongPathDirectory(const std::string& path) {
  if (path.size() < PATH_MAX) return false;
  const ReachablePath at(path);
  return mkdirat(at.dir(), at.name(), 0755) == 0 || errno == EEXIST;
}
}  // namespace

bool FileUtils::createDirectory(const std::string& dirPath) const {
  if (dirPath.empty()) return false;
  std::string full = absoluteDirectory(dirPath);
  std::string path;
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '/') {
      if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST && !makeLongPathDirectory(path))
        return false;
    }
    if (i < full.size()) path += full[i];
  }
  return isDirectoryExist(full);
}

bool FileUtils::removeDirectory(const std::string& dirPath) const {
  if (dirPath.empty()) return false;
  std::string full = absoluteDirectory(dirPath);
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (!isDirectoryExist(full)) return false;
  _fullPathCache.clear();
  return removeTree(full);
}

long FileUtils::getFileSize(const std::string& filepath) const {
  std::string path = fullPathForFilename(filepath);
  struct stat st;
  if (path.empty() || !statReachable(path, &st)) return -1;
  return static_cast<long>(st.st_size);
}

namespace {
// The folder the writable path is made in, from the environment. A relative
// XDG_DATA_HOME or HOME is not used (relative to what the program was started
// in, saves would move with it): one line says so, once for each value.
std::string writableBase() {
  static std::mutex mutex;
  static std::unordered_set<std::string> refused;
  auto absolute = [](const char* name) -> const char* {
    const char* value = getenv(name);
    if (!value || !*value) return nullptr;
    if (*value == '/') return value;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string setting = std::string(name) + "=" + value;
    if (refused.insert(setting).second)
      log("%s is not an absolute path: %s (not used for the writable path)", name, logName(value).c_str());
    return nullptr;
  };
  if (const char* xdg = absolute("XDG_DATA_HOME")) return xdg;
  if (const char* home = absolute("HOME")) return std::string(home) + "/.local/share";
  return "/tmp";
}
}  // namespace

std::string FileUtils::getWritablePath() const {
  if (!_writablePath.empty()) return _writablePath;
  std::string path = writableBase() + "/lorvenhall/";
  createDirectory(path);
  return path;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
  _writablePath = withSlash(writablePath);
  if (!_writablePath.empty()) createDirectory(_writablePath);
}

void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

NS_CC_END
