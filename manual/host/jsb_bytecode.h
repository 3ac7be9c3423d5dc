#pragma once
// Compiled-script files (".jsc"): the JavaScript engine's stencil encoding,
// tagged with this build's id so files of another build are refused.
#include <jsapi.h>
#include <js/BuildId.h>

#include <string>
#include <vector>

// The build id handed to the JavaScript engine (set before any transcoding).
bool jsb_bytecode_build_id(JS::BuildIdCharVector* buildId);
// Overrides the build id (tools and tests make files of "another build").
void jsb_set_bytecode_build_id(const std::string& id);

// Decodes and instantiates a ".jsc" image in the current realm; null (with
// nothing pending) when the data is not usable.
JSScript* jsb_decode_script(JSContext* cx, const unsigned char* bytes, size_t length, const char* fileName);

// Compiles a source file (read whole, UTF-8) in the current realm; null with
// an exception pending on failure.
JSScript* jsb_compile_file(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& fullPath);

// Compiles UTF-8 source and encodes it as a ".jsc" image.
bool jsb_encode_source(JSContext* cx, const std::string& source, const char* fileName,
                       std::vector<uint8_t>& out);
