#include "platform/CCFileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

NS_CC_BEGIN

namespace {
FileUtils* s_fileUtils = nullptr;

bool regularFileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string currentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer)) return std::string(buffer) + "/";
  return "./";
}
}  // namespace

FileUtils* FileUtils::getInstance() {
  if (!s_fileUtils) s_fileUtils = new FileUtils();
  return s_fileUtils;
}

void FileUtils::destroyInstance() {
  delete s_fileUtils;
  s_fileUtils = nullptr;
}

FileUtils::FileUtils() : _defaultResRootPath(currentDirectory()) { _searchPaths.push_back(_defaultResRootPath); }

FileUtils::~FileUtils() = default;

std::string FileUtils::normaliseDirectory(const std::string& path) const {
  std::string dir = path;
  if (!isAbsolutePath(dir)) dir = _defaultResRootPath + dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  _defaultResRootPath = path;
  if (!_defaultResRootPath.empty() && _defaultResRootPath.back() != '/') _defaultResRootPath += '/';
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

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return regularFileExists(filename) ? filename : "";
  auto cached = _fullPathCache.find(filename);
  if (cached != _fullPathCache.end()) {
    if (regularFileExists(cached->second)) return cached->second;
    _fullPathCache.erase(cached);
  }
  for (const auto& dir : _searchPaths) {
    std::string candidate = dir + filename;
    if (regularFileExists(candidate)) {
      _fullPathCache[filename] = candidate;
      return candidate;
    }
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  struct stat st;
  std::string path = isAbsolutePath(dirPath) ? dirPath : _defaultResRootPath + dirPath;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
  Data data;
  std::string path = fullPathForFilename(filename);
  if (path.empty()) return data;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return data;
  if (fseek(file, 0, SEEK_END) == 0) {
    long size = ftell(file);
    if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
      auto* bytes = static_cast<unsigned char*>(malloc(size));
      size_t read = fread(bytes, 1, size, file);
      if (read == static_cast<size_t>(size))
        data.fastSet(bytes, size);
      else
        free(bytes);
    }
  }
  fclose(file);
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  return getDataFromFile(filename).toString();
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
  FILE* file = fopen(fullPath.c_str(), "wb");
  if (!file) return false;
  size_t size = static_cast<size_t>(data.getSize());
  bool ok = size == 0 || fwrite(data.getBytes(), 1, size, file) == size;
  ok = (fclose(file) == 0) && ok;
  _fullPathCache.clear();
  return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
  Data data;
  data.copy(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return writeDataToFile(data, fullPath);
}

bool FileUtils::removeFile(const std::string& filePath) const {
  _fullPathCache.clear();
  return ::remove(filePath.c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
  std::string path;
  for (size_t i = 0; i <= dirPath.size(); ++i) {
    if (i == dirPath.size() || dirPath[i] == '/') {
      if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < dirPath.size()) path += dirPath[i];
  }
  return true;
}

long FileUtils::getFileSize(const std::string& filepath) const {
  std::string path = fullPathForFilename(filepath);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

std::string FileUtils::getWritablePath() const {
  if (!_writablePath.empty()) return _writablePath;
  std::string base;
  if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = getenv("HOME"); home && *home)
    base = std::string(home) + "/.local/share";
  else
    base = "/tmp";
  std::string path = base + "/lorvenhall/";
  createDirectory(path);
  return path;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
  _writablePath = writablePath;
  if (!_writablePath.empty() && _writablePath.back() != '/') _writablePath += '/';
  if (!_writablePath.empty()) createDirectory(_writablePath);
}

void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const { return ValueMap(); }
ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize) const { return ValueMap(); }

NS_CC_END
