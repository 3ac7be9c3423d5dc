// The stand-in's property-list reader and writer, its SAX parser and the
// file operations whose native side is the point.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_checks.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlist.h"
#include "platform/CCSAXParser.h"

using namespace cocos2d;

namespace {

std::string tempDir() {
  char pattern[] = "/tmp/files_engine_XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

ValueMap readMap(const std::string& text, bool* ok = nullptr) {
  ValueMap map;
  bool read = plist::readValueMap(text.data(), text.size(), &map);
  if (ok) *ok = read;
  return map;
}

}  // namespace

TEST(PlistEngine, EveryValueKindRoundTrips) {
  ValueMap map;
  map["byte"] = Value(static_cast<unsigned char>(200));
  map["int"] = Value(-2147483647 - 1);
  map["unsigned"] = Value(4000000000u);
  map["float"] = Value(0.1f);
  map["double"] = Value(0.1);
  map["tiny"] = Value(5e-324);
  map["bool"] = Value(false);
  map["text"] = Value("<a> & \"b\" ]]> \t\n end");
  map["vector"] = Value(ValueVector{Value(1), Value("x"), Value(ValueVector{})});
  ValueMapIntKey intKeys;
  intKeys[7] = Value("seven");
  map["intKeys"] = Value(intKeys);
  map["null"] = Value();

  bool ok = false;
  ValueMap back = readMap(plist::write(Value(map)), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back.count("null"), 0u) << "null values are left out";
  EXPECT_EQ(back["byte"].asInt(), 200);
  EXPECT_EQ(back["int"].asInt(), -2147483647 - 1);
  EXPECT_EQ(back["unsigned"].getType(), Value::Type::DOUBLE) << "beyond int range";
  EXPECT_EQ(back["unsigned"].asDouble(), 4000000000.0);
  EXPECT_EQ(back["float"].asFloat(), 0.1f);
  EXPECT_EQ(back["double"].asDouble(), 0.1);
  EXPECT_EQ(back["tiny"].asDouble(), 5e-324);
  EXPECT_EQ(back["bool"].getType(), Value::Type::BOOLEAN);
  EXPECT_EQ(back["text"].asString(), "<a> & \"b\" ]]> \t\n end");
  ASSERT_EQ(back["vector"].asValueVector().size(), 3u);
  EXPECT_EQ(back["vector"].asValueVector()[1].asString(), "x");
  EXPECT_EQ(back["intKeys"].asValueMap()["7"].asString(), "seven");
}

// The layout earlier versions wrote, byte for byte; carriage returns and
// texts of white space alone begin with character references, and read back.
TEST(PlistEngine, TheLayoutOfEarlierVersionsWithReferencesWhereTextWouldChange) {
  ValueMap map{{"", Value("e")},  {"   ", Value(1)},  {"cr", Value("a\r\nb\rc\n")}, {"on", Value(true)},
               {"none", Value()}, {"list", Value(ValueVector{Value(), Value(ValueMap{})})},
               {"text", Value(" <a> & b ")}};
  const std::string text = plist::write(Value(map));
  const std::string header =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "    <dict>\n";
  ASSERT_EQ(text.substr(0, header.size()), header);
  const std::string footer = "    </dict>\n</plist>\n";
  ASSERT_EQ(text.substr(text.size() - footer.size()), footer);
  // The map's order is its own: compare the entries (each from its key on)
  // as a set.
  const std::string body = text.substr(header.size(), text.size() - header.size() - footer.size());
  std::vector<std::string> entries;
  for (size_t at = 0; at < body.size();) {
    size_t next = body.find("        <key>", at + 1);
    if (next == std::string::npos) next = body.size();
    entries.push_back(body.substr(at, next - at));
    at = next;
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "        <key>&#32;  </key>\n        <integer>1</integer>\n",
                         "        <key></key>\n        <string>e</string>\n",
                         "        <key>cr</key>\n        <string>a&#13;\nb&#13;c\n</string>\n",
                         "        <key>list</key>\n        <array>\n            <dict/>\n        </array>\n",
                         "        <key>on</key>\n        <true/>\n",
                         "        <key>text</key>\n        <string> &lt;a&gt; &amp; b </string>\n",
                     }));
  ValueMap back = readMap(text);
  EXPECT_EQ(back.size(), 6u);
  EXPECT_EQ(back[""].asString(), "e");
  EXPECT_EQ(back["   "].asInt(), 1);
  EXPECT_EQ(back["cr"].asString(), "a\r\nb\rc\n");
  EXPECT_EQ(back["text"].asString(), " <a> & b ");
}

TEST(PlistEngine, RealsAreWrittenWithTheFewestDigits) {
  std::string text = plist::write(Value(ValueVector{Value(0.1f), Value(0.1), Value(1e21), Value(-0.0)}));
  EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos) << text;
  EXPECT_NE(text.find("<real>1e+21</real>"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.10000000"), std::string::npos) << text;
}

TEST(PlistEngine, MalformedTextIsRefusedAndLeavesTheOutputAlone) {
  std::string deep = "<plist>";
  for (int i = 0; i < 300; ++i) deep += "<dict>";
  for (int i = 0; i < 300; ++i) deep += "</dict>";
  deep += "</plist>";
  const std::vector<std::string> cases = {
      "",
      "<plist><dict><key>a</key><string>x</string>",
      "<plist><array/></plist>",  // not a dict
      "not xml",
      std::string(200, '<'),
      deep,  // deeper than the XML library's limit
  };
  for (const std::string& text : cases) {
    ValueMap map{{"kept", Value(1)}};
    EXPECT_FALSE(plist::readValueMap(text.data(), text.size(), &map)) << text.substr(0, 40);
    EXPECT_EQ(map.size(), 1u);
  }
  // Keys without values and values without keys are skipped.
  bool ok = false;
  ValueMap map = readMap("<plist><dict><key>a</key><key>b</key><integer>2</integer><string>lone</string>"
                         "<key>c</key></dict></plist>", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map["b"].asInt(), 2);
}

namespace {
struct Recorder : SAXDelegator {
  std::vector<std::string> events;
  void startElement(void*, const char* name, const char** atts) override {
    std::string e = std::string("<") + name;
    for (; atts && *atts; atts += 2) e += std::string(" ") + atts[0] + "=" + atts[1];
    events.push_back(e);
  }
  void endElement(void*, const char* name) override { events.push_back(std::string("/") + name); }
  void textHandler(void*, const char* s, size_t len) override { events.push_back("'" + std::string(s, len) + "'"); }
};
}  // namespace

TEST(SaxEngine, EventsInDocumentOrder) {
  SAXParser parser;
  EXPECT_TRUE(parser.init("UTF-8"));
  EXPECT_FALSE(parser.init("UTF-16"));
  EXPECT_FALSE(parser.init(nullptr));
  const std::string text = "<a x=\"1\"><b>t&amp;u</b><c/></a>";
  EXPECT_FALSE(parser.parse(text.data(), text.size())) << "no delegator";
  Recorder recorder;
  parser.setDelegator(&recorder);
  ASSERT_TRUE(parser.parse(text.data(), text.size()));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"<a x=1", "<b", "'t&u'", "/b", "<c", "/c", "/a"}));
  recorder.events.clear();
  EXPECT_FALSE(parser.parse("<a><b></a>", 10));
  EXPECT_TRUE(recorder.events.empty());
}

