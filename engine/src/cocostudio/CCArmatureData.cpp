// Armature data records, the data manager and its armature-file loader
// (JSON through RapidJSON), synchronous and asynchronous.
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <mutex>
#include <thread>

#include "2d/CCSpriteFrame.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "base/ccJson.h"
#include "cocostudio/CCArmature.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

// Records made while a file registers belong to that registration (their
// containers retain them); elsewhere to the autorelease pool.
std::vector<Ref*>* s_madeByLoad = nullptr;

// A new Ref starts with one reference. Inside a LoadScope that reference goes on the scope's list
// and is dropped when the scope ends; otherwise autorelease() takes it. In both cases a record
// survives only if a container or the caller has retained it by then, so keep no bare pointer
// beyond that point.
template <class T>
T* made(T* object) {
  if (s_madeByLoad)
    s_madeByLoad->push_back(object);
  else
    object->autorelease();
  return object;
}

// Releases the records a registration made when it ends.
class LoadScope {
 public:
  // Saves the list that was current before, so scopes can nest: an inner scope collects its own
  // records and then gives the outer list back.
  LoadScope() : _outer(s_madeByLoad) { s_madeByLoad = &_made; }
  ~LoadScope() {
    // The outer list is restored before the releases, so the global no longer points at this
    // scope's list while destructors run.
    s_madeByLoad = _outer;
    // A record that no container took, such as a bone with a repeated name, loses its last
    // reference here and is freed; the others stay with their containers.
    for (Ref* ref : _made) ref->release();
  }

 private:
  std::vector<Ref*> _made;
  std::vector<Ref*>* _outer;
};

// Keeps the trailing slash so a file name can be appended directly: "a/b/c.json" gives "a/b/", and
// "c.json" gives an empty string.
std::string directoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string dataWithoutExtension(const std::string& name) {
  auto dot = name.find_last_of('.');
  auto slash = name.find_last_of('/');
  // A dot before the last slash belongs to a directory, not to an extension: "v1.2/hero" comes
  // back whole, while "ui/hero.plist" gives "ui/hero".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// --- JSON fields -------------------------------------------------------------------------

float numberOf(const cocos2d::json::Value& object, const char* key, float fallback) {
  auto it = object.FindMember(key);
  // A value of the wrong type counts as absent, so the text "12" in quotes yields the fallback.
  // The argument must be a JSON object, since FindMember requires one; callers test IsObject()
  // first.
  if (it == object.MemberEnd() || !it->value.IsNumber()) return fallback;
  return static_cast<float>(it->value.GetDouble());
}

int intOf(const cocos2d::json::Value& object, const char* key, int fallback) {
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsNumber()) return fallback;
  double d = it->value.GetDouble();
  // Converting an out-of-range double to int is undefined behaviour, so such values take the
  // fallback. Writing the test as a negated range also catches NaN, which fails both comparisons.
  // Both bounds are exclusive: 2147483647.5 passes and becomes 2147483647, but exactly -2147483648
  // takes the fallback.
  if (!(d > -2147483648.0 && d < 2147483648.0)) return fallback;
  // The fraction is cut off towards zero: 3.7 gives 3 and -3.7 gives -3.
  return static_cast<int>(d);
}

bool boolOf(const cocos2d::json::Value& object, const char* key, bool fallback) {
  auto it = object.FindMember(key);
  if (it == object.MemberEnd()) return fallback;
  if (it->value.IsBool()) return it->value.GetBool();
  // Numbers serve as flags too: 0 is false and any other number is true.
  if (it->value.IsNumber()) return it->value.GetDouble() != 0;
  return fallback;
}

std::string stringOf(const cocos2d::json::Value& object, const char* key) {
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
  // The explicit length keeps text after an embedded zero character, which a plain C string
  // conversion would cut off.
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The array under `key`, or null.
const cocos2d::json::Value* arrayOf(const cocos2d::json::Value& object, const char* key) {
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsArray()) return nullptr;
  // The pointer leads into the document, so it is valid only while that document lives and is not
  // changed.
  return &it->value;
}

