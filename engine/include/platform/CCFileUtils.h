#pragma once
// File access on the real file system. Relative names are looked up through
// the search paths, in order, and inside each search path through the
// resolution directories, in order; the default search path is the directory
// the program was started in and the default resolution order is [""].
// A filename lookup dictionary (loadFilenameLookupDictionaryFromFile) may
// rename a file before the search. Found paths are cached per name until the
// search configuration changes or a file is written, renamed or removed.
//
// Property lists (value maps and value vectors) are read and written as
// Apple property-list XML.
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
  // Makes `delegate` the instance (the old one is deleted unless it is the
  // same); null only deletes the instance, and the next getInstance makes a
  // fresh one.
  static void setDelegate(FileUtils* delegate);
  // The instance when there is one (never makes one).
  static FileUtils* peekInstance();
  virtual ~FileUtils();

  // The absolute path of an existing file, or "" when it is found nowhere.
  virtual std::string fullPathForFilename(const std::string& filename) const;
  // `filename` in the directory of `relativeFile` (whose part after the last
  // "/" is dropped); an absolute `filename` is returned as it is.
  virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const;
  virtual bool isFileExist(const std::string& filename) const;
  virtual bool isDirectoryExist(const std::string& dirPath) const;
  virtual bool isAbsolutePath(const std::string& path) const;
  // The lower-cased extension with its dot ("" when the name has none).
  virtual std::string getFileExtension(const std::string& filePath) const;
  // The name in the form the platform's fopen wants (unchanged here).
  virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

  // The whole file; null data when it cannot be read.
  virtual Data getDataFromFile(const std::string& filename) const;
  virtual std::string getStringFromFile(const std::string& filename) const;
  // The writers replace a file whole or not at all: the new content goes to
  // a new file beside it (a hidden name in the same directory), written
  // whole, which then takes the old one's place; a failed write (a full
  // disk) leaves the old file as it was and says false. A file that cannot
  // be replaced so (no room for the old and the new file at once, no free
  // inode, another user's file in a sticky directory, a file mounted on its
  // path) is written in its place when its new content fits there. The path
  // is taken as given (a relative one from the working directory); through a
  // symbolic link the file it leads to is replaced. A replaced file keeps its
  // permissions; a new one gets those of any new file (0666 less the umask).
  // What is not a regular file (a device, a pipe) is written into.
  virtual bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
  virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;

  // Property lists; an unreadable or malformed file gives an empty container
  // (and a log line).
  virtual ValueMap getValueMapFromFile(const std::string& filename) const;
  virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;
  virtual ValueVector getValueVectorFromFile(const std::string& filename) const;
  virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeValueMapToFile(dict, fullPath);
  }
  virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
  virtual bool writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const;

  virtual bool removeFile(const std::string& filePath) const;
  // `dirPath` + old name to `dirPath` + new name.
  virtual bool renameFile(const std::string& dirPath, const std::string& oldName, const std::string& name) const;
  virtual bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
  // Makes the directory and every missing parent.
  virtual bool createDirectory(const std::string& dirPath) const;
  // Removes the directory with everything in it.
  virtual bool removeDirectory(const std::string& dirPath) const;
  // Bytes of the file, or -1 when it is found nowhere.
  virtual long getFileSize(const std::string& filepath) const;

  virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
  virtual void addSearchPath(const std::string& path, bool front = false);
  virtual const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
  virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
  virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
  virtual const std::vector<std::string>& getSearchResolutionsOrder() const { return _searchResolutionsOrder; }
  // The directory relative search paths are resolved against (ends with "/").
  const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
  void setDefaultResourceRootPath(const std::string& path);

  // Name -> replacement name, consulted before the search.
  void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
  // Reads the dictionary from the "filenames" entry of a property list.
  virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);

  // A directory the game may write to (ends with "/"); made when missing.
  virtual std::string getWritablePath() const;
  void setWritablePath(const std::string& writablePath);
  void purgeCachedEntries();

  void setPopupNotify(bool notify) { _popupNotify = notify; }
  bool isPopupNotify() const { return _popupNotify; }

 protected:
  FileUtils();
  std::string normaliseDirectory(const std::string& path) const;
  std::string lookupName(const std::string& filename) const;
  std::string absoluteDirectory(const std::string& dirPath) const;

  std::vector<std::string> _searchPaths;
  std::vector<std::string> _searchResolutionsOrder;
  std::string _defaultResRootPath;
  std::string _writablePath;
  ValueMap _filenameLookupDict;
  bool _popupNotify = true;
  mutable std::unordered_map<std::string, std::string> _fullPathCache;
};

NS_CC_END
