/*
 * Percent-encodes the bytes of a URL's target that needsPercentEncoding picks out and copies the
 * others as they are. percentEncodeUrlTarget finds where the target starts and passes that part to
 * percentEncodeTarget.
 */
#include "network/RequestTarget.h"

#include <algorithm>
#include <cstddef>

namespace cocos2d {
namespace network {

std::string percentEncodeTarget(const std::string& text) {
  const size_t extra = static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return needsPercentEncoding(static_cast<unsigned char>(c)); }));
  if (extra == 0) return text;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // An encoded byte takes three characters instead of one, hence two more per hit.
  out.reserve(text.size() + 2 * extra);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (needsPercentEncoding(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string percentEncodeUrlTarget(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  // Searching past the "://" keeps the scheme's own slashes from being taken for the target.
  const size_t target = url.find_first_of("/?#", scheme + 3);
  if (target == std::string::npos ||
      std::none_of(url.begin() + static_cast<std::ptrdiff_t>(target), url.end(),
                   [](char c) { return needsPercentEncoding(static_cast<unsigned char>(c)); }))
    return url;
  return url.substr(0, target) + percentEncodeTarget(url.substr(target));
}

}  // namespace network
}  // namespace cocos2d
