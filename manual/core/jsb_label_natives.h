#pragma once
// The TTF configuration record of cc.Label's hand-written natives.
#include <jsapi.h>

#include <string>

#include "2d/CCLabel.h"

// Reads a TTF configuration record ("fontFilePath", "fontSize",
// "outlineSize", "glyphs", "customGlyphs", "distanceFieldEnable"); reports
// nothing itself. The custom glyph text is kept in `customGlyphs`, which
// must outlive every use of the configuration. A refusal says in `why`
// (when given) which field it refused and what it was: "the TTF
// configuration's customGlyphs is undefined: ..." ("" when a conversion
// threw).
bool jsb_read_ttf_config(JSContext* cx, JS::HandleValue v, cocos2d::TTFConfig* out, std::string* customGlyphs,
                         std::string* why = nullptr);
