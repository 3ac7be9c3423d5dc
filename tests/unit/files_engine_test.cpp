// The stand-in's property-list reader and writer, its SAX parser and the
// file operations whose native side is the point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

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
