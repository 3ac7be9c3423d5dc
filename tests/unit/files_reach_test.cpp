// Readers of the file utilities reach every file the writers save, paths
// longer than the system takes whole included; the XML texts the engine
// reads are refused, unparsed, when an element holds more attributes than
// any format needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CCFileUtils.h"
#include "platform/CCPlist.h"
#include "platform/CCSAXParser.h"
#include "platform/CCXMLBounds.h"

using namespace cocos2d;

namespace {

std::string reachTempDir() {
  char pattern[] = "/tmp/files_reach_XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

// Makes the folders of `folder` (below the existing `base`), each name at
// most 200 bytes; false when one cannot be made.
bool makeFolders(const std::string& base, const std::string& folder) {
  for (size_t slash = folder.find('/', base.size()); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A folder path of exactly `length` bytes (ending with a slash) below `base`.
std::string folderOfLength(const std::string& base, size_t length) {
  std::string folder = base;
  while (folder.size() < length) {
    size_t name = std::min<size_t>(200, length - folder.size() - 1);
    // Leave room for one more name of at least one byte, or none.
    if (length - folder.size() - name - 1 == 1) --name;
    folder += std::string(name, 'd') + "/";
  }
  return folder;
}

// ` a0="0" a1='1' ...`: `count` attributes.
std::string xmlAttributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const char quote = i % 2 ? '"' : '\'';
    text += " a" + std::to_string(i) + "=" + quote + std::to_string(i) + quote;
  }
  return text;
}

struct CountingDelegator : SAXDelegator {
  int elements = 0;
  void startElement(void*, const char*, const char**) override { ++elements; }
  void endElement(void*, const char*) override {}
  void textHandler(void*, const char*, size_t) override {}
};

}  // namespace

// A file of 4,096 to 4,350 bytes of path in a folder shorter than PATH_MAX
// (the longest a save can have: a folder of 4,095 bytes, a name of 255), and
// a folder made at such a path.
TEST(FilesReach, EveryReaderReachesPathsLongerThanTheSystemTakesWhole) {
  FileUtils* files = FileUtils::getInstance();
  const std::string dir = reachTempDir();
  const std::vector<std::string> searchPaths = files->getSearchPaths();
  for (const size_t length : {4096u, 4200u, 4350u}) {
    const size_t nameLength = length == 4350 ? 255 : 150;
    const std::string folder = folderOfLength(dir + std::to_string(length) + "/", length - nameLength);
    ASSERT_EQ(folder.size(), length - nameLength);
    ASSERT_LT(folder.size(), static_cast<size_t>(PATH_MAX));
    ASSERT_TRUE(makeFolders(dir, folder)) << strerror(errno);
    const std::string name(nameLength, 'f');
    const std::string path = folder + name, moved = folder + std::string(nameLength, 'g');
    ASSERT_EQ(path.size(), length);
    SCOPED_TRACE(length);

    ASSERT_TRUE(files->writeStringToFile("saved text", path)) << strerror(errno);
    EXPECT_EQ(files->getStringFromFile(path), "saved text");
    const Data data = files->getDataFromFile(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())),
              "saved text");
    EXPECT_TRUE(files->isFileExist(path));
    EXPECT_EQ(files->fullPathForFilename(path), path);
    EXPECT_EQ(files->getFileSize(path), 10);
    EXPECT_FALSE(files->isDirectoryExist(path));
    const int folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0) << strerror(errno);
    EXPECT_EQ(mkdirat(folderFd, std::string(nameLength, 'h').c_str(), 0700), 0) << strerror(errno);
    close(folderFd);
    EXPECT_TRUE(files->isDirectoryExist(folder + std::string(nameLength, 'h')));
    EXPECT_TRUE(files->isDirectoryExist(folder + std::string(nameLength, 'h') + "/"));
    // createDirectory makes a folder at such a path too, with the folders
    // above it; not one inside it (its own folder is too long).
    const std::string made = folderOfLength(dir + std::to_string(length) + "made/", folder.size()) + name;
    ASSERT_EQ(made.size(), length);
    EXPECT_TRUE(files->createDirectory(made));
    EXPECT_TRUE(files->isDirectoryExist(made));
    EXPECT_TRUE(files->createDirectory(made + "/")) << "it is there";
    EXPECT_FALSE(files->createDirectory(made + "/i"));

    // Found by its name in a search path too.
    files->setSearchPaths({folder});
    EXPECT_EQ(files->fullPathForFilename(name), path);
    EXPECT_EQ(files->getStringFromFile(name), "saved text");
    files->setSearchPaths(searchPaths);

    ASSERT_TRUE(files->writeValueMapToFile(ValueMap{{"k", Value("v")}}, path));
    EXPECT_EQ(files->getValueMapFromFile(path), (ValueMap{{"k", Value("v")}}));
    ASSERT_TRUE(files->writeValueVectorToFile(ValueVector{Value(1), Value("two")}, path));
    EXPECT_EQ(files->getValueVectorFromFile(path), (ValueVector{Value(1), Value("two")}));
    SAXParser parser;
    CountingDelegator counter;
    parser.setDelegator(&counter);
    EXPECT_TRUE(parser.parse(path));
    EXPECT_EQ(counter.elements, 4);  // plist, array, integer, string

    EXPECT_TRUE(files->renameFile(path, moved));
    EXPECT_FALSE(files->isFileExist(path));
    EXPECT_TRUE(files->isFileExist(moved));
    EXPECT_TRUE(files->removeFile(moved));
    EXPECT_FALSE(files->isFileExist(moved));
    EXPECT_EQ(files->getStringFromFile(moved), "");
    EXPECT_EQ(files->getFileSize(moved), -1);
  }
  files->removeDirectory(dir);
}

