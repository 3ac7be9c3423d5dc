// Hand-written natives of the label classes: cc.Label's createWithTTF and
// setTTFConfig (a TTF configuration record has no generated kind), and
// cc.TextFieldTTF's setColorSpaceHolder and setCursorPosition.
#include "jsb_label_natives.h"

#include <climits>
#include <cmath>
#include <iterator>
#include <new>
#include <string>

#include "jsb_generated_support.h"
#include "js/Array.h"
#include "js/String.h"
#include "js/experimental/TypedData.h"
#include "js/Proxy.h"
#include "js/shadow/Object.h"
#include "platform/CCCommon.h"

using cocos2d::Label;
using cocos2d::TextFieldTTF;

namespace {

// A value as a refusal names it: undefined, null, 5, "big", true, a function,
// an array, an object.
std::string describedValue(JSContext* cx, JS::HandleValue v) {
  if (v.isUndefined()) return "undefined";
  if (v.isNull()) return "null";
  if (v.isBoolean()) return v.toBoolean() ? "true" : "false";
  if (v.isNumber() || v.isString()) {
    std::string text;
    if (!jsb_read_std_string(cx, v, &text)) {
      jsb_gen_next_signature(cx);
      return v.isString() ? "a string" : "a number";
    }
    if (v.isNumber()) return text;
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return "\"" + text + "\"";
  }
  if (v.isSymbol()) return "a symbol";
  if (v.isObject()) {
    JS::RootedObject obj(cx, &v.toObject());
    if (JS::IsCallable(obj)) return "a function";
    bool array = false;
    if (JS::IsArrayObject(cx, obj, &array) && array) return "an array";
    jsb_gen_next_signature(cx);
    return "an object";
  }
  return "a value of another kind";
}

// The fields a TTF configuration is read from; the others are not looked at.
const char* const kTTFConfigFields[] = {"fontFilePath", "fontSize", "outlineSize",
                                        "glyphs", "customGlyphs", "distanceFieldEnable"};

// The configuration's own fields that are none of those (a misspelt
// "distanceFieldEnabled", a "size"), named for one log line; `count` is how
// many there are. At most a few are named, and how many others there are.
bool unreadTTFConfigFields(JSContext* cx, JS::HandleObject obj, std::string* names, size_t* count) {
  JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
  if (!JS_Enumerate(cx, obj, &ids)) return false;
  constexpr size_t kNamed = 4;
  JS::RootedId id(cx);
  JS::RootedString name(cx);
  for (size_t i = 0; i < ids.length(); ++i) {
    id = ids[i];
    if (id.isSymbol()) continue;
    // The known names are compared in place: a configuration of them alone
    // makes no text.
    bool known = false;
    if (id.isString()) {
      name = id.toString();
      for (size_t f = 0; f < std::size(kTTFConfigFields) && !known; ++f)
        if (!JS_StringEqualsAscii(cx, name, kTTFConfigFields[f], &known)) return false;
    }
    if (known || ++*count > kNamed) continue;
    std::string key;
    if (!jsb_property_key(cx, id, &key)) return false;
    *names += (*count > 1 ? ", " : "") + cocos2d::logName(key);
  }
  if (*count > kNamed) *names += " and " + std::to_string(*count - kNamed) + " more";
  return true;
}

// The shapes of the last configurations found to have no other fields: a
// game that makes its labels from one configuration (or from literals of one
// form) has its fields listed once, not at every label. A shape is only
// compared, never read; one gone and another made in its place may at worst
// leave a line out.
const void* gPlainConfigShapes[8] = {};
size_t gNextPlainConfigShape = 0;
const void* gLastPlainConfigShape = nullptr;  // most often the configuration of the label before

const void* shapeOf(JSObject* obj) { return reinterpret_cast<const JS::shadow::Object*>(obj)->shape; }

// Whether the configuration (an object) has the shape of the last one found
// to have no other fields.
inline bool lastPlainTTFConfig(JS::HandleValue config) {
  return shapeOf(&config.toObject()) == gLastPlainConfigShape;
}

// One line naming the fields of a configuration that are not read, when it
// has some: `caller` is how the game called it ("cc.Label.createWithTTF").
bool logUnreadTTFConfigFields(JSContext* cx, JS::HandleValue config, const char* caller) {
  const void* shape = shapeOf(&config.toObject());
  for (const void* known : gPlainConfigShapes) {
    if (known != shape) continue;
    gLastPlainConfigShape = shape;
    return true;
  }
  JS::RootedObject obj(cx, &config.toObject());
  // The elements of an array or a typed array given as one are not named
  // (nor listed: there may be millions).
  bool array = false;
  if (JS_IsArrayBufferViewObject(obj)) return true;
  if (!JS::IsArrayObject(cx, obj, &array)) return false;
  if (array) return true;
  std::string names;
  size_t count = 0;
  if (!unreadTTFConfigFields(cx, obj, &names, &count)) return false;
  if (count == 0 && !js::IsProxy(obj)) {
    gPlainConfigShapes[gNextPlainConfigShape] = shape;
    gNextPlainConfigShape = (gNextPlainConfigShape + 1) % std::size(gPlainConfigShapes);
    gLastPlainConfigShape = shape;
  }
  if (count > 0)
    cocos2d::log("%s: the TTF configuration's %s %s %s not read (the fields read are fontFilePath, fontSize, "
                 "outlineSize, glyphs, customGlyphs and distanceFieldEnable)",
                 caller, count > 1 ? "fields" : "field", names.c_str(), count > 1 ? "are" : "is");
  return true;
}

// ToNumber, then toward zero; NaN and numbers outside the int32 range give
// the most negative int32.
bool truncatedInt(JSContext* cx, JS::HandleValue v, int* out) {
  double d = 0;
  if (!JS::ToNumber(cx, v, &d)) return false;
  *out = (std::isnan(d) || d >= 2147483648.0 || d < -2147483648.0) ? INT_MIN : static_cast<int>(std::trunc(d));
  return true;
}

}  // namespace