// What the records read from a file take (see cocos2d::HeapBytes): each
// record, its strings and lists, and its entry in its owner's map.
template <class T>
size_t recordListBytes(const cocos2d::HeldVector<T>& list) {
  // Counts the pointer array alone; the records it points to are added separately by the readers.
  // An empty list counts as no block.
  return list.size() ? cocos2d::HeapBytes::block(list.size() * sizeof(T*)) : 0;
}
template <class T>
size_t recordEntryBytes(const std::string& key) {
  // One map entry is a tree node plus the key's own string storage, so the key is counted apart
  // from the record's name field.
  return cocos2d::HeapBytes::treeNode<std::pair<const std::string, T*>>() + cocos2d::HeapBytes::string(key);
}

void readPose(const cocos2d::json::Value& json, BaseData* pose) {
  pose->x = numberOf(json, "x", 0);
  pose->y = numberOf(json, "y", 0);
  pose->zOrder = intOf(json, "zOrder", 0);
  pose->skewX = numberOf(json, "skewX", 0);
  pose->skewY = numberOf(json, "skewY", 0);
  // Scales default to 1, unlike the other fields: a missing scale has to leave the size alone,
  // where 0 would collapse the item to nothing.
  pose->scaleX = numberOf(json, "scaleX", 1);
  pose->scaleY = numberOf(json, "scaleY", 1);
}

