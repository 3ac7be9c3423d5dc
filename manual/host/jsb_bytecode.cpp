/*
 * Turns script source into checksummed bytecode images and such images back into scripts, and also
 * compiles plain source files. An image is the magic, eight checksum bytes and the engine's
 * encoded stencil; the encoder writes that layout, and the decoder checks the header before the
 * engine sees the payload. Decoding failures are logged and cleared and give null, while the
 * compiling functions leave an engine error pending for their caller.
 */
#include "jsb_bytecode.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>
#include <js/Transcoding.h>
#include <js/experimental/JSStencil.h>
#include <js-config.h>

#include <cstring>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace {

// Two levels are needed: the outer macro expands its argument before the inner one applies #. With
// one level the id would hold the text MOZJS_MAJOR_VERSION and not its number.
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

// Affects later queries of the id only; a vector filled earlier keeps the old text.
void jsb_set_bytecode_build_id(const std::string& id) { buildIdText() = id; }

uint64_t jsb_bytecode_checksum(const unsigned char* bytes, size_t length) {
  // FNV-1a, 64 bits.
  uint64_t hash = 0xcbf29ce484222325ull;
  // The XOR comes before the multiplication, and the product wraps modulo 2^64. An empty input
  // returns the starting value.
  for (size_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

namespace {

uint64_t readLittleEndian64(const unsigned char* bytes) {
  uint64_t value = 0;
  // Goes from the highest byte down, so 01 02 followed by six zero bytes gives 0x0201 whatever the
  // host's byte order, and the input needs no alignment.
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Why a ".jsc" image cannot be used, or null when its header and checksum
// hold.
const char* headerProblem(const unsigned char* bytes, size_t length) {
  // The length test comes first so that memcmp stays inside the image and the payload length
  // computed below cannot wrap below zero.
  if (length < kJsbBytecodeHeaderSize ||
      std::memcmp(bytes, kJsbBytecodeMagic, sizeof(kJsbBytecodeMagic)) != 0)
    return "no checksummed header (another format, or cut short)";
  uint64_t stored = readLittleEndian64(bytes + sizeof(kJsbBytecodeMagic));
  if (stored != jsb_bytecode_checksum(bytes + kJsbBytecodeHeaderSize, length - kJsbBytecodeHeaderSize))
    return "checksum mismatch";
  return nullptr;
}

void logUnusable(const char* fileName, const char* why) {
  cocos2d::log("%s: unusable bytecode (%s); its source is used instead", cocos2d::logName(fileName).c_str(), why);
}

}  // namespace

JSScript* jsb_decode_script(JSContext* cx, const unsigned char* bytes, size_t length, const char* fileName) {
  // The decoder trusts what it reads: nothing but an image whose checksum
  // holds reaches it.
  if (const char* problem = headerProblem(bytes, length)) {
    logUnusable(fileName, problem);
    return nullptr;
  }
  // The transcoder wants its input aligned; file data carries no such promise.
  JS::TranscodeBuffer buffer;
  if (!buffer.append(bytes + kJsbBytecodeHeaderSize, length - kJsbBytecodeHeaderSize)) {
    JS_ClearPendingException(cx);
    logUnusable(fileName, "out of memory");
    return nullptr;
  }
  JS::TranscodeRange range(buffer.begin(), buffer.length());

  JS::CompileOptions compileOptions(cx);
  compileOptions.setFileAndLine(fileName, 1);
  JS::DecodeOptions decodeOptions(compileOptions);
  RefPtr<JS::Stencil> stencil;
  JS::TranscodeResult result = JS::DecodeStencil(cx, decodeOptions, range, getter_AddRefs(stencil));
  if (result != JS::TranscodeResult::Ok || !stencil) {
    JS_ClearPendingException(cx);
    // Only the log tells a build mismatch from other decoding failures; the caller gets null for
    // both.
    logUnusable(fileName, result == JS::TranscodeResult::Failure_BadBuildId ? "of another build" : "undecodable");
    return nullptr;
  }

  JS::InstantiateOptions instantiateOptions(compileOptions);
  // Instantiation creates the script in the current realm, so the caller must have entered one,
  // and must root the returned pointer before anything can trigger a collection.
  JSScript* script = JS::InstantiateGlobalStencil(cx, instantiateOptions, stencil);
  if (!script) {
    JS_ClearPendingException(cx);
    logUnusable(fileName, "cannot be instantiated");
  }
  return script;
}

void jsb_log_empty_bytecode(const char* fileName) { logUnusable(fileName, "empty"); }

JSScript* jsb_compile_file(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& fullPath) {
  cocos2d::Data data;
  if (!fullPath.empty()) data = cocos2d::FileUtils::getInstance()->getDataFromFile(fullPath);
  // Null data alone is not an error: if the path exists it is compiled as an empty script. An
  // empty path, or null data for a path that does not exist, is reported as an exception.
  if (fullPath.empty() || (data.isNull() && !cocos2d::FileUtils::getInstance()->isFileExist(fullPath))) {
    JS_ReportErrorUTF8(cx, "can't open %s: No such file or directory", fullPath.c_str());
    return nullptr;
  }
  JS::SourceText<mozilla::Utf8Unit> source;
  const char* text = data.isNull() ? "" : reinterpret_cast<const char*>(data.getBytes());
  // The text is borrowed from data, which therefore has to outlive the Compile call.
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
  // The header: the magic, then the payload's checksum (little-endian).
  uint64_t checksum = jsb_bytecode_checksum(buffer.begin(), buffer.length());
  // Replaces whatever out held. It comes after the last step that can return false, so a failed
  // call leaves out as it was.
  out.assign(kJsbBytecodeMagic, kJsbBytecodeMagic + sizeof(kJsbBytecodeMagic));
  // Lowest byte first: 0x0102030405060708 is stored as 08 07 06 05 04 03 02 01, which
  // readLittleEndian64 turns back into the same number.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
  out.insert(out.end(), buffer.begin(), buffer.end());
  return true;
}

#undef JSB_STRINGIFY2
#undef JSB_STRINGIFY
