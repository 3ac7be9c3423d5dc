// A properties tree belongs to the script object that loaded it: collected
// with it, and kept while any object of one of its namespaces lives.
#include <cstdio>
#include <string>

#include "base/CCProperties.h"
#include "host_fixture.h"
#include "platform/CCFileUtils.h"

using cocos2d::Properties;

// Loads a small properties file from script and watches the engine's count of live Properties
// objects rise and fall with garbage collection. SetUp writes a root namespace holding one child,
// so a loaded tree counts as two objects. The tests collect before taking their baseline, since
// unreachable trees left by earlier script would otherwise be freed midway and skew the
// difference.
class PropertiesLifetime : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    char pattern[] = "/tmp/properties_lifetime_XXXXXX";
    path_ = std::string(mkdtemp(pattern)) + "/tree.properties";
    cocos2d::FileUtils::getInstance()->writeStringToFile("root r\n{\n a = 1\n child c\n {\n b = 2\n }\n}\n", path_);
  }
  void TearDown() override {
    std::remove(path_.c_str());
    HostTest::TearDown();
  }
  void collect() {
    JS_GC(cx(), JS::GCReason::API);
    JS_GC(cx(), JS::GCReason::API);
  }
  std::string load() const { return "cc.Properties.createNonRefCounted('" + path_ + "')"; }

  std::string path_;
};

TEST_F(PropertiesLifetime, ACollectedTreeIsFreed) {
  collect();
  const size_t before = Properties::getLiveCount();
  eval("for (let i = 0; i < 20; i++) " + load() + ".getNamespace('c').getInt('b');");
  // Twenty loads of two objects, the root and its child c, give 40.
  EXPECT_EQ(Properties::getLiveCount(), before + 40);
  collect();
  EXPECT_EQ(Properties::getLiveCount(), before);
}

TEST_F(PropertiesLifetime, ANamespaceObjectKeepsItsTree) {
  collect();
  const size_t before = Properties::getLiveCount();
  eval("var keptNamespace = " + load() + ".getNamespace('c');");
  collect();
  EXPECT_EQ(Properties::getLiveCount(), before + 2);
  EXPECT_EQ(str(JS::RootedValue(cx(), eval("keptNamespace.getInt('b') + keptNamespace.getNamespace()"))), "2child");
  // The global was the last path from script to the child, so clearing it lets both objects go.
  eval("keptNamespace = null;");
  collect();
  EXPECT_EQ(Properties::getLiveCount(), before);
}
