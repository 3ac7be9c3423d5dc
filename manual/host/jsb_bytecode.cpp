#include "jsb_bytecode.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>
#include <js/Transcoding.h>
#include <js/experimental/JSStencil.h>
#include <js-config.h>

#include "platform/CCFileUtils.h"

namespace {

#define JSB_STRINGIFY2(x) #x
#define JSB_STRINGIFY(x) JSB_STRINGIFY2(x)

std::string& buildIdText() {
  static std::string id = "lorvenhall-jsc-1/mozjs-" JSB_STRINGIFY(MOZJS_MAJOR_VERSION) "." JSB_STRINGIFY(
      MOZJS_MINOR_VERSION);
  return id;
}

}  // namespace

bool jsb_bytecode_build_id(JS::BuildIdCharVector* buildId) {
  const std::string& id = buildIdText();
  return buildId->append(id.data(), id.size());
}

void jsb_set_bytecode_build_id(const std::string& id) { buildIdText() = id; }

JSScript* jsb_decode_script(JSContext* cx, const unsigned char* bytes, size_t length, const char* fileName) {
  // The transcoder wants its input aligned; file data carries no such promise.
  JS::TranscodeBuffer buffer;
  if (!buffer.append(bytes, length)) return nullptr;
  JS::TranscodeRange range(buffer.begin(), buffer.length());

  JS::CompileOptions compileOptions(cx);
  compileOptions.setFileAndLine(fileName, 1);
  JS::DecodeOptions decodeOptions(compileOptions);
  RefPtr<JS::Stencil> stencil;
  JS::TranscodeResult result = JS::DecodeStencil(cx, decodeOptions, range, getter_AddRefs(stencil));
  if (result != JS::TranscodeResult::Ok || !stencil) return nullptr;

  JS::InstantiateOptions instantiateOptions(compileOptions);
  return JS::InstantiateGlobalStencil(cx, instantiateOptions, stencil);
}

JSScript* jsb_compile_file(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& fullPath) {
  cocos2d::Data data;
  if (!fullPath.empty()) data = cocos2d::FileUtils::getInstance()->getDataFromFile(fullPath);
  if (fullPath.empty() || (data.isNull() && !cocos2d::FileUtils::getInstance()->isFileExist(fullPath))) {
    JS_ReportErrorUTF8(cx, "can't open %s: No such file or directory", fullPath.c_str());
    return nullptr;
  }
  JS::SourceText<mozilla::Utf8Unit> source;
  const char* text = data.isNull() ? "" : reinterpret_cast<const char*>(data.getBytes());
  if (!source.init(cx, text, data.isNull() ? 0 : data.getSize(), JS::SourceOwnership::Borrowed)) return nullptr;
  return JS::Compile(cx, options, source);
}

bool jsb_encode_source(JSContext* cx, const std::string& source, const char* fileName, std::vector<uint8_t>& out) {
  JS::CompileOptions options(cx);
  options.setFileAndLine(fileName, 1);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed)) return false;
  RefPtr<JS::Stencil> stencil = JS::CompileGlobalScriptToStencil(cx, options, text);
  if (!stencil) return false;
  JS::TranscodeBuffer buffer;
  if (JS::EncodeStencil(cx, stencil, buffer) != JS::TranscodeResult::Ok) return false;
  out.assign(buffer.begin(), buffer.end());
  return true;
}

#undef JSB_STRINGIFY2
#undef JSB_STRINGIFY
