/*
 * Turns base64 text into bytes and unpacks zlib or gzip data, each filling a caller's string and
 * answering false on failure.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

NS_CC_BEGIN

bool decodeBase64(const std::string& text, std::string& out) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.clear();
  unsigned buffer = 0;
  int bits = 0;
  for (char ch : text) {
    if (ch == '=') break;
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
    size_t v = alphabet.find(ch);
    if (v == std::string::npos) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    // Four characters carry 24 bits, so three bytes: after two characters there are 12 bits, one
    // byte leaves and 4 bits stay for the next.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  // Text without a single whole byte counts as a failure.
  return !out.empty();
}

bool inflateData(const std::string& in, std::string& out, size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;  // either header
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  out.clear();
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    // Input that ends early makes no progress and gives Z_BUF_ERROR, which leaves the loop as a
    // failure.
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(chunk, sizeof(chunk) - stream.avail_out);
    if (out.size() > limit) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

NS_CC_END
