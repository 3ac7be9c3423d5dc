#pragma once
// File access on the real file system. Relative names are looked up through
// the search paths, in order; the default search path is the directory the
// program was started in.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCData.h"
#include "base/CCValue.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class FileUtils {
 public:
  static FileUtils* getInstance();
  static void destroyInstance();
  virtual ~FileUtils();

  // The absolute path of an existing file, or "" when it is found nowhere.
  virtual std::string fullPathForFilename(const std::string& filename) const;
  virtual bool isFileExist(const std::string& filename) const;
  virtual bool isDirectoryExist(const std::string& dirPath) const;
  virtual bool isAbsolutePath(const std::string& path) const;
  // The whole file; null data when it cannot be read.
  virtual Data getDataFromFile(const std::string& filename) const;
  virtual std::string getStringFromFile(const std::string& filename) const;
  virtual bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
  virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;

  // Property lists; an unreadable or malformed file gives an empty container
  // (and a log line).
  virtual ValueMap getValueMapFromFile(const std::string& filename) const;
  virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;
  virtual bool removeFile(const std::string& filePath) const;
  virtual bool createDirectory(const std::string& dirPath) const;
  virtual long getFileSize(const std::string& filepath) const;

  void setSearchPaths(const std::vector<std::string>& searchPaths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
  // The directory relative search paths are resolved against (ends with "/").
  const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
  void setDefaultResourceRootPath(const std::string& path);

  // A directory the game may write to (ends with "/"); made when missing.
  virtual std::string getWritablePath() const;
  void setWritablePath(const std::string& writablePath);
  void purgeCachedEntries();

 protected:
  FileUtils();
  std::string normaliseDirectory(const std::string& path) const;

  std::vector<std::string> _searchPaths;
  std::string _defaultResRootPath;
  std::string _writablePath;
  mutable std::unordered_map<std::string, std::string> _fullPathCache;
};

NS_CC_END
