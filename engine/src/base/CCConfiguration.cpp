/*
 * Holds the engine's settings and the GPU's limits and features in one dictionary of named values,
 * `_valueDict`. Creating the shared instance fills in the defaults and then, if a GL context is
 * current, what the driver reports. Config files and setValue write into the same dictionary, so
 * the newest write of a key wins. The typed getters look up fixed keys in it on each call instead
 * of keeping copies. Config files are property lists, parsed by a small reader and merged only
 * after their metadata has been checked.
 */
#include "base/CCConfiguration.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/CCApplication.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

Configuration* Configuration::s_sharedConfiguration = nullptr;

// The instance is made on first use, and init asks the GPU at that moment. A first call before the
// window's GL context is current therefore leaves the GL limits at their defaults. Returns null if
// the allocation fails.
Configuration* Configuration::getInstance() {
  if (!s_sharedConfiguration) {
    s_sharedConfiguration = new (std::nothrow) Configuration();
    if (s_sharedConfiguration) s_sharedConfiguration->init();
  }
  return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
  if (s_sharedConfiguration) {
    Configuration* configuration = s_sharedConfiguration;
    // The pointer is cleared before the release, so code that runs during destruction and calls
    // getInstance does not get the dying object.
    s_sharedConfiguration = nullptr;
    configuration->release();
  }
}

Configuration::Configuration() = default;
Configuration::~Configuration() = default;

// The defaults go in before gatherGPUInfo, which overwrites the texture limits with the driver's
// figures. In the other order the zeros would replace them.
bool Configuration::init() {
  _valueDict["cocos2d.x.version"] = Value(cocos2dVersion());
  _valueDict["cocos2d.x.compiled_with_profiler"] = Value(false);
  _valueDict["cocos2d.x.compiled_with_gl_state_cache"] = Value(true);
  _valueDict["cocos2d.x.build_type"] = Value("RELEASE");
  _valueDict["cocos2d.x.3d.max_dir_light_in_shader"] = Value(1);
  _valueDict["cocos2d.x.3d.max_point_light_in_shader"] = Value(1);
  _valueDict["cocos2d.x.3d.max_spot_light_in_shader"] = Value(1);
  _valueDict["cocos2d.x.3d.animate_quality"] = Value(static_cast<int>(Animate3DQuality::QUALITY_LOW));
  _valueDict["gl.max_texture_size"] = Value(0);
  _valueDict["gl.max_texture_units"] = Value(0);
  // gatherGPUInfo does not query this one, so 16 stands unless a config file or setValue changes
  // it.
  _valueDict["gl.max_modelview_stack_depth"] = Value(16);
  gatherGPUInfo();
  return true;
}