int colorByte(const cocos2d::json::Value& color, const char* key) {
  // A missing channel counts as 255, so a colour object may list only the channels it changes.
  // Values are then clamped: 300 becomes 255 and -5 becomes 0.
  int v = intOf(color, key, 255);
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

ArmatureData* readArmature(const cocos2d::json::Value& json, const std::string& fileDirectory) {
  auto* armature = made(new ArmatureData());
  armature->name = stringOf(json, "name");
  size_t held = 0;
  if (const cocos2d::json::Value* bones = arrayOf(json, "bones")) {
    for (const auto& b : bones->GetArray()) {
      if (!b.IsObject()) continue;
      auto* bone = made(new BoneData());
      readPose(b, bone);
      bone->name = stringOf(b, "name");
      bone->parentName = stringOf(b, "parent");
      if (const cocos2d::json::Value* displays = arrayOf(b, "displays")) {
        for (const auto& d : displays->GetArray()) {
          if (!d.IsObject()) continue;
          auto* display = made(new DisplayData());
          // Anything other than the exact text "armature", including a missing type, makes a
          // sprite display.
          display->displayType = stringOf(d, "type") == "armature" ? CS_DISPLAY_ARMATURE : CS_DISPLAY_SPRITE;
          display->displayName = stringOf(d, "name");
          display->fileDirectory = fileDirectory;
          readPose(d, &display->skinData);
          bone->displayDataList.pushBack(display);
        }
      }
      // The first bone with a given name wins. A nameless or repeated bone is dropped together
      // with its displays before it is counted, so the byte total covers only bones that the
      // armature keeps.
      if (bone->name.empty() || armature->boneDataDic.at(bone->name)) continue;
      armature->boneDataDic.insert(bone->name, bone);
      armature->boneNames.push_back(bone->name);
      // The name is counted twice because the bone holds one copy and boneNames another; the map
      // key is a third, which recordEntryBytes adds.
      held += cocos2d::HeapBytes::block(sizeof(BoneData)) + 2 * cocos2d::HeapBytes::string(bone->name) +
              cocos2d::HeapBytes::string(bone->parentName) + recordListBytes(bone->displayDataList) +
              recordEntryBytes<BoneData>(bone->name);
      for (const DisplayData* display : bone->displayDataList)
        held += cocos2d::HeapBytes::block(sizeof(DisplayData)) + cocos2d::HeapBytes::string(display->displayName) +
                cocos2d::HeapBytes::string(display->fileDirectory);
    }
  }
  // The array behind boneNames is measured after the loop, once it has stopped growing.
  armature->heldBytes.set(held + cocos2d::HeapBytes::vector(armature->boneNames));
  return armature;
}

FrameData* readFrame(const cocos2d::json::Value& f) {
  auto* frame = made(new FrameData());
  readPose(f, frame);
  frame->frameID = intOf(f, "frameIndex", 0);
  // A negative index is moved to the start of the track, so the later sort works on indices from 0
  // upwards.
  if (frame->frameID < 0) frame->frameID = 0;
  frame->tweenRotate = numberOf(f, "tweenRotate", 0);
  frame->displayIndex = intOf(f, "displayIndex", 0);
  frame->isTween = boolOf(f, "tween", true);
  // The default is a marker value rather than a curve, so a frame without its own easing can be
  // told apart from one that sets it.
  frame->tweenEasing = intOf(f, "tweenEasing", FrameData::kUseMovementEasing);
  frame->strEvent = stringOf(f, "event");
  auto color = f.FindMember("color");
  if (color != f.MemberEnd() && color->value.IsObject()) {
    // The flag is raised only when the file gives a colour object; {"a":128} then yields a = 128
    // and 255 for the other three channels.
    frame->isUseColorInfo = true;
    frame->a = colorByte(color->value, "a");
    frame->r = colorByte(color->value, "r");
    frame->g = colorByte(color->value, "g");
    frame->b = colorByte(color->value, "b");
  }
  return frame;
}

AnimationData* readAnimation(const cocos2d::json::Value& json) {
  auto* animation = made(new AnimationData());
  animation->name = stringOf(json, "name");
  size_t held = 0;
  if (const cocos2d::json::Value* movements = arrayOf(json, "movements")) {
    for (const auto& m : movements->GetArray()) {
      if (!m.IsObject()) continue;
      auto* movement = made(new MovementData());
      movement->name = stringOf(m, "name");
      // Negative lengths are raised to 0 here and for durationTo, while durationTween keeps
      // whatever sign the file gives.
      movement->duration = std::max(0, intOf(m, "duration", 0));
      movement->scale = numberOf(m, "scale", 1);
      movement->durationTo = std::max(0, intOf(m, "durationTo", 0));
      movement->durationTween = intOf(m, "durationTween", 0);
      movement->loop = boolOf(m, "loop", true);
      movement->tweenEasing = intOf(m, "tweenEasing", 0);
      if (const cocos2d::json::Value* bones = arrayOf(m, "bones")) {
        for (const auto& b : bones->GetArray()) {
          if (!b.IsObject()) continue;
          auto* track = made(new MovementBoneData());
          track->name = stringOf(b, "name");
          // Frames are gathered in a plain vector for sorting first. It owns nothing; the frames
          // are kept alive by the current LoadScope until frameList takes them.
          std::vector<FrameData*> frames;
          if (const cocos2d::json::Value* list = arrayOf(b, "frames")) {
            for (const auto& f : list->GetArray())
              if (f.IsObject()) frames.push_back(readFrame(f));
          }
          // Puts the frames in time order whatever their order in the file. The sort is stable, so
          // frames with equal indices keep their file order: 5, 0, 5 becomes 0, first 5, second 5.
          std::stable_sort(frames.begin(), frames.end(),
                           [](FrameData* x, FrameData* y) { return x->frameID < y->frameID; });
          for (FrameData* frame : frames) {
            track->frameList.pushBack(frame);
            held += cocos2d::HeapBytes::block(sizeof(FrameData)) + cocos2d::HeapBytes::string(frame->strEvent) +
                    cocos2d::HeapBytes::vector(frame->easingParams);
          }
          // Must come after frameList is filled, because this call builds the track's eventFrames
          // from it; a frame added later would not be among them. The byte count below also needs
          // eventFrames complete.
          movement->addMovementBoneData(track);
          held += cocos2d::HeapBytes::block(sizeof(MovementBoneData)) + cocos2d::HeapBytes::string(track->name) +
                  recordListBytes(track->frameList) + cocos2d::HeapBytes::vector(track->eventFrames) +
                  recordEntryBytes<MovementBoneData>(track->name);
        }
      }
      animation->addMovement(movement);
      // The two name copies are the movement's own and the one addMovement puts in movementNames;
      // the map key is counted by recordEntryBytes.
      held += cocos2d::HeapBytes::block(sizeof(MovementData)) + 2 * cocos2d::HeapBytes::string(movement->name) +
              recordEntryBytes<MovementData>(movement->name);
    }
  }
  animation->heldBytes.set(held + cocos2d::HeapBytes::vector(animation->movementNames));
  return animation;
}

TextureData* readTexture(const cocos2d::json::Value& json) {
  auto* texture = made(new TextureData());
  texture->name = stringOf(json, "name");
  size_t held = 0;
  texture->width = numberOf(json, "width", 0);
  texture->height = numberOf(json, "height", 0);
  texture->pivotX = numberOf(json, "pivotX", 0);
  texture->pivotY = numberOf(json, "pivotY", 0);
  if (const cocos2d::json::Value* contours = arrayOf(json, "contourDataList")) {
    for (const auto& c : contours->GetArray()) {
      if (!c.IsObject()) continue;
      auto* contour = made(new ContourData());
      if (const cocos2d::json::Value* vertices = arrayOf(c, "vertexList")) {
        for (const auto& v : vertices->GetArray())
          if (v.IsObject()) contour->addVertex(Vec2(numberOf(v, "x", 0), numberOf(v, "y", 0)));
      }
      texture->addContourData(contour);
      // Taken after the vertices are in, so the vertex array is measured at its final size.
      held += cocos2d::HeapBytes::block(sizeof(ContourData)) + cocos2d::HeapBytes::vector(contour->vertexList);
    }
  }
  texture->heldBytes.set(held + recordListBytes(texture->contourDataList));
  return texture;
}

// Parses an armature file's text; gives false when it is no JSON object,
// with the reason in `error`.
bool parseDocument(const std::string& text, const std::string& path, cocos2d::json::Document* doc, std::string* error) {
  // Set in advance for text that is valid JSON but has, say, an array at its root; there the
  // parser itself has no error to describe.
  std::string reason = "JSON parse error at offset 0: the document is not an object";
  if (!json::parse(*doc, text, &reason) || !doc->IsObject()) {
    *error = "ArmatureDataManager: " + logName(path) + ": " + reason;
    return false;
  }
  return true;
}

// The same, logging the reason.
bool parseDocument(const std::string& text, const std::string& path, cocos2d::json::Document* doc) {
  std::string error;
  // The worker thread calls the other overload directly and carries the message to the main
  // thread; this one is for the synchronous loaders, which can log at once.
  if (parseDocument(text, path, doc, &error)) return true;
  log("%s", error.c_str());
  return false;
}

std::vector<std::string> sheetsOf(const cocos2d::json::Document& doc, const std::string& configFilePath) {
  std::vector<std::string> sheets;
  if (const cocos2d::json::Value* list = arrayOf(doc, "spriteSheets")) {
    // Sheet names are relative to the armature file, using the path as the caller wrote it:
    // "hero/hero.json" listing "hero0.plist" gives "hero/hero0.plist". Entries that are not
    // strings are skipped.
    for (const auto& s : list->GetArray())
      if (s.IsString()) sheets.push_back(directoryOf(configFilePath) + s.GetString());
  }
  return sheets;
}

ArmatureDataManager* s_sharedManager = nullptr;

}  // namespace

