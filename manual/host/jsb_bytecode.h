#pragma once
// Compiled-script files (".jsc"): a header of 16 bytes, the magic
// "LVJSC\x02\0\0" and the 64-bit checksum (FNV-1a, little-endian) of what
// follows, then the JavaScript engine's stencil encoding, tagged with this
// build's id. The engine's decoder trusts what it reads, so an image is
// decoded only when its checksum holds; an image without the header (the
// earlier format without a checksum, a file cut short), with a checksum that
// does not hold or of another build is refused with one log line, and the
// source beside it is used.
#include <jsapi.h>
#include <js/BuildId.h>

#include <cstdint>
#include <string>
#include <vector>

// The build id handed to the JavaScript engine (set before any transcoding).
bool jsb_bytecode_build_id(JS::BuildIdCharVector* buildId);
// Overrides the build id (tools and tests make files of "another build").
void jsb_set_bytecode_build_id(const std::string& id);

constexpr unsigned char kJsbBytecodeMagic[8] = {'L', 'V', 'J', 'S', 'C', 2, 0, 0};
constexpr size_t kJsbBytecodeHeaderSize = sizeof(kJsbBytecodeMagic) + 8;

// The checksum of a ".jsc" payload (FNV-1a, 64 bits).
uint64_t jsb_bytecode_checksum(const unsigned char* bytes, size_t length);

// Decodes and instantiates a ".jsc" image in the current realm; null (with
// nothing pending, after one log line naming the file and the reason) when
// the data is not usable.
JSScript* jsb_decode_script(JSContext* cx, const unsigned char* bytes, size_t length, const char* fileName);

// The log line of an empty ".jsc" file.
void jsb_log_empty_bytecode(const char* fileName);

// Compiles a source file (read whole, UTF-8) in the current realm; null with
// an exception pending on failure.
JSScript* jsb_compile_file(JSContext* cx, const JS::ReadOnlyCompileOptions& options, const std::string& fullPath);

// Compiles UTF-8 source and encodes it as a ".jsc" image.
bool jsb_encode_source(JSContext* cx, const std::string& source, const char* fileName,
                       std::vector<uint8_t>& out);