// Adds the driver's strings, limits and feature flags to the dictionary. The extension list must
// be complete before the flags are set, because each checkForGLExtension call searches
// `_glExtensions`.
void Configuration::gatherGPUInfo() {
  // GL calls need a context that is current on the calling thread. Without one the limits stay at
  // 0 and the "gl.supports_..." keys are not created, so their lookups give getValue's default.
  if (glfwGetCurrentContext() == nullptr) return;
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    // glGetString returns null on an error, and a std::string must not be built from null.
    return std::string(s ? reinterpret_cast<const char*>(s) : "");
  };
  _valueDict["gl.vendor"] = Value(text(GL_VENDOR));
  _valueDict["gl.renderer"] = Value(text(GL_RENDERER));
  _valueDict["gl.version"] = Value(text(GL_VERSION));

  _glExtensions = text(GL_EXTENSIONS);
  // Core profiles refuse GL_EXTENSIONS in glGetString and list the names one by one through
  // glGetStringi. GLEW loads that function as a pointer, which is null where the driver lacks it,
  // hence the test before the call.
  if (_glExtensions.empty() && glGetStringi) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const GLubyte* ext = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
      // The space after each name gives the same form as the single string of older contexts;
      // checkForGLExtension relies on it to find where a name ends.
      if (ext) _glExtensions.append(reinterpret_cast<const char*>(ext)).append(" ");
    }
  }
  glGetError();  // the calls above must not leave an error for later code

  GLint maxTextureSize = 0, maxTextureUnits = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
  glGetError();
  _valueDict["gl.max_texture_size"] = Value(maxTextureSize);
  _valueDict["gl.max_texture_units"] = Value(maxTextureUnits);

  _valueDict["gl.supports_ETC1"] = Value(checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture"));
  _valueDict["gl.supports_S3TC"] = Value(checkForGLExtension("GL_EXT_texture_compression_s3tc"));
  _valueDict["gl.supports_ATITC"] = Value(checkForGLExtension("GL_AMD_compressed_ATC_texture"));
  _valueDict["gl.supports_PVRTC"] = Value(checkForGLExtension("GL_IMG_texture_compression_pvrtc"));
  // Set without asking: textures of any size have been part of desktop OpenGL since 2.0.
  _valueDict["gl.supports_NPOT"] = Value(true);
  _valueDict["gl.supports_BGRA8888"] = Value(checkForGLExtension("GL_IMG_texture_format_BGRA888"));
  _valueDict["gl.supports_discard_framebuffer"] = Value(checkForGLExtension("GL_EXT_discard_framebuffer"));
  // The name has no "GL_" prefix, so it matches whichever vendor's form is listed, such as
  // GL_ARB_vertex_array_object.
  _valueDict["gl.supports_vertex_array_object"] = Value(checkForGLExtension("vertex_array_object"));
  _valueDict["gl.supports_OES_depth24"] = Value(checkForGLExtension("GL_OES_depth24"));
  _valueDict["gl.supports_OES_packed_depth_stencil"] = Value(checkForGLExtension("GL_OES_packed_depth_stencil"));
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
  if (searchName.empty()) return false;
  // Whole names only: "GL_EXT_foo" does not match "GL_EXT_foobar".
  size_t pos = 0;
  // Each hit is tested for a space or the end of the list on both sides. Searching "GL_EXT_foo" in
  // "GL_EXT_foobar GL_EXT_foo" first hits at 0, where position 10 holds 'b'; the search goes on
  // from 10, hits at 14 and ends at 24, the end of the list, so it succeeds.
  while ((pos = _glExtensions.find(searchName, pos)) != std::string::npos) {
    size_t end = pos + searchName.size();
    bool startOk = pos == 0 || _glExtensions[pos - 1] == ' ';
    bool endOk = end == _glExtensions.size() || _glExtensions[end] == ' ';
    if (startOk && endOk) return true;
    pos = end;
  }
  // Partial names such as "vertex_array_object" match anywhere.
  return searchName.rfind("GL_", 0) != 0 && _glExtensions.find(searchName) != std::string::npos;
}

// This and intValue pass no default of their own, so an absent key yields the conversion of
// getValue's declared default.
bool Configuration::boolValue(const char* key) const { return getValue(key).asBool(); }
int Configuration::intValue(const char* key) const { return getValue(key).asInt(); }

int Configuration::getMaxTextureSize() const { return intValue("gl.max_texture_size"); }
int Configuration::getMaxModelviewStackDepth() const { return intValue("gl.max_modelview_stack_depth"); }
int Configuration::getMaxTextureUnits() const { return intValue("gl.max_texture_units"); }
bool Configuration::supportsNPOT() const { return boolValue("gl.supports_NPOT"); }
bool Configuration::supportsPVRTC() const { return boolValue("gl.supports_PVRTC"); }
bool Configuration::supportsETC() const { return boolValue("gl.supports_ETC1"); }
bool Configuration::supportsS3TC() const { return boolValue("gl.supports_S3TC"); }
bool Configuration::supportsATITC() const { return boolValue("gl.supports_ATITC"); }
bool Configuration::supportsBGRA8888() const { return boolValue("gl.supports_BGRA8888"); }
bool Configuration::supportsDiscardFramebuffer() const { return boolValue("gl.supports_discard_framebuffer"); }
bool Configuration::supportsShareableVAO() const { return boolValue("gl.supports_vertex_array_object"); }
bool Configuration::supportsOESDepth24() const { return boolValue("gl.supports_OES_depth24"); }
bool Configuration::supportsOESPackedDepthStencil() const {
  return boolValue("gl.supports_OES_packed_depth_stencil");
}
int Configuration::getMaxSupportDirLightInShader() const { return intValue("cocos2d.x.3d.max_dir_light_in_shader"); }
int Configuration::getMaxSupportPointLightInShader() const {
  return intValue("cocos2d.x.3d.max_point_light_in_shader");
}
int Configuration::getMaxSupportSpotLightInShader() const {
  return intValue("cocos2d.x.3d.max_spot_light_in_shader");
}
// The quality is stored as a plain int, as init does. A value set under this key must be the
// number of an enumerator, since the cast does not check it.
Animate3DQuality Configuration::getAnimate3DQuality() const {
  return static_cast<Animate3DQuality>(intValue("cocos2d.x.3d.animate_quality"));
}

