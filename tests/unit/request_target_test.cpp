// The request target of a URL as the HTTP and WebSocket clients send it
// (network/RequestTarget.h): bytes a request line cannot carry go out as %XX,
// every other byte as written.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network/RequestTarget.h"

using cocos2d::network::percentEncodeTarget;
using cocos2d::network::percentEncodeUrlTarget;

TEST(RequestTarget, EncodesWhatARequestLineCannotCarryAndNothingElse) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"/caf\xc3\xa9?name=\xc3\xa9", "/caf%C3%A9?name=%C3%A9"},
      {"/k%C3%A9?q=%c3%a9&r=100%&s=%zz", "/k%C3%A9?q=%c3%a9&r=100%&s=%zz"},  // never encoded twice
      {"/a b?c d\te\r\n\x7f", "/a%20b?c%20d%09e%0D%0A%7F"},
      {std::string("/nul\0x", 6), "/nul%00x"},
      {"/\xf0\x9f\x98\x80\xff", "/%F0%9F%98%80%FF"},  // bytes as they are, valid UTF-8 or not
      {"/r;a=1,b?x=:/?@!$&'()*+,;=[]~\"<>`{}|\\^", "/r;a=1,b?x=:/?@!$&'()*+,;=[]~\"<>`{}|\\^"},
      {"", ""},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(percentEncodeTarget(text), expected) << text;
  // Every byte, one at a time.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const bool kept = b > 0x20 && b < 0x7f;
    EXPECT_EQ(percentEncodeTarget(one).size(), kept ? 1u : 3u) << b;
  }
}

TEST(RequestTarget, UrlsKeepTheirSchemeAndAuthority) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"http://127.0.0.1:80/caf\xc3\xa9?n=\xc3\xa9#f \xc3\xa9", "http://127.0.0.1:80/caf%C3%A9?n=%C3%A9#f%20%C3%A9"},
      {"ws://h\xc3\xa9st?q=a b", "ws://h\xc3\xa9st?q=a%20b"},
      {"ws://u s@host", "ws://u s@host"},  // no path: as given
      {"https://host#a b", "https://host#a%20b"},
      {"caf\xc3\xa9/a b", "caf\xc3\xa9/a b"},  // no scheme: as given
      {"http://host/plain?x=1", "http://host/plain?x=1"},
  };
  for (const auto& [url, expected] : rows) EXPECT_EQ(percentEncodeUrlTarget(url), expected) << url;
}