// --- records ---------------------------------------------------------------------------------

BaseData* BaseData::create() { return made(new BaseData()); }

void BaseData::copy(const BaseData* other) {
  // Does nothing for null or for a copy onto itself, so in those cases the current values stay.
  if (!other || other == this) return;
  x = other->x;
  y = other->y;
  zOrder = other->zOrder;
  skewX = other->skewX;
  skewY = other->skewY;
  scaleX = other->scaleX;
  scaleY = other->scaleY;
  // Beyond the pose, the copy takes tweenRotate and the colour with its flag; a subclass's own
  // fields, such as a frame's index or event, are not touched.
  tweenRotate = other->tweenRotate;
  isUseColorInfo = other->isUseColorInfo;
  a = other->a;
  r = other->r;
  g = other->g;
  b = other->b;
}

void BaseData::setColor(const Color4B& color) {
  r = color.r;
  g = color.g;
  b = color.b;
  a = color.a;
}

Color4B BaseData::getColor() {
  // The casts do not clamp, so the channels have to be within 0 to 255 already, as colorByte
  // ensures for frames read from a file.
  return Color4B(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), static_cast<GLubyte>(a));
}

MovementData* MovementData::create() { return made(new MovementData()); }

void MovementData::addMovementBoneData(MovementBoneData* data) {
  if (!data) return;
  movBoneDataDic.insert(data->name, data);
  // Rebuilt from scratch, so adding the same track again after its frames changed does not list an
  // event frame twice.
  data->eventFrames.clear();
  for (FrameData* frame : data->frameList)
    if (!frame->strEvent.empty()) data->eventFrames.push_back(frame);
  // Only ever raised here: adding a track without events does not clear what an earlier track set.
  if (!data->eventFrames.empty()) hasFrameEvents = true;
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) {
  return movBoneDataDic.at(boneName);
}