// Returns a reference, not a copy. When the key is absent it refers to the caller's
// `defaultValue`, so a temporary passed there lives only to the end of the full expression:
// convert or copy the result at once.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
  auto it = _valueDict.find(key);
  return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) { _valueDict[key] = value; }

std::string Configuration::getInfo() const {
  // Pointers to the entries are sorted instead of copies of the values; they hold because nothing
  // changes the dictionary meanwhile. Sorting by key makes the output independent of the map's own
  // order.
  std::vector<const std::pair<const std::string, Value>*> entries;
  for (const auto& entry : _valueDict) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string info;
  for (auto* entry : entries) {
    const Value& value = entry->second;
    Value::Type type = value.getType();
    bool container = type == Value::Type::VECTOR || type == Value::Type::MAP || type == Value::Type::INT_KEY_MAP;
    std::string text = container ? value.getDescription() : value.asString();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    info += entry->first + ": " + text + "\n";
  }
  return info;
}

// --- config files ----------------------------------------------------------

namespace {

// A small reader of the XML property-list form: dict, array, key, string,
// integer, real, true and false.
class PlistReader {
 public:
  // Keeps a reference to the text, which must outlive the reader; loadConfigFile holds it in a
  // local declared earlier.
  explicit PlistReader(const std::string& text) : _s(text) {}
  const std::string& error() const { return _error; }

  bool readRoot(Value& out) {
    while (nextTag()) {
      // Steps over the XML declaration, the doctype and the opening plist tag; the first other tag
      // is the root element. Reading `_tag[0]` relies on nextTag succeeding only with a non-empty
      // name.
      if (_tag == "plist" || _tag[0] == '?' || _tag[0] == '!') continue;
      return readElement(out);
    }
    return false;
  }

 private:
  // Moves to the next tag; `_tag` gets its name ("/dict" for a closing tag),
  // `_selfClosing` whether it ends with "/>".
  // Comments between tags are skipped, however many follow each other.
  bool nextTag() {
    size_t open = _s.find('<', _pos);
    while (open != std::string::npos && _s.compare(open, 4, "<!--") == 0) {
      size_t end = _s.find("-->", open);
      if (end == std::string::npos) return false;
      _pos = end + 3;
      open = _s.find('<', _pos);
    }
    if (open == std::string::npos) return false;
    size_t close = _s.find('>', open);
    if (close == std::string::npos) return false;
    std::string inner = _s.substr(open + 1, close - open - 1);
    _selfClosing = !inner.empty() && inner.back() == '/';
    if (_selfClosing) inner.pop_back();
    // Attributes are cut off: `<plist version="1.0">` gives "plist", and `<string/>` gives
    // "string" with `_selfClosing` set.
    _tag = inner.substr(0, inner.find_first_of(" \t\r\n"));
    _pos = close + 1;
    return !_tag.empty();
  }

  bool readText(std::string& out) {
    if (_selfClosing) {
      out.clear();
      return true;
    }
    size_t end = _s.find('<', _pos);
    if (end == std::string::npos) return false;
    out = unescape(_s.substr(_pos, end - _pos));
    // The name is saved because nextTag replaces `_tag`. After `<key>` the next tag has to be
    // "/key"; a nested element makes the read fail.
    std::string name = _tag;
    return nextTag() && _tag == "/" + name;
  }