// Long texts of many small tags (a tile map's tiles) are walked 64 bytes at a
// time where they are plain: a crowded tag is found wherever it starts
// against those stretches, whatever its values hold, and what makes a
// stretch not plain (an apostrophe, a quote in a text, a comment, a '<' in
// a value, a long tag) is walked as the library reads it.
TEST(XmlBounds, CrowdedTagsAreFoundAmongManySmallOnes) {
  std::string tiles;
  for (int i = 0; i < 40; ++i) tiles += "<tile gid=\"" + std::to_string(i) + "\"/>";
  auto tag = [](int count, const std::string& value) {
    std::string text = "<e";
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + value + "\"";
    return text + "/>";
  };
  const std::vector<std::pair<const char*, std::string>> values = {
      {"short values", "1"},
      {"values holding '<' and '>'", "<>"},
      {"long values (a tag past 128 bytes)", "0123456789"},
      {"values holding an apostrophe", "'"},
  };
  const std::vector<std::pair<const char*, std::string>> before = {
      {"tiles", ""},
      {"a quote in a text", "<t>\"</t>"},
      {"a comment of quotes and tags", "<!-- \" <a b=\"\"> -->"},
      {"an element of 64 long values", tag(64, "0123456789")},
  };
  for (const auto& [valueName, value] : values) {
    for (const auto& [beforeName, lead] : before) {
      for (int shift = 0; shift < 130; ++shift) {
        for (int count : {64, 65}) {
          const std::string text = "<map>" + tiles + lead + std::string(shift, ' ') + tag(count, value) + tiles + "</map>";
          SCOPED_TRACE(std::string(valueName) + ", after " + beforeName + ", shifted " + std::to_string(shift) +
                       ", attributes " + std::to_string(count));
          ASSERT_EQ(xml::attributesWithinBound(text.data(), text.size()), count <= 64);
        }
      }
    }
  }
}

// The quoted values of a tag are counted, wherever the tag is; quotes in
// comments, CDATA sections, declarations, texts and inside values are not.
TEST(XmlBounds, ElementsOfTooManyAttributesAreRefusedUnparsed) {
  const std::string quotes(300, '"'), apostrophes(300, '\'');
  struct Case {
    std::string text;
    bool within;
  };
  const std::vector<Case> cases = {
      {"<a" + xmlAttributes(64) + "/>", true},
      {"<a" + xmlAttributes(65) + "/>", false},
      {"<a" + xmlAttributes(100000) + "/>", false},
      {"<r><a" + xmlAttributes(64) + "></a" + xmlAttributes(1) + "></r>", true},
      {"<r><a></a" + xmlAttributes(65) + "></r>", false},  // an end tag's attributes
      {"<r><b" + xmlAttributes(64) + "/><c" + xmlAttributes(64) + "/></r>", true},
      {"<r>" + quotes + apostrophes + "</r>", true},
      {"<r><!--" + quotes + "--><![CDATA[" + apostrophes + "<a " + quotes + ">]]></r>", true},
      {"<?xml " + quotes + "?><!DOCTYPE r " + apostrophes + "><r/>", true},
      {"<r a=\"" + apostrophes + "\" b='" + quotes + "'/>", true},
      {"<r a=\">\"" + xmlAttributes(64) + "/>", false},  // a '>' inside a value does not end the tag
      {"<r><!-- -- > " + quotes + " --><a" + xmlAttributes(65) + "/></r>", false},
      {"<r a=\"" + apostrophes, true},  // an open quote: malformed, not crowded
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string error;
    EXPECT_EQ(xml::attributesWithinBound(c.text.data(), c.text.size(), &error), c.within);
    tinyxml2::XMLDocument doc;
    bool refused = false;
    error.clear();
    const bool parsed = xml::parse(doc, c.text.data(), c.text.size(), &error, &refused);
    EXPECT_EQ(refused, !c.within);
    if (!c.within) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(error, "an element has more than 64 attributes");
      EXPECT_EQ(doc.RootElement(), nullptr) << "nothing is parsed";
    }
  }
  EXPECT_TRUE(xml::attributesWithinBound(nullptr, 10));

  // The property-list reader and the SAX parser go through it.
  const std::string crowded = "<plist><dict" + xmlAttributes(100000) + "><key>k</key><string>v</string></dict></plist>";
  ValueMap map{{"kept", Value(1)}};
  std::string error;
  EXPECT_FALSE(plist::readValueMap(crowded.data(), crowded.size(), &map, &error));
  EXPECT_EQ(error, "an element has more than 64 attributes");
  EXPECT_EQ(map.size(), 1u);
  SAXParser parser;
  CountingDelegator counter;
  parser.setDelegator(&counter);
  EXPECT_FALSE(parser.parse(crowded.data(), crowded.size()));
  EXPECT_EQ(counter.elements, 0);
  const std::string fine = "<plist><dict" + xmlAttributes(64) + "><key>k</key><string>v</string></dict></plist>";
  EXPECT_TRUE(plist::readValueMap(fine.data(), fine.size(), &map, &error));
  EXPECT_EQ(map, (ValueMap{{"k", Value("v")}}));
}