AnimationData* AnimationData::create() { return made(new AnimationData()); }

void AnimationData::addMovement(MovementData* movData) {
  if (!movData) return;
  // Tested before the insert, because afterwards the name would always be found. A repeated name
  // therefore appears once in movementNames, which keeps the order of first addition.
  if (!movementDataDic.at(movData->name)) movementNames.push_back(movData->name);
  movementDataDic.insert(movData->name, movData);
}

MovementData* AnimationData::getMovement(const std::string& movementName) { return movementDataDic.at(movementName); }

ssize_t AnimationData::getMovementCount() { return static_cast<ssize_t>(movementDataDic.size()); }

ContourData* ContourData::create() { return made(new ContourData()); }

TextureData* TextureData::create() { return made(new TextureData()); }

ContourData* TextureData::getContourData(int index) {
  // The sign is tested before the cast, since -1 as size_t would be a huge number. An index
  // outside the list gives null.
  if (index < 0 || static_cast<size_t>(index) >= contourDataList.size()) return nullptr;
  return contourDataList.at(static_cast<size_t>(index));
}

// --- the manager -------------------------------------------------------------------------------

ArmatureDataManager* ArmatureDataManager::getInstance() {
  // Created on first use and without a lock, so first use must not happen on two threads at once.
  if (!s_sharedManager) {
    s_sharedManager = new ArmatureDataManager();
    s_sharedManager->init();
  }
  return s_sharedManager;
}

// Gives null when no manager exists, for callers that must not bring one into being.
ArmatureDataManager* ArmatureDataManager::peekInstance() { return s_sharedManager; }

void ArmatureDataManager::destroyInstance() {
  ArmatureDataManager* manager = s_sharedManager;
  // The global is cleared before the release, so code that runs during destruction cannot get the
  // dying manager from peekInstance().
  s_sharedManager = nullptr;
  CC_SAFE_RELEASE(manager);
}

ArmatureDataManager::~ArmatureDataManager() {
  // Covers a last release that did not come through destroyInstance(), which would otherwise leave
  // the global dangling.
  if (s_sharedManager == this) s_sharedManager = nullptr;
}

bool ArmatureDataManager::init() {
  _armarureDatas.clear();
  _animationDatas.clear();
  _textureDatas.clear();
  _relativeDatas.clear();
  return true;
}

RelativeData* ArmatureDataManager::relativeData(const std::string& configFilePath) {
  // Without a file path there is no record to keep: the data is registered but belongs to no file,
  // and removeArmatureFileInfo will not find it.
  if (configFilePath.empty()) return nullptr;
  // Creates the entry when it is missing. The presence of an entry is also what marks a file as
  // loaded, so adding data under a file's full path makes a later addArmatureFileInfo for it
  // return early.
  return &_relativeDatas[configFilePath];
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath) {
  if (!data) return;
  // Notes the id under its file so that removeArmatureFileInfo can find it again; the animation
  // and texture versions work the same way.
  if (RelativeData* rel = relativeData(configFilePath)) rel->armatures.push_back(id);
  _armarureDatas.insert(id, data);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) { return _armarureDatas.at(id); }
void ArmatureDataManager::removeArmatureData(const std::string& id) { _armarureDatas.erase(id); }

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* data,
                                           const std::string& configFilePath) {
  if (!data) return;
  if (RelativeData* rel = relativeData(configFilePath)) rel->animations.push_back(id);
  _animationDatas.insert(id, data);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) { return _animationDatas.at(id); }
void ArmatureDataManager::removeAnimationData(const std::string& id) { _animationDatas.erase(id); }

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath) {
  if (!data) return;
  if (RelativeData* rel = relativeData(configFilePath)) rel->textures.push_back(id);
  _textureDatas.insert(id, data);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) { return _textureDatas.at(id); }
void ArmatureDataManager::removeTextureData(const std::string& id) { _textureDatas.erase(id); }

bool ArmatureDataManager::isFileLoaded(const std::string& configFilePath) const {
  std::string full = FileUtils::getInstance()->fullPathForFilename(configFilePath);
  // Entries are keyed by full path, so different spellings that resolve to one file give the same
  // answer. An unresolved path counts as not loaded.
  return !full.empty() && _relativeDatas.count(full);
}

