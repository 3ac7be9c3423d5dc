// cc.PlistParser: property-list XML into script values. A SAX delegate turns
// the engine parser's callbacks into JSON text, which the script engine's
// JSON parser reads.
//
// Keys and string texts are JSON-escaped, so quotes, backslashes and control
// characters arrive as they were and no text can add keys or structure; a
// line feed inside them becomes a space, as every line feed of the JSON text
// does. Integer and real texts are copied as they stand; date and data
// elements add nothing (their value and a key before them leave the JSON text
// invalid, and parse then fails).
#include <js/JSON.h>

#include <cstdio>
#include <new>
#include <string>

#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "platform/CCSAXParser.h"

namespace {

class __JSPlistDelegator : public cocos2d::SAXDelegator {
 public:
  // The one delegator of the process; its parser member gives the script
  // object of cc.PlistParser.getInstance() its native (it never parses).
  static __JSPlistDelegator* instance() {
    static __JSPlistDelegator* delegator = new (std::nothrow) __JSPlistDelegator();
    return delegator;
  }

  cocos2d::SAXParser* parser() { return &_parser; }

  std::string parseText(const std::string& text) {
    _json.clear();
    cocos2d::SAXParser parser;
    if (parser.init("UTF-8")) {
      parser.setDelegator(this);
      parser.parse(text.data(), text.size());
    }
    return _json;
  }

  void startElement(void*, const char* name, const char**) override {
    _storing = true;
    _text.clear();
    if (!_json.empty()) {
      char last = _json.back();
      if (last != '{' && last != '[' && last != ':') _json += ',';
    }
    std::string element = name;
    if (element == "dict") _json += '{';
    if (element == "array") _json += '[';
  }

  void endElement(void*, const char* name) override {
    _storing = false;
    std::string element = name;
    if (element == "dict") {
      _json += '}';
    } else if (element == "array") {
      _json += ']';
    } else if (element == "key") {
      appendQuoted(_text);
      _json += ':';
    } else if (element == "string") {
      appendQuoted(_text);
    } else if (element == "true" || element == "false") {
      _json += element;
    } else if (element == "real" || element == "integer") {
      _json += _text;
    }
  }

  void textHandler(void*, const char* s, size_t len) override {
    if (_storing) _text.append(s, len);
  }

 private:
  __JSPlistDelegator() = default;

  void appendQuoted(const std::string& text) {
    _json += '"';
    for (unsigned char c : text) {
      switch (c) {
        case '"': _json += "\\\""; break;
        case '\\': _json += "\\\\"; break;
        case '\n': _json += ' '; break;
        default:
          if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            _json += escaped;
          } else {
            _json += static_cast<char>(c);
          }
      }
    }
    _json += '"';
  }

  cocos2d::SAXParser _parser;
  std::string _json;
  bool _storing = false;
  std::string _text;
};

}  // namespace

bool jsb_manual_PlistParser_getInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  __JSPlistDelegator* delegator = __JSPlistDelegator::instance();
  if (!delegator) return jsb_gen_out_of_memory(cx);
  // The one script object while it lives; a fresh one once it was collected.
  jsb_gen_ret_wrap<cocos2d::SAXParser>(cx, args.rval(), delegator->parser());
  return true;
}

bool js_PlistParser_parse(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  __JSPlistDelegator* delegator = __JSPlistDelegator::instance();
  if (!delegator) return jsb_gen_out_of_memory(cx);
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, "js_PlistParser_parse");
  std::string text;
  if (jsb_gen_read(cx, args[0], text)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE("js_PlistParser_parse"));
  std::string json = delegator->parseText(text);
  for (char& c : json) {
    if (c == '\n') c = ' ';
  }
  JS::RootedValue source(cx, jsb_make_std_string(cx, json));
  JS::RootedValue result(cx);
  if (!source.isString()) {
    jsb_report_plain(cx, "js_PlistParser_parse : parse error");
    return false;
  }
  JS::RootedString str(cx, source.toString());
  if (!JS_ParseJSON(cx, str, &result)) {
    JS_ClearPendingException(cx);
    jsb_report_plain(cx, "js_PlistParser_parse : parse error");
    return false;
  }
  args.rval().set(result);
  return true;
}