bool jsb_read_ttf_config(JSContext* cx, JS::HandleValue v, cocos2d::TTFConfig* out, std::string* customGlyphs,
                         std::string* why) {
  auto refuse = [&](const char* what, JS::HandleValue value, const char* expected) {
    if (why) *why = std::string(what) + " is " + describedValue(cx, value) + ": " + expected;
    return false;
  };
  if (!v.isObject())
    return refuse("the TTF configuration", v, "an object with fontFilePath and customGlyphs was expected");
  JS::RootedObject obj(cx, &v.toObject());
  // Every property is fetched before any is converted.
  JS::RootedValue path(cx), size(cx), outline(cx), glyphs(cx), custom(cx), distance(cx);
  if (!JS_GetProperty(cx, obj, "fontFilePath", &path) || !JS_GetProperty(cx, obj, "fontSize", &size) ||
      !JS_GetProperty(cx, obj, "outlineSize", &outline) || !JS_GetProperty(cx, obj, "glyphs", &glyphs) ||
      !JS_GetProperty(cx, obj, "customGlyphs", &custom) || !JS_GetProperty(cx, obj, "distanceFieldEnable", &distance))
    return false;
  cocos2d::TTFConfig config;
  int fontSize = 0, outlineSize = 0, collection = 0;
  std::string glyphText;
  if (!jsb_read_std_string(cx, path, &config.fontFilePath))
    return refuse("the TTF configuration's fontFilePath", path, "the font file's path (a string) was expected");
  if (!truncatedInt(cx, size, &fontSize) || !truncatedInt(cx, outline, &outlineSize) ||
      !truncatedInt(cx, glyphs, &collection))
    return false;
  if (!jsb_read_std_string(cx, custom, &glyphText))
    return refuse("the TTF configuration's customGlyphs", custom,
                  "a string was expected (every configuration has one: \"\" unless glyphs is 3)");
  config.fontSize = static_cast<float>(fontSize);
  config.outlineSize = outlineSize;
  config.glyphs = static_cast<cocos2d::GlyphCollection>(collection);
  config.distanceFieldEnabled = JS::ToBoolean(distance);
  *customGlyphs = glyphText;
  config.customGlyphs =
      config.glyphs == cocos2d::GlyphCollection::CUSTOM && !customGlyphs->empty() ? customGlyphs->c_str() : nullptr;
  *out = config;
  return true;
}