void ArmatureDataManager::loadSheet(const std::string& plistPath, const std::string& imagePath,
                                    const std::string& configFilePath) {
  // The path is used as the map key unchanged, so callers resolve it to the full path first.
  if (RelativeData* rel = relativeData(configFilePath)) rel->plistFiles.push_back(plistPath);
  if (imagePath.empty())
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath);
  else
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
  std::string full = configFilePath.empty() ? std::string()
                                            : FileUtils::getInstance()->fullPathForFilename(configFilePath);
  // Uses the same full-path key as the loaders. If the path does not resolve, the given spelling
  // becomes the key, which removeArmatureFileInfo also tries.
  loadSheet(plistPath, imagePath, full.empty() ? configFilePath : full);
}

namespace {

// Registers a parsed file's records under its full path.
void registerDocument(ArmatureDataManager* manager, const cocos2d::json::Document& doc, const std::string& fullPath) {
  // Must be opened before the first record is read, and must outlast the add calls: by its end the
  // manager's maps hold the records, and the creation references can go.
  LoadScope scope;
  if (const cocos2d::json::Value* list = arrayOf(doc, "armatures")) {
    for (const auto& a : list->GetArray()) {
      if (!a.IsObject()) continue;
      ArmatureData* data = readArmature(a, directoryOf(fullPath));
      // The version stands once at the top of the file and is copied into each armature; a missing
      // one gives 0.
      data->dataVersion = numberOf(doc, "version", 0);
      manager->addArmatureData(data->name, data, fullPath);
    }
  }
  if (const cocos2d::json::Value* list = arrayOf(doc, "animations")) {
    for (const auto& a : list->GetArray()) {
      if (!a.IsObject()) continue;
      AnimationData* data = readAnimation(a);
      manager->addAnimationData(data->name, data, fullPath);
    }
  }
  if (const cocos2d::json::Value* list = arrayOf(doc, "textures")) {
    for (const auto& t : list->GetArray()) {
      if (!t.IsObject()) continue;
      TextureData* data = readTexture(t);
      manager->addTextureData(data->name, data, fullPath);
    }
  }
}

}  // namespace

