// Loading skeleton data and atlases from their JSON files.
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/ccJson.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCTexture2D.h"
#include "spine/SkeletonData.h"

using cocos2d::log;
using cocos2d::logName;
using JsonValue = cocos2d::json::Value;

namespace spine {

namespace {

// Why a file was refused (the first problem found).
struct LoadError {
  // The load functions log this straight after the quoted file name, so a message such as "cannot
  // be read" completes the sentence.
  std::string message;
};

// Ends the load from any depth: the exception unwinds to the catch in spAtlas::load or
// spSkeletonData::load, which logs it and returns null. Because it never returns, functions such
// as integer() and blendMode() can end on it without a return value.
[[noreturn]] void refuse(const std::string& message) { throw LoadError{message}; }

// Failure leaves through refuse, so a return means `doc` holds an object. The readers below hand
// out references into `doc`, which therefore has to stay alive while they are in use.
bool parseFile(const std::string& file, cocos2d::json::Document& doc) {
  auto* files = cocos2d::FileUtils::getInstance();
  if (file.empty() || !files->isFileExist(file)) refuse("cannot be read");
  std::string text = files->getStringFromFile(file);
  std::string reason;
  if (!cocos2d::json::parse(doc, text, &reason)) refuse("is not a JSON object: " + reason);
  if (!doc.IsObject()) refuse("is not a JSON object");
  return true;
}

// A missing member, a JSON null and a parent that is not an object all give null, so "x": null
// takes the same fallback as no "x" at all. The pointer refers into the document and is not owned
// by the caller.
const JsonValue* member(const JsonValue& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(name);
  return it == object.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

// Only an absent value takes the fallback; one of the wrong type stops the load. Refusing
// non-finite values here also keeps NaN out of key times, which the sorts below need for a
// consistent order.
float number(const JsonValue& object, const char* name, float fallback) {
  const JsonValue* v = member(object, name);
  if (!v) return fallback;
  if (!v->IsNumber()) refuse(std::string("\"") + logName(name) + "\" is not a number");
  double d = v->GetDouble();
  if (!std::isfinite(d)) refuse(std::string("\"") + logName(name) + "\" is not finite");
  return static_cast<float>(d);
}

int integer(const JsonValue& object, const char* name, int fallback) {
  const JsonValue* v = member(object, name);
  if (!v) return fallback;
  if (v->IsInt()) return v->GetInt();
  if (v->IsNumber()) {
    double d = v->GetDouble();
    // The cast truncates toward zero, so the open bounds lie one beyond the int range on the
    // negative side: -2147483648.5 becomes -2147483648, which fits, while 2147483648.0 would not.
    // A fraction is accepted, so 2.9 reads as 2.
    if (std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
  }
  refuse(std::string("\"") + logName(name) + "\" is not an integer");
}

// Accepts both true/false and numbers and reduces them to 1 or 0; a number counts as set unless it
// is exactly zero, so 0.5 gives 1.
int flag(const JsonValue& object, const char* name, int fallback) {
  const JsonValue* v = member(object, name);
  if (!v) return fallback;
  if (v->IsBool()) return v->GetBool() ? 1 : 0;
  if (v->IsNumber()) return v->GetDouble() != 0 ? 1 : 0;
  refuse(std::string("\"") + logName(name) + "\" is not a flag");
}

std::string text(const JsonValue& object, const char* name, const std::string& fallback) {
  const JsonValue* v = member(object, name);
  if (!v) return fallback;
  if (!v->IsString()) refuse(std::string("\"") + logName(name) + "\" is not a string");
  // Built with the explicit length, so a string holding an escaped NUL character is not cut short
  // there.
  return std::string(v->GetString(), v->GetStringLength());
}

// Keeps "not given" apart from "given but empty": an absent or null member leaves the value unset,
// while "" sets it to an empty string.
spOptionalString optionalText(const JsonValue& object, const char* name) {
  spOptionalString out;
  if (member(object, name)) out.value = text(object, name, "");
  return out;
}

const JsonValue& objectAt(const JsonValue& object, const char* name) {
  static const JsonValue empty(rapidjson::kObjectType);
  const JsonValue* v = member(object, name);
  if (!v) return empty;
  if (!v->IsObject()) refuse(std::string("\"") + logName(name) + "\" is not an object");
  return *v;
}

// The array counterpart of objectAt: absent or null gives a shared empty array, and another type
// is refused.
const JsonValue& arrayAt(const JsonValue& object, const char* name) {
  static const JsonValue empty(rapidjson::kArrayType);
  const JsonValue* v = member(object, name);
  if (!v) return empty;
  if (!v->IsArray()) refuse(std::string("\"") + logName(name) + "\" is not an array");
  return *v;
}

// [r, g, b, a] in 0..1.
void colour(const JsonValue& v, float* out) {
  // Alpha is required, so [1, 1, 1] is refused. `out` must have room for four floats.
  if (!v.IsArray() || v.Size() != 4) refuse("a colour is not [r, g, b, a]");
  for (unsigned i = 0; i < 4; ++i) {
    if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble())) refuse("a colour value is not a number");
    out[i] = static_cast<float>(v[i].GetDouble());
  }
}

std::string key(const JsonValue& name) { return std::string(name.GetString(), name.GetStringLength()); }

// Keeps the trailing slash so that a file name can be appended directly: "ui/hero.json" gives
// "ui/", and "hero.json" gives an empty string.
std::string directoryOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

// --- atlas -------------------------------------------------------------------------------

spAtlas::~spAtlas() {
  // Balances the rootRetain made for each entry in load(). This also runs for an atlas whose load
  // was refused halfway, releasing just the textures it had reached.
  for (cocos2d::Texture2D* texture : _textures) cocos2d::rootRelease(cocos2d::EngineRoot::kCaches, texture);
}

// The result points into the atlas's own map. Region attachments store it, so the atlas has to
// live as long as they do; the skeleton data holds it in its `atlas` member for that.
const spAtlasRegion* spAtlas::findRegion(const std::string& name) const {
  auto it = _regions.find(name);
  return it == _regions.end() ? nullptr : &it->second;
}

// Reads every page and its regions into one name table. A single bad page or region refuses the
// whole atlas, and the caller gets null after the reason was logged.
std::shared_ptr<spAtlas> spAtlas::load(const std::string& file) {
  auto atlas = std::make_shared<spAtlas>();
  try {
    cocos2d::json::Document doc;
    parseFile(file, doc);
    const JsonValue& pages = arrayAt(doc, "pages");
    for (const JsonValue& page : pages.GetArray()) {
      if (!page.IsObject()) refuse("a page is not an object");
      std::string image = text(page, "image", "");
      if (image.empty()) refuse("a page has no image");
      // Image names are relative to the atlas file, not to the working directory: "hero.png" in
      // "ui/hero.json" becomes "ui/hero.png". A name starting with a slash is used as it stands.
      std::string path = image[0] == '/' ? image : directoryOf(file) + image;
      cocos2d::Texture2D* texture = cocos2d::Director::getInstance()->getTextureCache()->addImage(path);
      // The size check also protects the divisions by `w` and `h` below from zero.
      if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)
        refuse("its image \"" + logName(image) + "\" does not load");
      // Kept with the texture cache's own for as long as the atlas draws
      // with it (atlases are shared by the skeletons of one data).
      cocos2d::rootRetain(cocos2d::EngineRoot::kCaches, texture);
      // Recorded once per retain and before the regions are read, so the destructor releases it
      // even if a region below is refused. Two pages using the same image retain it twice and
      // release it twice.
      atlas->_textures.push_back(texture);
      float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
      for (const auto& region : objectAt(page, "regions").GetObject()) {
        float r[4];
        const JsonValue& rect = region.value;
        if (!rect.IsArray() || rect.Size() != 4) refuse("region \"" + logName(key(region.name)) + "\" is not [x, y, width, height]");
        for (unsigned i = 0; i < 4; ++i) {
          if (!rect[i].IsNumber() || !std::isfinite(rect[i].GetDouble())) refuse("region \"" + logName(key(region.name)) + "\" has a bad number");
          r[i] = static_cast<float>(rect[i].GetDouble());
        }
        spAtlasRegion out;
        out.name = key(region.name);
        out.texture = texture;
        // Turns the pixel rectangle into texture coordinates as fractions of the page. On a page
        // 256 pixels wide, x = 64 and width = 32 give u = 0.25 and u2 = 96 / 256 = 0.375.
        out.u = r[0] / w;
        out.v = r[1] / h;
        out.u2 = (r[0] + r[2]) / w;
        out.v2 = (r[1] + r[3]) / h;
        // Names are shared by all pages of the atlas, and a later region replaces an earlier one
        // of the same name.
        atlas->_regions[out.name] = out;
      }
    }
  } catch (const LoadError& e) {
    log("spine: the atlas \"%s\" %s", logName(file).c_str(), e.message.c_str());
    return nullptr;
  }
  using namespace cocos2d::HeapBytes;
  // Adds up an estimate of the heap memory held by the atlas. Each region name is counted twice
  // below because it is stored both as the map key and inside the region.
  size_t held = block(sizeof(spAtlas) + 16) + vector(atlas->_textures);
  for (const auto& region : atlas->_regions)
    held += treeNode<std::pair<const std::string, spAtlasRegion>>() + string(region.first) + string(region.second.name);
  atlas->_held.set(held);
  return atlas;
}

// --- skeleton data -------------------------------------------------------------------------

namespace {

// The match is exact and case-sensitive, and an unknown mode refuses the skeleton instead of
// falling back. A slot without "blend" arrives here as "normal".
spBlendMode blendMode(const std::string& name) {
  if (name == "normal") return SP_BLEND_MODE_NORMAL;
  if (name == "additive") return SP_BLEND_MODE_ADDITIVE;
  if (name == "multiply") return SP_BLEND_MODE_MULTIPLY;
  if (name == "screen") return SP_BLEND_MODE_SCREEN;
  refuse("blend mode \"" + logName(name) + "\" is unknown");
}

// The keys of one timeline, each read by `read` after its "time"; sorted by time.
template <class Read>
std::unique_ptr<spTimeline> keyed(spTimelineType type, int target, const JsonValue& keys, Read read) {
  // `read` fills in only the fields its kind of timeline uses; the others keep the defaults of
  // spKey. An empty array still makes a timeline, one without keys.
  if (!keys.IsArray()) refuse("a timeline is not an array");
  auto timeline = std::make_unique<spTimeline>();
  timeline->type = type;
  timeline->target = target;
  for (const JsonValue& k : keys.GetArray()) {
    if (!k.IsObject()) refuse("a key is not an object");
    spKey out;
    out.time = number(k, "time", 0);
    read(k, out);
    timeline->keys.push_back(out);
  }
  // Stable, so keys with equal times keep their order in the file: times 1, 0, 1 become 0, then
  // the first 1, then the last 1.
  std::stable_sort(timeline->keys.begin(), timeline->keys.end(),
                   [](const spKey& a, const spKey& b) { return a.time < b.time; });
  return timeline;
}

// Needs the bones, slots and events to be in `data` already, because names are resolved here to
// indices and pointers. The animation joins `data` only at the end, once all of it was read.
void readAnimation(spSkeletonData& data, const std::string& name, const JsonValue& json, float scale) {
  if (!json.IsObject()) refuse("animation \"" + logName(name) + "\" is not an object");
  auto animation = std::make_unique<spAnimation>();
  animation->name = name;
  auto& timelines = animation->timelines;
  for (const auto& bone : objectAt(json, "bones").GetObject()) {
    int index = data.findBoneIndex(key(bone.name));
    // An unknown name stops the load here, so the index stored as a timeline's target is valid in
    // `data.bones`.
    if (index < 0) refuse("animation \"" + logName(name) + "\" names bone \"" + logName(key(bone.name)) + "\", which does not exist");
    const JsonValue& kinds = bone.value;
    if (!kinds.IsObject()) refuse("the bone timelines of \"" + logName(key(bone.name)) + "\" are not an object");
    // Each kind present adds its own timeline, so one bone may give up to three. Members with
    // other names are not read.
    if (const JsonValue* v = member(kinds, "rotate"))
      timelines.push_back(keyed(SP_TIMELINE_ROTATE, index, *v, [](const JsonValue& k, spKey& out) {
        out.values[0] = number(k, "angle", 0);
      }));
    if (const JsonValue* v = member(kinds, "translate"))
      timelines.push_back(keyed(SP_TIMELINE_TRANSLATE, index, *v, [scale](const JsonValue& k, spKey& out) {
        // Translations are lengths and follow the load scale like the bone positions: x = 10 at
        // scale 0.5 is stored as 5. Angles and scale factors are ratios or turns and stay as
        // written.
        out.values[0] = number(k, "x", 0) * scale;
        out.values[1] = number(k, "y", 0) * scale;
      }));
    if (const JsonValue* v = member(kinds, "scale"))
      timelines.push_back(keyed(SP_TIMELINE_SCALE, index, *v, [](const JsonValue& k, spKey& out) {
        // A missing axis defaults to 1, the neutral factor, where a translation defaults to 0.
        out.values[0] = number(k, "x", 1);
        out.values[1] = number(k, "y", 1);
      }));
  }
  for (const auto& slot : objectAt(json, "slots").GetObject()) {
    int index = data.findSlotIndex(key(slot.name));
    if (index < 0) refuse("animation \"" + logName(name) + "\" names slot \"" + logName(key(slot.name)) + "\", which does not exist");
    const JsonValue& kinds = slot.value;
    if (!kinds.IsObject()) refuse("the slot timelines of \"" + logName(key(slot.name)) + "\" are not an object");
    if (const JsonValue* v = member(kinds, "color"))
      timelines.push_back(keyed(SP_TIMELINE_COLOR, index, *v, [](const JsonValue& k, spKey& out) {
        if (const JsonValue* c = member(k, "color")) {
          colour(*c, out.values);
        } else {
          // A key without a colour means opaque white rather than the slot's own colour.
          std::fill(out.values, out.values + 4, 1.0f);
        }
      }));
    if (const JsonValue* v = member(kinds, "attachment"))
      timelines.push_back(keyed(SP_TIMELINE_ATTACHMENT, index, *v, [](const JsonValue& k, spKey& out) {
        out.name = optionalText(k, "name");
      }));
  }
  const JsonValue& events = arrayAt(json, "events");
  // All event keys of an animation share one timeline, which is added only if there is at least
  // one. It belongs to no bone or slot, so its target is not set.
  if (!events.Empty()) {
    auto timeline = std::make_unique<spTimeline>();
    timeline->type = SP_TIMELINE_EVENT;
    for (const JsonValue& k : events.GetArray()) {
      if (!k.IsObject()) refuse("an event key is not an object");
      std::string eventName = text(k, "name", "");
      const spEventData* eventData = data.findEvent(eventName);
      if (!eventData) refuse("animation \"" + logName(name) + "\" keys event \"" + logName(eventName) + "\", which does not exist");
      spEvent event;
      // The pointer refers to an entry owned by the same skeleton data, so the event must not be
      // used after that data is gone.
      event.data = eventData;
      event.time = number(k, "time", 0);
      // Each payload field falls back on its own to the event's definition. With a defined int of
      // 3 and float of 1, a key giving only "float": 0.5 carries 3 and 0.5.
      event.intValue = integer(k, "int", eventData->intValue);
      event.floatValue = number(k, "float", eventData->floatValue);
      event.stringValue = member(k, "string") ? optionalText(k, "string") : eventData->stringValue;
      timeline->events.push_back(event);
    }
    // Stable for the same reason as the keys: events at the same time stay in file order.
    std::stable_sort(timeline->events.begin(), timeline->events.end(),
                     [](const spEvent& a, const spEvent& b) { return a.time < b.time; });
    timelines.push_back(std::move(timeline));
  }
  // An animation lasts until its last key.
  for (const auto& timeline : timelines) {
    // Takes the largest time over all timelines: a last rotate key at 1.2 and a last event at 1.5
    // give 1.5.
    for (const spKey& k : timeline->keys) animation->duration = std::max(animation->duration, k.time);
    for (const spEvent& e : timeline->events) animation->duration = std::max(animation->duration, e.time);
  }
  data.animations.push_back(std::move(animation));
}

// The order of the sections matters, since each looks up names from those before it: slots need
// bones, skins need slots, and animations need bones, slots and events. `data.atlas` must be set
// beforehand for the skins.
void readSkeleton(spSkeletonData& data, const JsonValue& root, float scale) {
  for (const JsonValue& bone : arrayAt(root, "bones").GetArray()) {
    if (!bone.IsObject()) refuse("a bone is not an object");
    auto out = std::make_unique<spBoneData>();
    out->name = text(bone, "name", "");
    // A missing name reads as an empty string and counts as a name, so a second nameless bone is
    // refused too. The check also means addBone below cannot fail on a duplicate.
    if (data.findBoneIndex(out->name) >= 0) refuse("bone \"" + logName(out->name) + "\" is defined twice");
    if (const JsonValue* parent = member(bone, "parent")) {
      if (!parent->IsString()) refuse("the parent of bone \"" + logName(out->name) + "\" is not a name");
      // Only bones read so far can be found, so a parent has to come before its children in the
      // file and a bone cannot name itself. This keeps parents ahead of children in `data.bones`
      // and rules out cycles.
      int index = data.findBoneIndex(key(*parent));
      if (index < 0) refuse("bone \"" + logName(out->name) + "\" names parent \"" + logName(key(*parent)) + "\", which does not exist");
      // Stays valid as `bones` grows: the vector moves its owning pointers, not the bone data they
      // point to.
      out->parent = data.bones[index].get();
    }
    // The load scale applies to length and position only. Rotation and the scale factors are
    // passed on unchanged, or the scale would be applied again through the bone hierarchy.
    out->length = number(bone, "length", 0) * scale;
    out->x = number(bone, "x", 0) * scale;
    out->y = number(bone, "y", 0) * scale;
    out->rotation = number(bone, "rotation", 0);
    out->scaleX = number(bone, "scaleX", 1);
    out->scaleY = number(bone, "scaleY", 1);
    out->inheritScale = flag(bone, "inheritScale", 1);
    out->inheritRotation = flag(bone, "inheritRotation", 1);
    data.addBone(std::move(out));
  }
  for (const JsonValue& slot : arrayAt(root, "slots").GetArray()) {
    if (!slot.IsObject()) refuse("a slot is not an object");
    auto out = std::make_unique<spSlotData>();
    out->name = text(slot, "name", "");
    if (data.findSlotIndex(out->name) >= 0) refuse("slot \"" + logName(out->name) + "\" is defined twice");
    std::string bone = text(slot, "bone", "");
    out->boneIndex = data.findBoneIndex(bone);
    if (out->boneIndex < 0) refuse("slot \"" + logName(out->name) + "\" names bone \"" + logName(bone) + "\", which does not exist");
    out->boneData = data.bones[out->boneIndex].get();
    // Kept as a name, since the skins that hold the attachments are read only after all slots.
    out->attachmentName = optionalText(slot, "attachment");
    // Without a colour the slot keeps the defaults of spSlotData.
    if (const JsonValue* c = member(slot, "color")) {
      float rgba[4];
      colour(*c, rgba);
      out->r = rgba[0], out->g = rgba[1], out->b = rgba[2], out->a = rgba[3];
    }
    out->blendMode = blendMode(text(slot, "blend", "normal"));
    data.addSlot(std::move(out));
  }
  for (const auto& skin : objectAt(root, "skins").GetObject()) {
    auto out = std::make_unique<spSkin>();
    out->name = key(skin.name);
    if (!skin.value.IsObject()) refuse("skin \"" + logName(out->name) + "\" is not an object");
    for (const auto& slot : skin.value.GetObject()) {
      int slotIndex = data.findSlotIndex(key(slot.name));
      if (slotIndex < 0) refuse("skin \"" + logName(out->name) + "\" names slot \"" + logName(key(slot.name)) + "\", which does not exist");
      if (!slot.value.IsObject()) refuse("the attachments of slot \"" + logName(key(slot.name)) + "\" are not an object");
      for (const auto& attachment : slot.value.GetObject()) {
        const JsonValue& json = attachment.value;
        if (!json.IsObject()) refuse("attachment \"" + logName(key(attachment.name)) + "\" is not an object");
        // A missing type counts as a region. Any other type refuses the whole skeleton instead of
        // skipping the attachment.
        if (text(json, "type", "region") != "region") refuse("attachment \"" + logName(key(attachment.name)) + "\" is not a region");
        auto region = std::make_unique<spRegionAttachment>();
        region->name = key(attachment.name);
        region->type = SP_ATTACHMENT_REGION;
        // By default the attachment draws the region of its own name; "region" lets several
        // attachments share one image area.
        std::string regionName = text(json, "region", region->name);
        region->region = data.atlas->findRegion(regionName);
        if (!region->region) refuse("attachment \"" + logName(region->name) + "\" names region \"" + logName(regionName) +
                                     "\", which does not exist");
        region->x = number(json, "x", 0) * scale;
        region->y = number(json, "y", 0) * scale;
        region->rotation = number(json, "rotation", 0);
        region->scaleX = number(json, "scaleX", 1);
        region->scaleY = number(json, "scaleY", 1);
        region->width = number(json, "width", 0) * scale;
        region->height = number(json, "height", 0) * scale;
        // Has to follow the fields above, from which the corner offsets are worked out; the
        // renderer draws from those offsets.
        region->updateOffset();
        // The key copies the name before the assignment takes the pointer, as std::move itself
        // moves nothing. The same name may appear under different slots; a repeat within one slot
        // replaces the earlier attachment.
        out->attachments[{slotIndex, region->name}] = std::move(region);
      }
    }
    // Taken before the move below, which hands over ownership but leaves the skin at the same
    // address.
    if (out->name == "default") data.defaultSkin = out.get();
    data.skins.push_back(std::move(out));
  }
  for (const auto& event : objectAt(root, "events").GetObject()) {
    auto out = std::make_unique<spEventData>();
    out->name = key(event.name);
    if (!event.value.IsObject()) refuse("event \"" + logName(out->name) + "\" is not an object");
    out->intValue = integer(event.value, "int", 0);
    out->floatValue = number(event.value, "float", 0);
    out->stringValue = optionalText(event.value, "string");
    data.addEvent(std::move(out));
  }
  // Comes last because animations refer to the bones, slots and events read above.
  for (const auto& animation : objectAt(root, "animations").GetObject())
    readAnimation(data, key(animation.name), animation.value, scale);
}

}  // namespace

// Returns either complete data or null, with the reason logged. Data that was partly read when a
// problem came up is dropped along with its atlas.
std::shared_ptr<spSkeletonData> spSkeletonData::load(const std::string& skeletonFile, const std::string& atlasFile,
                                                     float scale) {
  auto data = std::make_shared<spSkeletonData>();
  data->atlas = spAtlas::load(atlasFile);
  // Nothing is logged here because spAtlas::load has already reported the reason. The atlas comes
  // first since attachments look up their regions in it.
  if (!data->atlas) return nullptr;
  try {
    // Checked inside the try so that it is reported like a fault in the file. A NaN scale would
    // otherwise spread to every length and position.
    if (!std::isfinite(scale)) refuse("cannot be loaded with a scale that is not finite");
    cocos2d::json::Document doc;
    parseFile(skeletonFile, doc);
    // Strings and numbers are copied out of `doc`, so the document can go at the end of this
    // block.
    readSkeleton(*data, doc, scale);
  } catch (const LoadError& e) {
    log("spine: the skeleton \"%s\" %s", logName(skeletonFile).c_str(), e.message.c_str());
    return nullptr;
  }
  // Measured only after everything was read, since the sum walks the finished containers.
  data->_held.set(data->heldBytes());
  return data;
}

// Estimates the heap memory of the data by walking every container. The atlas is left out because
// it records its own share in load().
size_t spSkeletonData::heldBytes() const {
  using namespace cocos2d::HeapBytes;
  auto optional = [](const spOptionalString& s) { return s.value ? string(*s.value) : 0; };
  size_t held = block(sizeof(spSkeletonData) + 16) + vector(bones) + vector(slots) + vector(skins) + vector(events) +
                vector(animations);
  for (const auto& bone : bones) held += block(sizeof(spBoneData)) + string(bone->name);
  for (const auto& slot : slots) held += block(sizeof(spSlotData)) + string(slot->name) + optional(slot->attachmentName);
  for (const auto& skin : skins) {
    held += block(sizeof(spSkin)) + string(skin->name);
    // The attachment name is stored in the map key and in the attachment, so both copies are
    // counted.
    for (const auto& entry : skin->attachments)
      held += treeNode<std::pair<const std::pair<int, std::string>, std::unique_ptr<spRegionAttachment>>>() +
              string(entry.first.second) + block(sizeof(spRegionAttachment)) + string(entry.second->name);
  }
  for (const auto& event : events) held += block(sizeof(spEventData)) + string(event->name) + optional(event->stringValue);
  for (const auto& animation : animations) {
    held += block(sizeof(spAnimation)) + string(animation->name) + vector(animation->timelines);
    for (const auto& timeline : animation->timelines) {
      held += block(sizeof(spTimeline)) + vector(timeline->keys) + vector(timeline->events);
      for (const spKey& key : timeline->keys) held += optional(key.name);
      for (const spEvent& event : timeline->events) held += optional(event.stringValue);
    }
  }
  // Both name tables have the same type, so one loop over their addresses covers them. Their keys
  // are further copies of the names counted above.
  for (const auto* index : {&_boneIndex, &_slotIndex}) {
    held += hashBuckets(index->bucket_count()) + index->size() * hashNode<std::pair<const std::string, int>>();
    for (const auto& entry : *index) held += string(entry.first);
  }
  held += hashBuckets(_eventByName.bucket_count()) +
          _eventByName.size() * hashNode<std::pair<const std::string, const spEventData*>>();
  for (const auto& entry : _eventByName) held += string(entry.first);
  return held;
}

// The size before the push is the index the bone is about to take, so the third bone is stored
// under 2. On a duplicate name nothing changes, the first index stays, and the rejected bone is
// destroyed.
bool spSkeletonData::addBone(std::unique_ptr<spBoneData> bone) {
  if (!_boneIndex.emplace(bone->name, static_cast<int>(bones.size())).second) return false;
  bones.push_back(std::move(bone));
  return true;
}

// Works like addBone: the table entry and the position in `slots` have to stay in step, so slots
// should be added only through here.
bool spSkeletonData::addSlot(std::unique_ptr<spSlotData> slot) {
  if (!_slotIndex.emplace(slot->name, static_cast<int>(slots.size())).second) return false;
  slots.push_back(std::move(slot));
  return true;
}

void spSkeletonData::addEvent(std::unique_ptr<spEventData> event) {
  _eventByName.emplace(event->name, event.get());  // the first of a name stays found
  // A later event of the same name is still owned here, though findEvent does not return it. The
  // table's raw pointer stays good because the event itself does not move.
  events.push_back(std::move(event));
}

// Gives -1 for an unknown name, which callers must test before using it as an index into `bones`.
int spSkeletonData::findBoneIndex(const std::string& name) const {
  auto it = _boneIndex.find(name);
  return it == _boneIndex.end() ? -1 : it->second;
}

int spSkeletonData::findSlotIndex(const std::string& name) const {
  auto it = _slotIndex.find(name);
  return it == _slotIndex.end() ? -1 : it->second;
}

// Searches in order, so the first skin of a name wins; null if there is none. The skin remains
// owned by the data.
const spSkin* spSkeletonData::findSkin(const std::string& name) const {
  for (const auto& skin : skins)
    if (skin->name == name) return skin.get();
  return nullptr;
}

const spAnimation* spSkeletonData::findAnimation(const std::string& name) const {
  for (const auto& animation : animations)
    if (animation->name == name) return animation.get();
  return nullptr;
}

// Null for an unknown name. readAnimation treats that as an error, so loaded event keys always
// have a definition.
const spEventData* spSkeletonData::findEvent(const std::string& name) const {
  auto it = _eventByName.find(name);
  return it == _eventByName.end() ? nullptr : it->second;
}

}  // namespace spine