namespace {

// The refusal of a label's TTF call: the standard report, then one line
// saying what was refused (when a reason is known).
bool refuseTTFArguments(JSContext* cx, const char* native, const char* caller, const std::string& why) {
  jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  if (!why.empty()) cocos2d::log("%s: %s", caller, why.c_str());
  return false;
}

}  // namespace

bool js_cocos2dx_Label_createWithTTF(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Label_createWithTTF";
  const char* caller = "cc.Label.createWithTTF";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 2, 4, native)) return false;
  cocos2d::TTFConfig config;
  std::string glyphs, text, why;
  int32_t alignment = 0, maxLineWidth = 0;
  bool ok = jsb_read_ttf_config(cx, args[0], &config, &glyphs, &why);
  // Every argument is read; the first refused is named.
  auto refused = [&](const char* what, JS::HandleValue value, const char* expected) {
    if (why.empty() && !JS_IsExceptionPending(cx))
      why = std::string(what) + " is " + describedValue(cx, value) + ": " + expected;
    return false;
  };
  ok = (jsb_read_std_string(cx, args[1], &text) ||
        refused("argument 2 (the text)", args[1], "a string was expected")) &&
       ok;
  if (argc > 2)
    ok = (jsb_read_int32(cx, args[2], &alignment) ||
          refused("argument 3 (the horizontal alignment)", args[2], "a number was expected")) &&
         ok;
  if (argc > 3)
    ok = (jsb_read_int32(cx, args[3], &maxLineWidth) ||
          refused("argument 4 (the maximum line width)", args[3], "a number was expected")) &&
         ok;
  if (!ok) return refuseTTFArguments(cx, native, caller, why);
  if (!lastPlainTTFConfig(args[0]) && !logUnreadTTFConfigFields(cx, args[0], caller)) return false;
  auto* label = new (std::nothrow) Label(cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
  if (!label) return jsb_gen_out_of_memory(cx);
  // A font that cannot be loaded leaves a label without a font.
  label->initWithTTF(config, text, static_cast<cocos2d::TextHAlignment>(alignment), maxLineWidth);
  return jsb_gen_finish_owned(cx, args, label, "cocos2d::Label");
}

bool js_cocos2dx_Label_setTTFConfig(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Label_setTTFConfig";
  const char* caller = "cc.Label.prototype.setTTFConfig";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Label* label = jsb_gen_this<Label>(args, holds);
  if (!label) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_no_match(cx, native);
  cocos2d::TTFConfig config;
  std::string glyphs, why;
  if (!jsb_read_ttf_config(cx, args[0], &config, &glyphs, &why)) return refuseTTFArguments(cx, native, caller, why);
  if (!lastPlainTTFConfig(args[0]) && !logUnreadTTFConfigFields(cx, args[0], caller)) return false;
  label->setTTFConfig(config);
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_TextFieldTTF_setColorSpaceHolder(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_TextFieldTTF_setColorSpaceHolder";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TextFieldTTF* field = jsb_gen_this<TextFieldTTF>(args, holds);
  if (!field) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1 || !args[0].isObject()) return jsb_gen_no_match(cx, native);
  // Only a record that has "a" is a four-channel colour: {r, g, b} keeps the
  // placeholder's alpha.
  JS::RootedObject record(cx, &args[0].toObject());
  bool hasAlpha = false;
  if (!JS_HasProperty(cx, record, "a", &hasAlpha)) return false;
  if (hasAlpha) {
    cocos2d::Color4B color;
    if (!jsb_read_color4b(cx, args[0], &color)) return jsb_gen_no_match(cx, native);
    field->setColorSpaceHolder(color);
  } else {
    cocos2d::Color3B color;
    if (!jsb_read_color3b(cx, args[0], &color)) return jsb_gen_no_match(cx, native);
    field->setColorSpaceHolder(color);
  }
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_TextFieldTTF_setCursorPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_TextFieldTTF_setCursorPosition";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TextFieldTTF* field = jsb_gen_this<TextFieldTTF>(args, holds);
  if (!field) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 1, 1, native)) return false;
  double position = 0;
  if (!JS::ToNumber(cx, args[0], &position)) return false;
  position = std::trunc(position);
  // A character index: 0 up to the number of characters entered.
  if (std::isnan(position) || position < 0 || position > static_cast<double>(field->getCharCount()))
    return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  field->setCursorPosition(static_cast<std::size_t>(position));
  args.rval().setUndefined();
  return true;
}
