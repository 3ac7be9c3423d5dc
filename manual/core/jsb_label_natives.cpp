// Hand-written natives of the label classes: cc.Label's createWithTTF and
// setTTFConfig (a TTF configuration record has no generated kind), and
// cc.TextFieldTTF's setColorSpaceHolder and setCursorPosition.
#include "jsb_label_natives.h"

#include <climits>
#include <cmath>
#include <new>

#include "jsb_generated_support.h"

using cocos2d::Label;
using cocos2d::TextFieldTTF;

namespace {

// ToNumber, then toward zero; NaN and numbers outside the int32 range give
// the most negative int32.
bool truncatedInt(JSContext* cx, JS::HandleValue v, int* out) {
  double d = 0;
  if (!JS::ToNumber(cx, v, &d)) return false;
  *out = (std::isnan(d) || d >= 2147483648.0 || d < -2147483648.0) ? INT_MIN : static_cast<int>(std::trunc(d));
  return true;
}

}  // namespace

bool jsb_read_ttf_config(JSContext* cx, JS::HandleValue v, cocos2d::TTFConfig* out, std::string* customGlyphs) {
  if (!v.isObject()) return false;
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
  if (!jsb_read_std_string(cx, path, &config.fontFilePath) || !truncatedInt(cx, size, &fontSize) ||
      !truncatedInt(cx, outline, &outlineSize) || !truncatedInt(cx, glyphs, &collection) ||
      !jsb_read_std_string(cx, custom, &glyphText))
    return false;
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

bool js_cocos2dx_Label_createWithTTF(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Label_createWithTTF";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 2, 4, native)) return false;
  cocos2d::TTFConfig config;
  std::string glyphs, text;
  int32_t alignment = 0, maxLineWidth = 0;
  bool ok = jsb_read_ttf_config(cx, args[0], &config, &glyphs);
  ok = jsb_read_std_string(cx, args[1], &text) && ok;
  if (argc > 2) ok = jsb_read_int32(cx, args[2], &alignment) && ok;
  if (argc > 3) ok = jsb_read_int32(cx, args[3], &maxLineWidth) && ok;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  auto* label = new (std::nothrow) Label(cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
  if (!label) return jsb_gen_out_of_memory(cx);
  // A font that cannot be loaded leaves a label without a font.
  label->initWithTTF(config, text, static_cast<cocos2d::TextHAlignment>(alignment), maxLineWidth);
  return jsb_gen_finish_owned(cx, args, label, "cocos2d::Label");
}

bool js_cocos2dx_Label_setTTFConfig(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_Label_setTTFConfig";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Label* label = jsb_gen_this<Label>(args, holds);
  if (!label) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_no_match(cx, native);
  cocos2d::TTFConfig config;
  std::string glyphs;
  if (!jsb_read_ttf_config(cx, args[0], &config, &glyphs)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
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