  // One pass from left to right, and the output is not scanned again: "&amp;lt;" becomes "&lt;",
  // not "<". An unknown entity is copied as it stands.
  static std::string unescape(const std::string& in) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < in.size();) {
      bool replaced = false;
      if (in[i] == '&') {
        for (const auto& e : entities) {
          size_t n = std::char_traits<char>::length(e.first);
          if (in.compare(i, n, e.first) == 0) {
            out += e.second;
            i += n;
            replaced = true;
            break;
          }
        }
      }
      if (!replaced) out += in[i++];
    }
    return out;
  }

  bool readElement(Value& out) {
    // Nesting is bounded so that a hostile file cannot exhaust the stack.
    if (++_depth > kMaxDepth) {
      _error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    bool ok = readElementAt(out);
    --_depth;
    return ok;
  }

  // Expects `_tag` to be the element's opening tag already, and on success leaves the position
  // behind the element. Containers call back through readElement, so that each level is counted.
  bool readElementAt(Value& out) {
    std::string text;
    if (_tag == "dict") {
      ValueMap map;
      if (!_selfClosing) {
        while (nextTag() && _tag != "/dict") {
          if (_tag != "key" || !readText(text)) return false;
          std::string key = text;
          Value value;
          if (!nextTag() || !readElement(value)) return false;
          // A key that occurs twice keeps its last value.
          map[key] = value;
        }
        if (_tag != "/dict") return false;
      }
      out = Value(map);
      return true;
    }
    if (_tag == "array") {
      ValueVector vector;
      if (!_selfClosing) {
        while (nextTag() && _tag != "/array") {
          Value value;
          if (!readElement(value)) return false;
          vector.push_back(value);
        }
        if (_tag != "/array") return false;
      }
      out = Value(vector);
      return true;
    }
    if (_tag == "true" || _tag == "false") {
      // The value is taken from the opening tag's name before nextTag overwrites `_tag`.
      out = Value(_tag == "true");
      if (!_selfClosing) return nextTag() && _tag[0] == '/';
      return true;
    }
    if (_tag == "string" || _tag == "key") {
      if (!readText(text)) return false;
      out = Value(text);
      return true;
    }
    if (_tag == "integer") {
      if (!readText(text)) return false;
      // Text that does not start with a number gives 0 and is not an error.
      out = Value(static_cast<int>(std::strtol(text.c_str(), nullptr, 10)));
      return true;
    }
    if (_tag == "real") {
      if (!readText(text)) return false;
      out = Value(std::strtod(text.c_str(), nullptr));
      return true;
    }
    return false;
  }

  static constexpr int kMaxDepth = 256;
  std::string _error;  // why the text was refused, when it says more than "not a property list"
  const std::string& _s;
  int _depth = 0;
  size_t _pos = 0;
  std::string _tag;
  bool _selfClosing = false;
};

}  // namespace

// Merges the file's "data" entries into the dictionary. Nothing is written before all the checks
// have passed, so a refused file leaves the settings as they were. Director::setDefaultValues
// reads its frame rate and projection from here, so a file has to be loaded before that to affect
// them.
void Configuration::loadConfigFile(const std::string& filename) {
  std::string text = FileUtils::getInstance()->getStringFromFile(filename);
  Value root;
  PlistReader reader(text);
  if (text.empty() || !reader.readRoot(root) || root.getType() != Value::Type::MAP) {
    // The reader gives a reason only for nesting that is too deep; an empty text, other malformed
    // text or a root that is no dict gets the plain message.
    if (reader.error().empty())
      log("Configuration: could not read the config file %s", logName(filename).c_str());
    else
      log("Configuration: could not read the config file %s: %s", logName(filename).c_str(), reader.error().c_str());
    return;
  }
  const ValueMap& dict = root.asValueMap();
  auto metadata = dict.find("metadata");
  bool validFormat = false;
  if (metadata != dict.end() && metadata->second.getType() == Value::Type::MAP) {
    const ValueMap& meta = metadata->second.asValueMap();
    auto format = meta.find("format");
    validFormat = format != meta.end() && format->second.asInt() == 1;
  }
  if (!validFormat) {
    log("Configuration: the config file %s has no metadata format 1; not loaded", logName(filename).c_str());
    return;
  }
  auto data = dict.find("data");
  if (data == dict.end() || data->second.getType() != Value::Type::MAP) {
    log("Configuration: the config file %s has no data dictionary", logName(filename).c_str());
    return;
  }
  // Entries replace existing ones of the same name, the driver's values included; other keys stay.
  for (const auto& entry : data->second.asValueMap()) _valueDict[entry.first] = entry.second;
}

NS_CC_END