TEST(FilesEngine, RemoveDirectoryDoesNotFollowLinks) {
  FileUtils* files = FileUtils::getInstance();
  const std::string dir = tempDir();
  ASSERT_TRUE(files->createDirectory(dir + "keep"));
  ASSERT_TRUE(files->writeStringToFile("precious", dir + "keep/file.txt"));
  ASSERT_TRUE(files->createDirectory(dir + "doomed/inner"));
  ASSERT_EQ(symlink((dir + "keep").c_str(), (dir + "doomed/inner/link").c_str()), 0);
  EXPECT_TRUE(files->removeDirectory(dir + "doomed"));
  EXPECT_FALSE(files->isDirectoryExist(dir + "doomed"));
  EXPECT_EQ(files->getStringFromFile(dir + "keep/file.txt"), "precious");
  EXPECT_TRUE(files->removeDirectory(dir));
}

TEST(FilesEngine, DataAndStringsOfEmptyAndBinaryFiles) {
  FileUtils* files = FileUtils::getInstance();
  const std::string dir = tempDir();
  ASSERT_TRUE(files->writeStringToFile("", dir + "empty"));
  EXPECT_TRUE(files->isFileExist(dir + "empty"));
  EXPECT_EQ(files->getFileSize(dir + "empty"), 0);
  EXPECT_TRUE(files->getDataFromFile(dir + "empty").isNull());
  EXPECT_EQ(files->getStringFromFile(dir + "empty"), "");
  const std::string binary("a\0b\0", 4);
  ASSERT_TRUE(files->writeStringToFile(binary, dir + "bin"));
  EXPECT_EQ(files->getStringFromFile(dir + "bin"), binary);
  EXPECT_EQ(files->getDataFromFile(dir + "bin").getSize(), 4);
  // A directory is not a file.
  EXPECT_FALSE(files->isFileExist(dir));
  EXPECT_TRUE(files->getDataFromFile(dir).isNull());
  EXPECT_TRUE(files->removeDirectory(dir));
}

// Saves replaced on a disk that fills up: each writer leaves either the old
// file whole (and says false) or the new one whole (and says true), and no
// temporary file beside it. The disk is a 4 MB tmpfs filled up to a little
// room, mounted in a mount namespace of a child process where the process
// may mount; in every environment the same writes also run in a child
// whose file size limit (RLIMIT_FSIZE, SIGXFSZ ignored) stops them mid-file.
namespace {

enum class FullDisk { kSmallTmpfs, kFileSizeLimit };

struct SaveWriter {
  const char* name;
  // The bytes the writer puts in a file for content `round` (0 old, 1 new).
  std::string (*bytes)(int round);
  bool (*write)(int round, const std::string& path);
};

// A content of about `size` bytes that differs by round.
std::string saveText(int round, size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "round " + std::to_string(round) + " line " + std::to_string(i) + "\n";
  return text;
}

ValueMap saveMap(int round, int entries) {
  ValueMap map;
  for (int i = 0; i < entries; ++i) {
    map["entry" + std::to_string(i)] =
        Value(ValueMap{{"round", Value(round)}, {"name", Value(saveText(round, 40))}, {"x", Value(i * 0.5)}});
  }
  return map;
}

// New contents are larger than old ones: 180,000 and 200,000 bytes of text
// or data, property lists of about the same size.
const size_t kTextBytes[2] = {180000, 200000};
const int kMapEntries[2] = {1100, 1250};

const SaveWriter kSaveWriters[] = {
    {"writeStringToFile", [](int round) { return saveText(round, kTextBytes[round]); },
     [](int round, const std::string& path) {
       return FileUtils::getInstance()->writeStringToFile(saveText(round, kTextBytes[round]), path);
     }},
    {"writeDataToFile", [](int round) { return saveText(round + 2, kTextBytes[round]); },
     [](int round, const std::string& path) {
       const std::string text = saveText(round + 2, kTextBytes[round]);
       Data data;
       data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
       return FileUtils::getInstance()->writeDataToFile(data, path);
     }},
    {"writeToFile", [](int round) { return plist::write(Value(saveMap(round, kMapEntries[round]))); },
     [](int round, const std::string& path) {
       return FileUtils::getInstance()->writeToFile(saveMap(round, kMapEntries[round]), path);
     }},
    {"writeValueMapToFile", [](int round) { return plist::write(Value(saveMap(round + 2, kMapEntries[round]))); },
     [](int round, const std::string& path) {
       return FileUtils::getInstance()->writeValueMapToFile(saveMap(round + 2, kMapEntries[round]), path);
     }},
    {"writeValueVectorToFile",
     [](int round) { return plist::write(Value(ValueVector{Value(saveMap(round, kMapEntries[round]))})); },
     [](int round, const std::string& path) {
       return FileUtils::getInstance()->writeValueVectorToFile(ValueVector{Value(saveMap(round, kMapEntries[round]))},
                                                               path);
     }},
};

std::string fileBytes(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
  }
  return text;
}

// The names in a directory other than "." and "..".
std::vector<std::string> directoryNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Fills the file system of `dir` with a file "filler" and then frees about
// `room` bytes of it; false when the file system did not fill.
bool fillUpTo(const std::string& dir, size_t room) {
  const std::string path = dir + "filler";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const std::string block(65536, 'f');
  off_t size = 0;
  for (;;) {
    const ssize_t written = write(fd, block.data(), block.size());
    if (written <= 0) break;
    size += written;
  }
  const bool full = errno == ENOSPC && ftruncate(fd, size > static_cast<off_t>(room) ? size - room : 0) == 0;
  close(fd);
  return full;
}

using testhost::inChild;
using testhost::privateMounts;

