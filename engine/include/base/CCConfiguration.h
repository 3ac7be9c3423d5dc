#pragma once
// The engine's configuration: the GL capabilities found at start-up and a
// string-keyed store of engine values, which config files and scripts extend.
#include <string>

#include "base/CCRef.h"
#include "base/CCValue.h"

NS_CC_BEGIN

enum class Animate3DQuality { QUALITY_NONE = 0, QUALITY_LOW, QUALITY_HIGH };

class Configuration : public Ref {
 public:
  static Configuration* getInstance();
  static void destroyInstance();

  bool init();
  // Reads the GL capabilities of the current context into the store; without
  // a GL context the store keeps the values it has.
  void gatherGPUInfo();

  int getMaxTextureSize() const;
  int getMaxModelviewStackDepth() const;
  int getMaxTextureUnits() const;
  bool supportsNPOT() const;
  bool supportsPVRTC() const;
  bool supportsETC() const;
  bool supportsS3TC() const;
  bool supportsATITC() const;
  bool supportsBGRA8888() const;
  bool supportsDiscardFramebuffer() const;
  bool supportsShareableVAO() const;
  bool supportsOESDepth24() const;
  bool supportsOESPackedDepthStencil() const;
  int getMaxSupportDirLightInShader() const;
  int getMaxSupportPointLightInShader() const;
  int getMaxSupportSpotLightInShader() const;
  Animate3DQuality getAnimate3DQuality() const;
  bool checkForGLExtension(const std::string& searchName) const;

  // The value under `key`, or `defaultValue` when there is none.
  const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
  void setValue(const std::string& key, const Value& value);
  // Every entry as "key: value" lines, sorted by key.
  std::string getInfo() const;
  // Merges the "data" dictionary of a property-list config file whose
  // "metadata" has "format" 1; anything else is logged and ignored.
  void loadConfigFile(const std::string& filename);

  Configuration();
  ~Configuration() override;

 private:
  bool boolValue(const char* key) const;
  int intValue(const char* key) const;

  ValueMap _valueDict;
  std::string _glExtensions;
  static Configuration* s_sharedConfiguration;
};

NS_CC_END
