#include "ArchiveUnpacker.h"

#include <minizip/unzip.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/CCCommon.h"

namespace cocos2d {
namespace extension {

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;  // without the trailing "/" of a folder
  bool folder = false;
};

// The unpacked bytes an archive may still give.
struct Budget {
  uint64_t total = 0;  // left of the whole archive's ceiling
  uint64_t entry = 0;  // the ceiling of one entry
};

std::string megabytes(uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

class ZipReader {
 public:
  explicit ZipReader(const std::string& path) : _zip(unzOpen64(path.c_str())) {}
  ~ZipReader() { close(); }
  void close() {
    if (_zip) unzClose(_zip);
    _zip = nullptr;
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  unzFile get() const { return _zip; }

 private:
  unzFile _zip;
};

// The names of every entry, in the archive's order; false when the archive
// cannot be listed or holds a name or an entry that is refused.
bool listEntries(unzFile zip, const std::string& stagingName, const std::function<bool(const std::string&)>& safeName,
                 const Budget& budget, uint64_t maxEntries, std::vector<Entry>& entries, std::string& error) {
  const std::string tooMany = "the archive holds more than " + std::to_string(maxEntries) + " entries";
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    error = "not a readable zip archive";
    return false;
  }
  if (global.number_entry > maxEntries) {
    error = tooMany;
    return false;
  }
  uint64_t declared = 0;
  int step = unzGoToFirstFile(zip);
  for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
    // The directory's own count may understate what it lists.
    if (entries.size() >= maxEntries) {
      error = tooMany;
      return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    Entry entry;
    entry.folder = !name.empty() && name.back() == '/';
    if (entry.folder) name.pop_back();
    if (!safeName(name) || name.compare(0, stagingName.size() + 1, stagingName + "/") == 0 || name == stagingName) {
      error = "the archive holds an entry outside its folder: " + logName(name);
      return false;
    }
    if (info.flag & 1) {
      error = "the archive holds an encrypted entry: " + logName(name);
      return false;
    }
    if (info.uncompressed_size > budget.entry) {
      error = "the archive holds an entry larger than " + megabytes(budget.entry) + " unpacked: " + logName(name);
      return false;
    }
    declared += info.uncompressed_size;
    if (declared > budget.total) {
      error = "the archive unpacks to more than " + megabytes(budget.total);
      return false;
    }
    entry.name = std::move(name);
    entries.push_back(std::move(entry));
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    error = "not a readable zip archive";
    return false;
  }
  return true;
}

// Writes the current entry's bytes to `path`, taking them from the budget;
// false when they do not read back whole with a good checksum or go past it.
bool extractCurrent(unzFile zip, const fs::path& path, Budget& budget, std::string& error) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = "an entry of the archive cannot be read";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(64 * 1024);
  uint64_t entryBytes = 0;
  bool over = false;
  int read = 0;
  while (out && (read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    entryBytes += static_cast<uint64_t>(read);
    if (entryBytes > budget.entry || static_cast<uint64_t>(read) > budget.total) {
      over = true;
      break;
    }
    budget.total -= static_cast<uint64_t>(read);
    out.write(buffer.data(), read);
  }
  bool written = static_cast<bool>(out);
  out.close();
  int closed = unzCloseCurrentFile(zip);
  if (over) {
    error = "the archive unpacks to more than its declared sizes allow";
    return false;
  }
  if (read < 0 || closed == UNZ_CRCERROR || closed != UNZ_OK) {
    error = closed == UNZ_CRCERROR ? "an entry of the archive fails its checksum" : "an entry of the archive is damaged";
    return false;
  }
  if (!written || !out) {
    error = "cannot write " + logName(path.string());
    return false;
  }
  return true;
}

}  // namespace

bool unpackZipArchive(const std::string& archive, const std::string& into,
                      const std::function<bool(const std::string&)>& safeName, const UnpackLimits& limits,
                      std::string& error) {
  static unsigned long s_counter = 0;
  std::error_code ec;
  ZipReader reader(archive);
  // The archive goes in every case (before its entries move into place: one
  // of them may have the archive's own name).
  struct RemoveArchive {
    ZipReader& reader;
    const std::string& path;
    bool done = false;
    ~RemoveArchive() { now(); }
    void now() {
      if (done) return;
      done = true;
      reader.close();
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } removeArchive{reader, archive};
  unzFile zip = reader.get();
  if (!zip) {
    error = "not a zip archive";
    return false;
  }
  const std::string stagingName = ".unpacking-" + std::to_string(getpid()) + "-" + std::to_string(++s_counter);
  std::vector<Entry> entries;
  Budget budget{limits.totalBytes, limits.entryBytes};
  if (!listEntries(zip, stagingName, safeName, budget, limits.entries, entries, error)) return false;

  const fs::path staging = fs::path(into) / stagingName;
  fs::remove_all(staging, ec);
  auto fail = [&](const std::string& why) {
    error = why;
    fs::remove_all(staging, ec);
    return false;
  };
  if (!fs::create_directories(staging, ec) || ec) return fail("cannot make a folder in " + into);

  // Everything to the staging folder first.
  int step = unzGoToFirstFile(zip);
  for (const Entry& entry : entries) {
    if (step != UNZ_OK) return fail("not a readable zip archive");
    fs::path target = staging / entry.name;
    fs::create_directories(entry.folder ? target : target.parent_path(), ec);
    if (ec) return fail("the archive's entries do not fit together: " + logName(entry.name));
    if (!entry.folder && !extractCurrent(zip, target, budget, error)) return fail(error);
    step = unzGoToNextFile(zip);
  }

  removeArchive.now();

  // Then into place, each file whole.
  for (const Entry& entry : entries) {
    fs::path target = fs::path(into) / entry.name;
    if (entry.folder) {
      fs::create_directories(target, ec);
      if (ec) return fail("cannot make the folder " + target.string());
      continue;
    }
    fs::path source = staging / entry.name;
    if (!fs::exists(source, ec)) continue;  // a name given twice: moved already
    fs::create_directories(target.parent_path(), ec);
    if (!ec) fs::rename(source, target, ec);
    if (ec) return fail("cannot write " + target.string());
  }
  fs::remove_all(staging, ec);
  return true;
}

}  // namespace extension
}  // namespace cocos2d