// The child's checks of one writer: the new content written where there is
// no room for it, then where there is. Gives what went wrong, "" when
// nothing did; "mount: ..." when the tmpfs could not be had.
std::string replaceOnFullDisk(FullDisk way, const SaveWriter& writer, const std::string& dir) {
  const std::string path = dir + "save.dat";
  const std::string before = writer.bytes(0), after = writer.bytes(1);
  if (way == FullDisk::kSmallTmpfs) {
    const std::string mounts = privateMounts();
    if (!mounts.empty()) return mounts;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") != 0) return std::string("mount: tmpfs: ") + strerror(errno);
  }
  if (!writer.write(0, path) || fileBytes(path) != before) return "the old save was not written";
  std::string report;
  // Where the new content does not fit: beside the old file (about half of
  // it), nor in its place (half of what it adds to the old one).
  if (way == FullDisk::kSmallTmpfs) {
    if (!fillUpTo(dir, (after.size() - before.size()) / 2)) return "the tmpfs did not fill up";
  } else {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = after.size() / 2;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const bool wrote = writer.write(1, path);
  const std::string now = fileBytes(path);
  if (wrote) report += "the write that had no room said it succeeded; ";
  if (now != before) report += "the old save is no longer whole (" + std::to_string(now.size()) + " bytes); ";
  // With room for it.
  if (way == FullDisk::kSmallTmpfs) {
    unlink((dir + "filler").c_str());
  } else {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (!writer.write(1, path)) report += "the write with room failed; ";
  if (fileBytes(path) != after) report += "the new save is not whole; ";
  const std::vector<std::string> names = directoryNames(dir);
  if (names != std::vector<std::string>{"save.dat"}) {
    report += "files left beside the save:";
    for (const auto& name : names) report += " " + name;
  }
  return report;
}

std::string inChild(FullDisk way, const SaveWriter& writer, const std::string& dir) {
  return inChild([&] { return replaceOnFullDisk(way, writer, dir); });
}

}  // namespace

TEST(FilesEngine, SavesReplacedWhenAFileSizeLimitStopsTheWrite) {
  for (const SaveWriter& writer : kSaveWriters) {
    const std::string dir = tempDir();
    EXPECT_EQ(inChild(FullDisk::kFileSizeLimit, writer, dir), "") << writer.name;
    FileUtils::getInstance()->removeDirectory(dir);
  }
}

TEST(FilesEngine, SavesReplacedOnAFullTmpfs) {
  for (const SaveWriter& writer : kSaveWriters) {
    const std::string dir = tempDir();
    const std::string report = inChild(FullDisk::kSmallTmpfs, writer, dir);
    FileUtils::getInstance()->removeDirectory(dir);
    // Where no file system may be mounted, the file size limit's test above
    // makes the writes fail mid-file.
    if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << report;
    EXPECT_EQ(report, "") << writer.name;
  }
}

// What a replaced file keeps: the path it was written by (a relative one
// from the working directory), its permissions, the links to it, and
// what is not a regular file stays what it was.
TEST(FilesEngine, ReplacedFilesKeepTheirPlaceAndPermissions) {
  FileUtils* files = FileUtils::getInstance();
  const std::string dir = tempDir();
  auto mode = [](const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode) : -1;
  };

  // A new file gets the mode of any new file; an old one keeps its own.
  const mode_t mask = umask(027);
  ASSERT_TRUE(files->writeStringToFile("new", dir + "fresh.txt"));
  EXPECT_EQ(mode(dir + "fresh.txt"), S_IFREG | 0640);
  umask(mask);
  ASSERT_EQ(chmod((dir + "fresh.txt").c_str(), 0604), 0);
  ASSERT_TRUE(files->writeStringToFile("again", dir + "fresh.txt"));
  EXPECT_EQ(mode(dir + "fresh.txt"), S_IFREG | 0604);
  EXPECT_EQ(fileBytes(dir + "fresh.txt"), "again");

  // Through symbolic links (relative, chained, and one to a file not made
  // yet) the file they lead to is replaced; the links stay links.
  ASSERT_EQ(symlink("fresh.txt", (dir + "link1").c_str()), 0);
  ASSERT_EQ(symlink((dir + "link1").c_str(), (dir + "link2").c_str()), 0);
  ASSERT_TRUE(files->writeStringToFile("through links", dir + "link2"));
  EXPECT_TRUE(S_ISLNK(mode(dir + "link1")) && S_ISLNK(mode(dir + "link2")));
  EXPECT_EQ(fileBytes(dir + "fresh.txt"), "through links");
  EXPECT_EQ(mode(dir + "fresh.txt"), S_IFREG | 0604);
  ASSERT_EQ(symlink("later.txt", (dir + "dangling").c_str()), 0);
  ASSERT_TRUE(files->writeStringToFile("made", dir + "dangling"));
  EXPECT_TRUE(S_ISLNK(mode(dir + "dangling")));
  EXPECT_EQ(fileBytes(dir + "later.txt"), "made");
  ASSERT_EQ(symlink("loop", (dir + "loop").c_str()), 0);
  EXPECT_FALSE(files->writeStringToFile("x", dir + "loop"));
  EXPECT_TRUE(S_ISLNK(mode(dir + "loop")));

  // A relative path is relative to the working directory.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const bool relative = files->writeStringToFile("relative", "rel.txt");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(relative);
  EXPECT_EQ(fileBytes(dir + "rel.txt"), "relative");

  // A directory is not written; a pipe is written into, and stays a pipe.
  ASSERT_TRUE(files->createDirectory(dir + "sub"));
  EXPECT_FALSE(files->writeStringToFile("x", dir + "sub"));
  EXPECT_FALSE(files->writeStringToFile("x", dir + "sub/"));
  EXPECT_TRUE(files->isDirectoryExist(dir + "sub"));
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
  const int reader = open((dir + "pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(files->writeStringToFile("piped", dir + "pipe"));
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  EXPECT_STREQ(got, "piped");
  close(reader);
  EXPECT_TRUE(S_ISFIFO(mode(dir + "pipe")));

  // Nothing else was left in the directory.
  EXPECT_EQ(directoryNames(dir), (std::vector<std::string>{"dangling", "fresh.txt", "later.txt", "link1", "link2",
                                                           "loop", "pipe", "rel.txt", "sub"}));
  EXPECT_TRUE(files->removeDirectory(dir));
}

// Saves that cannot be replaced by a rename are written in place, as long as
// the new content fits there: a file mounted on its path, another user's
// file in a shared sticky directory, a save with no room beside it for a
// second copy or no free inode. A path as long as the system allows has a
// temporary too.
namespace {

// What went wrong saving `text` over `path` with every writer ("" when
// nothing did): each says true, the file holds the new content, and the
// directory holds what it held before.
std::string savesOver(const std::string& path, const std::string& dir) {
  std::string report;
  const std::vector<std::string> before = directoryNames(dir);
  for (const SaveWriter& writer : kSaveWriters) {
    if (!writer.write(1, path)) report += std::string(writer.name) + " said false (" + strerror(errno) + "); ";
    if (fileBytes(path) != writer.bytes(1)) report += std::string(writer.name) + " did not write it whole; ";
  }
  if (directoryNames(dir) != before) report += "files were left beside the save; ";
  return report;
}

// Runs `checks` in a child where another file ("elsewhere.dat" in `dir`) is
// mounted on `path` (both saved as "old" first), so that saves of `path`
// are written in place; the report it gives, "mount: ..." when the child
// may not mount.
template <class Checks>
std::string withAFileMountedOn(const std::string& path, const std::string& dir, Checks checks) {
  const std::string source = dir + "elsewhere.dat";
  if (!FileUtils::getInstance()->writeStringToFile("old", path) ||
      !FileUtils::getInstance()->writeStringToFile("old", source))
    return "the old saves were not written";
  return inChild([&]() -> std::string {
    const std::string mounts = privateMounts();
    if (!mounts.empty()) return mounts;
    if (mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("mount: bind: ") + strerror(errno);
    return checks();
  });
}

}  // namespace

TEST(FilesEngine, SavesOverAFileMountedOnItsPath) {
  const std::string dir = tempDir();
  const std::string path = dir + "save.dat", source = dir + "elsewhere.dat";
  const std::string report = withAFileMountedOn(path, dir, [&] {
    std::string checks = savesOver(path, dir);
    // The file mounted there holds it too.
    if (fileBytes(source) != fileBytes(path)) checks += "the mounted file does not hold the save; ";
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no file can be mounted here: " << report;
  EXPECT_EQ(report, "");
}

// Saves of a file that can only be written in place (a file mounted on its
// path): a save written in place holds a lock the host's readers wait for,
// and waits for those reading it, so every read gives one save whole: a
// reader meeting a save held half written, a save meeting a reader, and two
// games saving by turns, read all the while (the saves differ in length, so
// a torn read shows).
TEST(FilesEngine, SavesWrittenInPlaceAreReadWhole) {
  const std::string dir = tempDir();
  const std::string path = dir + "save.dat";
  const std::string report = withAFileMountedOn(path, dir, [&]() -> std::string {
    FileUtils* files = FileUtils::getInstance();
    std::string checks;
    const struct timespec aWhile = {0, 200000000};
    // A save held mid-write (its lock taken, half of it in): a reader waits
    // for the rest.
    {
      const int writing = open(path.c_str(), O_WRONLY | O_TRUNC);
      if (writing < 0 || flock(writing, LOCK_EX) != 0 || write(writing, "half", 4) != 4) return "no lock";
      std::string got;
      std::thread reader([&] { got = files->getStringFromFile(path); });
      nanosleep(&aWhile, nullptr);
      if (write(writing, " and the rest", 13) != 13) return "no write";
      close(writing);
      reader.join();
      if (got != "half and the rest") checks += "a save half written was read: \"" + got + "\"; ";
    }
    // A file being read: a save in place waits for the reader.
    {
      const int reading = open(path.c_str(), O_RDONLY);
      if (reading < 0 || flock(reading, LOCK_SH) != 0) return "no lock";
      const pid_t game = fork();
      if (game == 0) {
        close(reading);  // the lock is the reader's, not this game's
        _exit(files->writeStringToFile("saved whole", path) ? 0 : 1);
      }
      nanosleep(&aWhile, nullptr);
      if (fileBytes(path) != "half and the rest") checks += "a save was written while the file was read; ";
      close(reading);
      int status = 0;
      waitpid(game, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fileBytes(path) != "saved whole")
        checks += "the save waiting for a reader was not written; ";
    }
    // Two games saving by turns, read all the while.
    const std::string saves[2] = {saveText(1, 400000), saveText(2, 100000)};
    pid_t games[2];
    for (int game = 0; game < 2; ++game) {
      games[game] = fork();
      if (games[game] == 0) {
        bool ok = true;
        for (int save = 0; save < 200; ++save) ok = FileUtils::getInstance()->writeStringToFile(saves[game], path) && ok;
        _exit(ok ? 0 : 1);
      }
    }
    int reads = 0, torn = 0, running = 2;
    while (running > 0) {
      for (pid_t& game : games) {
        int status = 0;
        if (game > 0 && waitpid(game, &status, WNOHANG) == game) {
          if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) checks += "a save said false; ";
          game = 0;
          --running;
        }
      }
      // Both readers, by turns.
      std::string text;
      if (reads % 2 == 0) {
        text = files->getStringFromFile(path);
      } else {
        const Data data = files->getDataFromFile(path);
        if (!data.isNull()) text.assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
      }
      if (text != saves[0] && text != saves[1] && text != "saved whole") ++torn;
      ++reads;
      // A game reads its save now and then, not without end.
      const struct timespec pause = {0, 200000};
      nanosleep(&pause, nullptr);
    }
    if (torn > 0) checks += std::to_string(torn) + " of " + std::to_string(reads) + " reads torn; ";
    if (fileBytes(path) != saves[0] && fileBytes(path) != saves[1]) checks += "the last save is not whole; ";
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no file can be mounted here: " << report;
  EXPECT_EQ(report, "");
}

// A file another program holds locked (its flock, as a save written in place
// takes it) is waited for five seconds at most, by the clock: a save written
// in place then gives false and leaves the file as it was, a read reads it as
// it is, and each says so in one line; a lock let go within that time is
// waited for, and the wait is told in a line too. The saves go to a file
// mounted on its path (written in place, under the lock).
namespace {

// A process holding an exclusive flock on a file until release().
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int held[2];
    if (pipe(held) != 0) return;
    if (pipe(_release) != 0) {
      close(held[0]);
      close(held[1]);
      return;
    }
    _pid = fork();
    if (_pid == 0) {
      close(held[0]);
      close(_release[1]);
      const int fd = open(path.c_str(), O_RDONLY);
      const char locked = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      char end;
      _exit(write(held[1], &locked, 1) == 1 && read(_release[0], &end, 1) >= 0 ? 0 : 1);
    }
    close(held[1]);
    close(_release[0]);
    char locked = 'n';
    _held = _pid > 0 && read(held[0], &locked, 1) == 1 && locked == 'y';
    close(held[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { release(); }
  bool held() const { return _held; }
  void release() {
    if (_release[1] >= 0) close(_release[1]);
    _release[1] = -1;
    if (_pid > 0) waitpid(_pid, nullptr, 0);
    _pid = -1;
  }

 private:
  pid_t _pid = -1;
  int _release[2] = {-1, -1};
  bool _held = false;
};

// A save and both readers of `path` at once, in threads; what each gave.
struct LockedCalls {
  bool saved = false;
  std::string text, data;
};

template <class Meanwhile>
LockedCalls callLocked(const std::string& path, const std::string& save, Meanwhile meanwhile) {
  FileUtils* files = FileUtils::getInstance();
  LockedCalls calls;
  std::thread saving([&] { calls.saved = files->writeStringToFile(save, path); });
  std::thread readingText([&] { calls.text = files->getStringFromFile(path); });
  std::thread readingData([&] {
    const Data data = files->getDataFromFile(path);
    if (!data.isNull()) calls.data.assign(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
  });
  meanwhile();
  saving.join();
  readingText.join();
  readingData.join();
  return calls;
}

}  // namespace

TEST(FilesEngine, AFileLockedByAnotherProgramIsWaitedForFiveSecondsAtMost) {
  const std::string dir = tempDir();
  const std::string path = dir + "save.dat";
  const std::string report = withAFileMountedOn(path, dir, [&]() -> std::string {
    std::mutex linesLock;
    std::vector<std::string> lines;
    setLogEcho(false);
    setLogSink([&](const std::string& line) {
      std::lock_guard<std::mutex> hold(linesLock);
      lines.push_back(line);
    });
    std::string checks;
    const std::string shown = "FileUtils: \"" + path + "\" ";
    // Held throughout: each call gives up once, after the bound (by the
    // clock; it is checked loosely from above).
    {
      LockHolder holder(path);
      if (!holder.held()) return "no lock";
      const auto start = std::chrono::steady_clock::now();
      const LockedCalls calls = callLocked(path, "new", [] {});
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (calls.saved) checks += "the save said true; ";
      if (fileBytes(path) != "old") checks += "the file changed; ";
      if (calls.text != "old" || calls.data != "old") checks += "the reads did not read the file as it is; ";
      if (took < 5 || took > 30) checks += "the calls ended after " + std::to_string(took) + " s; ";
      std::sort(lines.begin(), lines.end());
      const std::vector<std::string> expected = {
          shown + "is locked by another program; the read waited 5 s for it and reads the file as it is",
          shown + "is locked by another program; the read waited 5 s for it and reads the file as it is",
          shown + "is locked by another program; the save waited 5 s for it and is refused (the file is as it was)",
      };
      if (lines != expected) {
        checks += "lines:";
        for (const auto& line : lines) checks += " [" + line + "]";
        checks += "; ";
      }
    }
    // Let go after a second: each call waits for it, and tells of the wait.
    {
      lines.clear();
      LockHolder holder(path);
      if (!holder.held()) return "no lock";
      const LockedCalls calls = callLocked(path, "new", [&] {
        const struct timespec second = {1, 0};
        nanosleep(&second, nullptr);
        holder.release();
      });
      if (!calls.saved || fileBytes(path) != "new") checks += "the save after the wait was not made; ";
      for (const std::string& read : {calls.text, calls.data})
        if (read != "old" && read != "new") checks += "a read after the wait gave \"" + read + "\"; ";
      std::sort(lines.begin(), lines.end());
      const char* const kinds[] = {"read", "read", "save"};
      bool told = lines.size() == 3;
      for (size_t i = 0; told && i < 3; ++i) {
        const std::string start = shown + "was locked by another program; the " + kinds[i] + " waited ";
        told = lines[i].compare(0, start.size(), start) == 0 && lines[i].size() > start.size() + 9 &&
               lines[i].compare(lines[i].size() - 9, 9, " s for it") == 0;
      }
      if (!told) {
        checks += "lines after the wait:";
        for (const auto& line : lines) checks += " [" + line + "]";
        checks += "; ";
      }
    }
    setLogSink(nullptr);
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no file can be mounted here: " << report;
  EXPECT_EQ(report, "");
}

// A game killed mid-save (here by its file size limit) leaves its temporary
// beside the file, named for its process (".NAME.PID.RANDOM.tmp", the
// numbers in hexadecimal); once that is old, the first save into the folder
// of a later game removes it.
TEST(FilesEngine, ATemporaryLeftByAGameKilledMidSaveIsNamedForItsProcess) {
  const std::string dir = tempDir();
  const std::string path = dir + "save.dat";
  // Not through a save: this process has yet to list the folder.
  FILE* old = fopen(path.c_str(), "w");
  ASSERT_NE(old, nullptr);
  fputs("old", old);
  fclose(old);
  const pid_t game = fork();
  if (game == 0) {
    const struct rlimit noCore = {0, 0}, small = {4096, 4096};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &small);
    FileUtils::getInstance()->writeStringToFile(std::string(65536, 'x'), path);
    _exit(0);
  }
  ASSERT_GT(game, 0);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  std::vector<std::string> names = directoryNames(dir);
  ASSERT_EQ(names.size(), 2u);
  const std::string& temporary = names[0];
  char prefix[32];
  snprintf(prefix, sizeof prefix, ".save.dat.%x.", static_cast<unsigned>(game));
  ASSERT_EQ(temporary.compare(0, strlen(prefix), prefix), 0) << temporary;
  const std::string random = temporary.substr(strlen(prefix));
  ASSERT_TRUE(random.size() > 4 && random.size() <= 12 && random.compare(random.size() - 4, 4, ".tmp") == 0) << temporary;
  EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), random.size() - 4) << temporary;
  EXPECT_TRUE(random.size() == 5 || random[0] != '0') << temporary;
  EXPECT_EQ(fileBytes(path), "old");
  const struct timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + temporary).c_str(), twoHoursAgo, 0), 0);
  ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("new", path));
  EXPECT_EQ(directoryNames(dir), std::vector<std::string>{"save.dat"});
  EXPECT_EQ(fileBytes(path), "new");
  FileUtils::getInstance()->removeDirectory(dir);
}

// Saved by a plain other user, and by one that may give files away
// (CAP_CHOWN) but not remove others' (no CAP_FOWNER): no temporary is left
// beside the save by either.
TEST(FilesEngine, SavesOfAnotherUserInASharedStickyDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may save as another user";
  for (const bool mayChown : {false, true}) {
    const std::string dir = tempDir();
    const std::string shared = dir + "shared/";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    // Root's save, which everyone may write.
    const std::string path = shared + "save.dat";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("old", path));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const std::string report = inChild([&]() -> std::string {
      if (mayChown && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return std::string("keepcaps: ") + strerror(errno);
      if (setgid(65534) != 0 || setuid(65534) != 0) return std::string("setuid: ") + strerror(errno);
      if (mayChown) {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        caps[0].effective = caps[0].permitted = 1u << CAP_CHOWN;
        if (syscall(SYS_capset, &header, caps) != 0) return std::string("capset: ") + strerror(errno);
      }
      std::string checks;
      for (int save = 0; save < 3; ++save) checks += savesOver(path, shared);
      return checks;
    });
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the save stays root's";
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    FileUtils::getInstance()->removeDirectory(dir);
    EXPECT_EQ(report, "") << (mayChown ? "with CAP_CHOWN" : "plain");
  }
}

TEST(FilesEngine, SavesAtPathsAsLongAsTheSystemAllows) {
  const std::string dir = tempDir();
  for (const size_t length : {4081u, 4090u, 4095u}) {
    // Directories of 200-byte names, then a file name that makes up the rest.
    std::string path = dir + std::to_string(length) + "/";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << strerror(errno);
    while (path.size() + 201 + 50 < length) {
      path += std::string(200, 'd') + "/";
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << strerror(errno);
    }
    path += std::string(length - path.size(), 'f');
    ASSERT_EQ(path.size(), length);
    EXPECT_TRUE(FileUtils::getInstance()->writeStringToFile("old", path)) << length << ": " << strerror(errno);
    EXPECT_EQ(savesOver(path, path.substr(0, path.rfind('/') + 1)), "") << length;
  }
  FileUtils::getInstance()->removeDirectory(dir);
}

// On a 4 MB tmpfs: a 2,000,000-byte save replaced by 1,200,000 bytes with
// about 1,100 kB free (no room for both at once) is written in place; one
// that fits nowhere fails and leaves the old save whole; with no free inode,
// a save is written in place too.
TEST(FilesEngine, SavesWrittenInPlaceWhereThereIsNoRoomBesideThem) {
  const std::string dir = tempDir();
  const std::string report = inChild([&]() -> std::string {
    const std::string mounts = privateMounts();
    if (!mounts.empty()) return mounts;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m,nr_inodes=16") != 0)
      return std::string("mount: tmpfs: ") + strerror(errno);
    FileUtils* files = FileUtils::getInstance();
    const std::string path = dir + "save.dat";
    std::string checks;
    if (!files->writeStringToFile(saveText(0, 2000000), path)) return "the old save was not written";
    if (!fillUpTo(dir, 1116 << 10)) return "the tmpfs did not fill up";
    const std::string smaller = saveText(1, 1200000);
    if (!files->writeStringToFile(smaller, path)) checks += "the smaller save was refused; ";
    if (fileBytes(path) != smaller) checks += "the smaller save is not whole; ";
    const std::string larger = saveText(2, 3500000);
    if (files->writeStringToFile(larger, path)) checks += "a save with no room anywhere said true; ";
    if (fileBytes(path) != smaller) checks += "a save with no room anywhere cut the old one; ";
    // Every inode taken: no temporary can be made.
    unlink((dir + "filler").c_str());
    for (int i = 0; i < 64; ++i) {
      const int fd = open((dir + "inode" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) break;
      close(fd);
    }
    const std::string last = saveText(3, 100000);
    if (!files->writeStringToFile(last, path)) checks += "the save with no free inode was refused; ";
    if (fileBytes(path) != last) checks += "the save with no free inode is not whole; ";
    for (const auto& name : directoryNames(dir))
      if (name.rfind(".save.dat.", 0) == 0) checks += "a temporary was left: " + name + "; ";
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << report;
  EXPECT_EQ(report, "");
}

// A file system that cannot reserve room for a file (ext2, ext3: no
// fallocate), mounted from an image, full or nearly: a save that fits
// neither beside the old one nor in its place gives false and leaves the old
// save whole; one that fits in its place (in the blocks the old one holds,
// or with room for what it adds) is written there.
namespace {

struct NoReserveCase {
  bool plist;  // writeToFile of a map holding the text, else writeStringToFile
  size_t oldBytes, newBytes;
  size_t room;  // left free once the old save is in
  bool saved;   // what the save says
};

const NoReserveCase kNoReserveCases[] = {
    {false, 300000, 600000, 0, false},         {true, 300000, 600000, 0, false},
    {false, 1000000, 1500000, 300 << 10, false}, {true, 1000000, 1500000, 300 << 10, false},
    {false, 1000000, 900000, 300 << 10, true},   {true, 300000, 280000, 0, true},
    {false, 1000000, 1200000, 300 << 10, true},  {true, 300000, 320000, 100 << 10, true},
};

// Saves text of about `size` bytes as the case's writer does; the bytes
// the file then holds.
bool saveCase(bool plist, int round, size_t size, const std::string& path, std::string* bytes) {
  const std::string text = saveText(round, size);
  if (!plist) {
    *bytes = text;
    return FileUtils::getInstance()->writeStringToFile(text, path);
  }
  const ValueMap map{{"save", Value(text)}};
  *bytes = plist::write(Value(map));
  return FileUtils::getInstance()->writeToFile(map, path);
}

std::string savesWithoutReservedRoom(const std::string& type, const std::string& image, const std::string& dir) {
  const std::string mounts = privateMounts();
  if (!mounts.empty()) return mounts;
  const std::string command = "mount -o loop -t " + type + " " + image + " " + dir + " >/dev/null 2>&1";
  if (system(command.c_str()) != 0) return "mount: loop " + type;
  std::string report;
  const std::string path = dir + "save.dat";
  for (const NoReserveCase& c : kNoReserveCases) {
    const std::string row = type + (c.plist ? " writeToFile " : " writeStringToFile ") + std::to_string(c.oldBytes) +
                            " -> " + std::to_string(c.newBytes) + ": ";
    unlink(path.c_str());
    std::string before, after;
    if (!saveCase(c.plist, 0, c.oldBytes, path, &before)) return row + "the old save was not written";
    if (!fillUpTo(dir, c.room)) return row + "the disk did not fill up";
    const bool saved = saveCase(c.plist, 1, c.newBytes, path, &after);
    const std::string now = fileBytes(path);
    if (saved != c.saved) report += row + "said " + (saved ? "true" : "false") + "; ";
    if (now != (c.saved ? after : before))
      report += row + "the " + (c.saved ? "new" : "old") + " save is not whole (" + std::to_string(now.size()) + " bytes); ";
    for (const auto& name : directoryNames(dir))
      if (name.rfind(".save.dat.", 0) == 0) report += row + "a temporary was left; ";
    unlink((dir + "filler").c_str());
  }
  umount(dir.c_str());
  return report;
}

// A scratch folder holding an empty image of `bytes` bytes, "disk.img", and
// a folder to mount it on, "disk/"; its path, "" when they cannot be made.
std::string scratchImage(off_t bytes) {
  const std::string dir = tempDir();
  const int fd = open((dir + "disk.img").c_str(), O_WRONLY | O_CREAT, 0644);
  const bool made = fd >= 0 && ftruncate(fd, bytes) == 0 && mkdir((dir + "disk/").c_str(), 0755) == 0;
  if (fd >= 0) close(fd);
  return made ? dir : "";
}

}  // namespace

TEST(FilesEngine, SavesOnFileSystemsThatCannotReserveRoom) {
  for (const std::string type : {"ext2", "ext3"}) {
    const std::string dir = scratchImage(16 << 20);
    ASSERT_NE(dir, "");
    const std::string image = dir + "disk.img", mountPoint = dir + "disk/";
    const std::string make = "mkfs." + type + " -F -q -b 4096 -m 0 " + image + " >/dev/null 2>&1";
    const std::string report =
        system(make.c_str()) != 0 ? "mount: no mkfs." + type : inChild([&] { return savesWithoutReservedRoom(type, image, mountPoint); });
    FileUtils::getInstance()->removeDirectory(dir);
    if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no " << type << " image can be mounted here: " << report;
    EXPECT_EQ(report, "");
  }
}

// An old save with holes (blocks never written, as a sparse copy leaves
// them) on a full ext2 disk, of 4 KiB and of 1 KiB blocks. The blocks that
// map the file count in its block count, so by that count it holds every
// block. A save of the same length, and one a block longer with a block
// free, fit neither beside it nor in its place (filling the holes would
// find no room): false, a line naming the call, and the old save whole;
// with room, the save is made.
namespace {

// The refusals the host logs while `save` runs.
std::vector<std::string> refusalsOf(const std::function<bool()>& save, bool* saved) {
  std::vector<std::string> lines;
  const LogSink previous = setLogSink([&](const std::string& line) {
    if (line.find("is not saved") != std::string::npos) lines.push_back(line);
  });
  *saved = save();
  setLogSink(previous);
  return lines;
}

std::string savesOverHoles(unsigned block, const std::string& image, const std::string& dir) {
  const std::string mounts = privateMounts();
  if (!mounts.empty()) return mounts;
  const std::string command = "mount -o loop -t ext2 " + image + " " + dir + " >/dev/null 2>&1";
  if (system(command.c_str()) != 0) return "mount: loop ext2";
  std::string report;
  const std::string path = dir + "save.dat";
  const size_t oldBytes = 300000;
  for (const bool longer : {false, true}) {
    const std::string row = std::to_string(block) + "-byte blocks, " + (longer ? "a block longer: " : "as long: ");
    // The old save: 'o's, with a hole of one block at 40 KiB (and one at
    // 80 KiB with 1 KiB blocks, whose file has more mapping blocks).
    unlink(path.c_str());
    std::string before(oldBytes, 'o');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(oldBytes)) != 0) return row + "no old save";
    std::vector<size_t> holes{40960};
    if (block == 1024) holes.push_back(81920);
    size_t from = 0;
    for (size_t hole : holes) {
      if (pwrite(fd, before.data(), hole - from, static_cast<off_t>(from)) != static_cast<ssize_t>(hole - from))
        return row + "no old save";
      std::fill(before.begin() + hole, before.begin() + hole + block, '\0');
      from = hole + block;
    }
    if (pwrite(fd, before.data() + from, oldBytes - from, static_cast<off_t>(from)) != static_cast<ssize_t>(oldBytes - from) ||
        fsync(fd) != 0)
      return row + "no old save";
    struct stat st;
    fstat(fd, &st);
    close(fd);
    const off_t blocks = (st.st_size + block - 1) / block * block;
    if (static_cast<off_t>(st.st_blocks) * 512 < blocks) return row + "the old save's block count shows its holes";
    if (fileBytes(path) != before) return row + "the old save is not as made";
    if (!fillUpTo(dir, longer ? block : 0)) return row + "the disk did not fill up";
    const std::string after(oldBytes + (longer ? block : 0), 'n');
    bool saved = true;
    const std::vector<std::string> lines =
        refusalsOf([&] { return FileUtils::getInstance()->writeStringToFile(after, path); }, &saved);
    if (saved) report += row + "said true; ";
    if (fileBytes(path) != before) report += row + "the old save is not whole; ";
    if (lines.size() != 1 || lines[0].find("FIEMAP") == std::string::npos)
      report += row + std::to_string(lines.size()) + " lines" + (lines.empty() ? "" : ": " + lines[0]) + "; ";
    unlink((dir + "filler").c_str());
    if (!FileUtils::getInstance()->writeStringToFile(after, path) || fileBytes(path) != after)
      report += row + "the save with room was not made; ";
    for (const auto& name : directoryNames(dir))
      if (name.rfind(".save.dat.", 0) == 0) report += row + "a temporary was left; ";
  }
  umount(dir.c_str());
  return report;
}

}  // namespace

TEST(FilesEngine, SavesOverAFileWithHolesOnAFullDisk) {
  for (const unsigned block : {4096u, 1024u}) {
    const std::string dir = scratchImage(4 << 20);
    ASSERT_NE(dir, "");
    const std::string image = dir + "disk.img", mountPoint = dir + "disk/";
    const std::string make = "mkfs.ext2 -F -q -b " + std::to_string(block) + " -m 0 " + image + " >/dev/null 2>&1";
    const std::string report =
        system(make.c_str()) != 0 ? "mount: no mkfs.ext2" : inChild([&] { return savesOverHoles(block, image, mountPoint); });
    FileUtils::getInstance()->removeDirectory(dir);
    if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no ext2 image can be mounted here: " << report;
    EXPECT_EQ(report, "");
  }
}

// A FAT file system through FUSE, whose daemon has no chmod (fchmod gives
// ENOSYS): a file keeps no mode there, so every save of an existing file is
// made, with no line.
TEST(FilesEngine, SavesOnAFileSystemWithoutModes) {
  if (system("command -v fusefat >/dev/null 2>&1 && command -v mkfs.fat >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no FAT file system through FUSE here: fusefat or mkfs.fat (dosfstools) is not installed";
  const std::string dir = scratchImage(8 << 20);
  ASSERT_NE(dir, "");
  const std::string image = dir + "disk.img", mountPoint = dir + "disk/";
  const std::string report = inChild([&]() -> std::string {
    if (system(("mkfs.fat " + image + " >/dev/null 2>&1").c_str()) != 0) return "mount: mkfs.fat";
    const std::string mounts = privateMounts();
    if (!mounts.empty()) return mounts;
    if (system(("fusefat -o rw+ " + image + " " + mountPoint + " >/dev/null 2>&1").c_str()) != 0) return "mount: fusefat";
    const std::string path = mountPoint + "save.dat";
    std::string checks;
    const int probe = open((mountPoint + "probe").c_str(), O_WRONLY | O_CREAT, 0644);
    if (probe < 0 || fchmod(probe, 0644) == 0 || errno != ENOSYS) checks += "fchmod does not give ENOSYS here; ";
    if (probe >= 0) close(probe);
    unlink((mountPoint + "probe").c_str());
    bool saved = false;
    const std::vector<std::string> lines = refusalsOf(
        [&] {
          bool ok = FileUtils::getInstance()->writeStringToFile("old", path);
          for (int save = 0; save < 2; ++save) {
            const std::string failed = savesOver(path, mountPoint);
            if (!failed.empty()) checks += failed;
            ok = ok && failed.empty();
          }
          return ok;
        },
        &saved);
    if (!saved) checks += "a save was refused; ";
    for (const auto& line : lines) checks += line + "; ";
    if (system(("fusermount -u " + mountPoint + " >/dev/null 2>&1").c_str()) != 0) checks += "not unmounted; ";
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  if (report.rfind("mount: ", 0) == 0) GTEST_SKIP() << "no FAT file system can be mounted through FUSE here: " << report;
  EXPECT_EQ(report, "");
}

// A game killed mid-save leaves its temporary beside the file: the first
// save into that folder in a process removes those left behind. A game
// holds a lock on its temporary while it writes it, so a temporary that
// holds bytes and whose lock is free is left behind, whatever its age or
// process id (which says nothing across pid namespaces); one whose lock is
// held is a save under way, however old. An empty temporary may be one a
// game has made but not yet locked: it is removed once its process is gone
// and nothing wrote to it for an hour. The folder is not listed again by
// later saves of the process.
TEST(FilesEngine, SavesRemoveTheTemporariesOfGamesGone) {
  const std::string dir = tempDir();
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  std::vector<int> locks;
  // Planted as a game would leave them (not through a save, which would
  // list the folder).
  auto plant = [&](const std::string& name, bool old, bool locked, bool empty) {
    const int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    if (!empty) {
      ASSERT_EQ(write(fd, "half a save", 11), 11);
    }
    if (locked) {
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      locks.push_back(fd);
    } else {
      close(fd);
    }
    if (old) {
      const struct timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (dir + name).c_str(), twoHoursAgo, 0), 0);
    }
  };
  auto temporary = [](const char* file, pid_t pid, unsigned tag) {
    char name[64];
    snprintf(name, sizeof name, ".%s.%x.%x.tmp", file, static_cast<unsigned>(pid), tag);
    return std::string(name);
  };
  struct Planted {
    std::string name;
    bool old, removed, locked = false, empty = false;
  };
  const std::vector<Planted> planted = {
      {temporary("save.dat", gone, 1), true, true},
      {temporary("save.dat", gone, 0xfedcba98), true, true},
      {temporary("other.dat", gone, 5), true, true},
      {temporary("save.dat", gone, 2), false, true},       // fresh, its writer gone
      {temporary("save.dat", getppid(), 3), true, true},   // a process alive that does not write it
      {temporary("save.dat", gone, 7), true, false, true},  // written now by a game in another pid namespace
      {temporary("save.dat", getppid(), 8), false, false, true},
      {temporary("save.dat", gone, 9), false, false, false, true},  // made, not yet locked
      {temporary("save.dat", gone, 10), true, true, false, true},
      {temporary("save.dat", getpid(), 4), true, false},   // this one's
      {".save.dat.tmp", true, false},                     // not a temporary's name
      {".save.dat.1.tmp", true, false},
      {"save.dat.1.2.tmp", true, false},
      {".save.dat.1A.2.tmp", true, false},
      {".save.dat.123456789.2.tmp", true, false},
      {"..1.2.tmp", true, false},
  };
  std::vector<std::string> expected{"save.dat"};
  for (const Planted& p : planted) {
    plant(p.name, p.old, p.locked, p.empty);
    if (!p.removed) expected.push_back(p.name);
  }
  ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("saved", dir + "save.dat"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directoryNames(dir), expected);
  EXPECT_EQ(fileBytes(dir + "save.dat"), "saved");
  for (const int fd : locks) close(fd);
  // Listed once: later saves, of this file or another, leave what is
  // left after that.
  const std::string later = temporary("save.dat", gone, 6);
  plant(later, true, false, false);
  ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("again", dir + "save.dat"));
  ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("another", dir + "another.dat"));
  expected.push_back(later);
  expected.push_back("another.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directoryNames(dir), expected);
  FileUtils::getInstance()->removeDirectory(dir);
}

// A game saving, stopped mid-save: its temporary, locked, stays (made two
// hours old, as a game stopped that long leaves it) through another game's
// first save into the folder; once the game is killed, the next game's
// first save there removes it at once.
TEST(FilesEngine, AKilledGamesTemporaryIsRemovedAtOnce) {
  const std::string dir = tempDir();
  const std::string big = saveText(0, 8 << 20);
  const pid_t game = fork();
  if (game == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (;;) FileUtils::getInstance()->writeStringToFile(big, dir + "save.dat");
  }
  ASSERT_GT(game, 0);
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& name : directoryNames(dir))
      if (name.rfind(".save.dat.", 0) == 0) names.push_back(name);
    return names;
  };
  std::string held;
  for (int tries = 0; tries < 5000 && held.empty(); ++tries) {
    int status = 0;
    kill(game, SIGSTOP);
    waitpid(game, &status, WUNTRACED);
    for (const auto& name : temporaries()) {
      const int fd = open((dir + name).c_str(), O_RDONLY);
      if (fd < 0) continue;
      struct stat st;
      if (fstat(fd, &st) == 0 && st.st_size > 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) held = name;
      close(fd);
    }
    if (held.empty()) {
      kill(game, SIGCONT);
      const struct timespec pause = {0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
  std::string report;
  if (!held.empty()) {
    const struct timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    utimensat(AT_FDCWD, (dir + held).c_str(), twoHoursAgo, 0);
    // A new game each time: a process lists a folder once.
    auto anotherGameSaves = [&] {
      return inChild([&] { return FileUtils::getInstance()->writeStringToFile("other", dir + "other.dat") ? "" : "refused"; });
    };
    report += anotherGameSaves();
    if (temporaries() != std::vector<std::string>{held}) report += "the stopped game's temporary was removed; ";
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    report += anotherGameSaves();
    if (!temporaries().empty()) report += "the killed game's temporary was left; ";
  } else {
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
  }
  FileUtils::getInstance()->removeDirectory(dir);
  ASSERT_FALSE(held.empty()) << "the saving game was not caught mid-save";
  EXPECT_EQ(report, "");
}

// A folder is listed at the first save into it, once however its path is
// spelled (with "./", "//", through a link); past the thousand folders a
// process remembers, each new one is listed still.
TEST(FilesEngine, SavesListAFolderOnceWhateverItsPath) {
  const std::string dir = tempDir();
  const std::string report = inChild([&]() -> std::string {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    char name[64];
    snprintf(name, sizeof name, ".s.%x.1.tmp", static_cast<unsigned>(gone));
    const std::string left = name;
    // Left by a game gone two hours ago.
    auto plant = [&](const std::string& folder) {
      const int fd = open((folder + left).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const struct timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
      const bool ok = fd >= 0 && write(fd, "half", 4) == 4 && futimens(fd, twoHoursAgo) == 0;
      if (fd >= 0) close(fd);
      return ok;
    };
    FileUtils* files = FileUtils::getInstance();
    std::string checks;
    const std::string sub = dir + "sub/";
    if (mkdir(sub.c_str(), 0755) != 0 || symlink(sub.c_str(), (dir + "link").c_str()) != 0) return "no folder";
    if (!files->writeStringToFile("first", sub + "s")) return "the first save was refused";
    if (!plant(sub)) return "nothing planted";
    for (const std::string& path : {dir + "sub/./s", "/" + sub + "s", dir + "sub//s", dir + "link/s"}) {
      if (!files->writeStringToFile("again", path)) checks += path + " was refused; ";
      if (access((sub + left).c_str(), F_OK) != 0) checks += "the folder was listed again as " + path + "; ";
    }
    int unlisted = 0;
    for (int i = 0; i < 1100; ++i) {
      const std::string folder = dir + std::to_string(i) + "/";
      if (mkdir(folder.c_str(), 0755) != 0 || !plant(folder)) return "no folder " + folder;
      if (!files->writeStringToFile("saved", folder + "s")) checks += folder + " was refused; ";
      if (access((folder + left).c_str(), F_OK) == 0) ++unlisted;
    }
    if (unlisted > 0) checks += std::to_string(unlisted) + " of 1100 folders were not listed; ";
    return checks;
  });
  FileUtils::getInstance()->removeDirectory(dir);
  EXPECT_EQ(report, "");
}
