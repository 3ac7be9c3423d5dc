#pragma once
// Decoding helpers for data embedded in text files (particle files, tile
// maps): base64 and zlib / gzip streams.
#include <cstddef>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Base64 text (whitespace ignored, decoding stops at '=') to bytes; false on
// any other character or when nothing was decoded.
bool decodeBase64(const std::string& text, std::string& out);

// Inflates gzip or zlib data, refusing more than `limit` bytes of output.
bool inflateData(const std::string& in, std::string& out, size_t limit);

NS_CC_END