bool ArmatureDataManager::addDataFromJsonText(const std::string& text, const std::string& configFilePath,
                                              const std::string& fullPath) {
  cocos2d::json::Document doc;
  if (!parseDocument(text, fullPath, &doc)) return false;
  // Makes the entry even if the file turns out to hold no sheets or records, so it still counts as
  // loaded. It comes after the parse, so a file that failed to parse can be tried again.
  _relativeDatas[fullPath];
  for (const std::string& sheet : sheetsOf(doc, configFilePath)) loadSheet(sheet, "", fullPath);
  registerDocument(this, doc, fullPath);
  return true;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(configFilePath);
  if (fullPath.empty() || !files->isFileExist(fullPath)) {
    log("ArmatureDataManager: %s is not found", logName(configFilePath).c_str());
    return;
  }
  if (_relativeDatas.count(fullPath)) return;  // loaded once
  addDataFromJsonText(files->getStringFromFile(fullPath), configFilePath, fullPath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(configFilePath);
  if (fullPath.empty() || !files->isFileExist(fullPath)) {
    log("ArmatureDataManager: %s is not found", logName(configFilePath).c_str());
    return;
  }
  if (_relativeDatas.count(fullPath)) return;
  cocos2d::json::Document doc;
  if (!parseDocument(files->getStringFromFile(fullPath), fullPath, &doc)) return;
  _relativeDatas[fullPath];
  // The sheet passed by the caller is loaded before the ones the file lists.
  loadSheet(plistPath, imagePath, fullPath);
  for (const std::string& sheet : sheetsOf(doc, configFilePath)) loadSheet(sheet, "", fullPath);
  registerDocument(this, doc, fullPath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(configFilePath);
  // Tries the resolved path first and then the spelling given, so entries made under an unresolved
  // path can be removed too.
  auto it = _relativeDatas.find(fullPath.empty() ? configFilePath : fullPath);
  if (it == _relativeDatas.end()) it = _relativeDatas.find(configFilePath);
  if (it == _relativeDatas.end()) return;
  // A copy, because erasing the entry destroys the id lists that the loops below walk through.
  RelativeData data = it->second;
  _relativeDatas.erase(it);
  // Removal goes by id alone, without checking which file last registered that id.
  for (const std::string& id : data.armatures) removeArmatureData(id);
  for (const std::string& id : data.animations) removeAnimationData(id);
  for (const std::string& id : data.textures) removeTextureData(id);
  for (const std::string& plist : data.plistFiles) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
}

// --- asynchronous loading -------------------------------------------------------------------

// One asynchronous load: the worker reads and parses the file (and the
// sheets' property lists), the texture cache decodes the images on its
// worker, and the main thread registers each unit in a later frame and
// reports done/total once per unit, the file itself last.
class ArmatureFileLoad : public std::enable_shared_from_this<ArmatureFileLoad> {
 public:
  struct Sheet {
    std::string plist;
    std::string image;  // full path of the texture
    ValueMap frames;    // the property list (read on the worker)
    bool ok = false;
  };

  ArmatureFileLoad(const std::string& configFilePath, Ref* target, SEL_SCHEDULE selector)
      : _configFilePath(configFilePath), _target(target), _selector(selector) {
    // Kept by the store's loads under way until the last report.
    if (_target) rootRetain(EngineRoot::kCaches, _target);
  }
  ~ArmatureFileLoad() {
    if (_target) rootRelease(EngineRoot::kCaches, _target);
  }

  void start(const std::string& imagePath, const std::string& plistPath) {
    if (!plistPath.empty() || !imagePath.empty()) {
      _pair.plist = plistPath;
      _pair.image = imagePath;
      // Either path is enough to make the pair count as a unit of its own in the progress.
      _hasPair = true;
    }
    // Paths are resolved here: the file search is the main thread's.
    FileUtils* files = FileUtils::getInstance();
    _fullPath = files->fullPathForFilename(_configFilePath);
    _found = !_fullPath.empty() && files->isFileExist(_fullPath);
    // Needs the object to be owned by a shared_ptr already, which is why the callers use
    // make_shared. The detached thread holds this reference, so nobody has to keep the load or
    // join the thread.
    std::shared_ptr<ArmatureFileLoad> self = shared_from_this();
    std::thread([self]() mutable { work(std::move(self)); }).detach();
  }

 private:
  static std::string textureOfSheet(const ValueMap& dict, const std::string& fullPlist) {
    auto meta = dict.find("metadata");
    if (meta != dict.end() && meta->second.getType() == Value::Type::MAP) {
      const ValueMap& m = meta->second.asValueMap();
      auto name = m.find("textureFileName");
      // The texture name is taken relative to the property list: "ui/hero.plist" naming "skin.png"
      // gives "ui/skin.png". Without a name the result is "ui/hero.png".
      if (name != m.end() && !name->second.asString().empty()) return directoryOf(fullPlist) + name->second.asString();
    }
    return dataWithoutExtension(fullPlist) + ".png";
  }

  static void readSheet(Sheet* sheet, bool imageGiven) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(sheet->plist);
    // Each early return leaves ok false; decode() then logs the sheet and still counts it as a
    // finished unit.
    if (full.empty() || !files->isFileExist(full)) return;
    sheet->frames = files->getValueMapFromFile(full);
    if (sheet->frames.empty()) return;
    // An image chosen by the caller takes precedence over the name in the property list.
    if (!imageGiven) sheet->image = textureOfSheet(sheet->frames, full);
    sheet->ok = true;
  }

  // Worker thread: reads and parses the file (it logs nothing and touches no
  // engine state), then hands itself back to the main thread.
  static void work(std::shared_ptr<ArmatureFileLoad> self) {
    if (self->_found) {
      std::ifstream in(self->_fullPath, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      self->_parsedOk = parseDocument(text.str(), self->_fullPath, &self->_doc, &self->_error);
    } else {
      // _parsedOk stays false here, so the main thread logs this message, finds no sheets and
      // registers no records.
      self->_error = "ArmatureDataManager: " + logName(self->_configFilePath) + " is not found";
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The reference is moved, not copied, so the worker keeps none. Otherwise the worker could
    // drop the last one, and the destructor would release the target off the main thread.
    scheduler->performFunctionInCocosThread([self = std::move(self)] { self->parsed(); });
  }

  // Main thread: the units are known; read the sheets and decode their images.
  void parsed() {
    if (!_error.empty()) log("%s", _error.c_str());
    if (_parsedOk) {
      for (const std::string& plist : sheetsOf(_doc, _configFilePath)) {
        Sheet sheet;
        sheet.plist = plist;
        // The list is filled completely before decode() takes pointers to its elements; adding one
        // later could move them and leave those pointers dangling.
        _sheets.push_back(std::move(sheet));
      }
    }
    if (_hasPair) readSheet(&_pair, !_pair.image.empty());
    for (Sheet& sheet : _sheets) readSheet(&sheet, false);
    // The extra 1 is the armature file itself. A pair and two listed sheets give _total 4 and
    // _pending 3: the sheets report 0.25, 0.5 and 0.75, and finish() reports 1.
    _total = (_hasPair ? 1 : 0) + static_cast<int>(_sheets.size()) + 1;
    // Set before the first decode() call, so one completed unit cannot bring the count to zero
    // while others have yet to start.
    _pending = (_hasPair ? 1 : 0) + static_cast<int>(_sheets.size());
    if (_hasPair) decode(&_pair);
    for (Sheet& sheet : _sheets) decode(&sheet);
    if (_pending == 0) finish();
  }

  void decode(Sheet* sheet) {
    auto self = shared_from_this();
    if (!sheet->ok) {
      log("ArmatureDataManager: cannot load the sprite sheet %s", logName(sheet->plist).c_str());
      // Reported in a later frame as well, never inside a call.
      Director::getInstance()->getScheduler()->performFunctionInCocosThread([self] { self->unitDone(); });
      return;
    }
    // The captured self also protects the sheet pointer, which points into this object.
    Director::getInstance()->getTextureCache()->addImageAsync(sheet->image, [self, sheet](Texture2D* texture) {
      if (texture) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet->frames, texture);
        // Only sheets that really loaded are noted, so removing the file later asks for just their
        // frames to be dropped.
        self->_loadedSheets.push_back(sheet->plist);
      } else {
        log("ArmatureDataManager: cannot load the texture %s", logName(sheet->image).c_str());
      }
      // Runs after a failed texture too; without it _pending would never reach zero and the final
      // report would not come.
      self->unitDone();
    });
  }

  void report() {
    // Counted before the division, so the first report is already above 0. The fraction is passed
    // through the selector's float argument.
    ++_done;
    if (_target && _selector) (_target->*_selector)(static_cast<float>(_done) / static_cast<float>(_total));
  }

  void unitDone() {
    // The unit is reported before the count drops, so its report comes ahead of the final one from
    // finish().
    report();
    if (--_pending == 0) finish();
  }

  // The file itself: registered last, so the final report (1) finds its
  // data usable.
  void finish() {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // The file may have been registered by another load while this one was under way. Its records
    // are then not added again, but the target still gets its final report.
    if (_parsedOk && !manager->_relativeDatas.count(_fullPath)) {
      RelativeData& rel = manager->_relativeDatas[_fullPath];
      for (const std::string& plist : _loadedSheets) rel.plistFiles.push_back(plist);
      registerDocument(manager, _doc, _fullPath);
    }
    report();
  }

  std::string _configFilePath;
  std::string _fullPath;
  bool _found = false;
  std::string _error;
  Ref* _target;
  SEL_SCHEDULE _selector;
  // Filled on the worker and read only after the hand-over to the main thread. It has to live
  // until finish(), because the records are built from it there.
  cocos2d::json::Document _doc;
  bool _parsedOk = false;
  bool _hasPair = false;
  Sheet _pair;
  std::vector<Sheet> _sheets;
  std::vector<std::string> _loadedSheets;
  int _total = 1;
  int _done = 0;
  int _pending = 0;
};

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, Ref* target,
                                                   SEL_SCHEDULE selector) {
  // Two empty paths mean no extra sheet. Nothing checks here whether the file is already loaded;
  // finish() does, so the target gets its progress reports in that case as well.
  std::make_shared<ArmatureFileLoad>(configFilePath, target, selector)->start("", "");
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, Ref* target,
                                                   SEL_SCHEDULE selector) {
  std::make_shared<ArmatureFileLoad>(configFilePath, target, selector)->start(imagePath, plistPath);
}

}  // namespace cocostudio
