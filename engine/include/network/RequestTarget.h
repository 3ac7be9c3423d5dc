#pragma once
// The request target (path and query) of an HTTP or WebSocket URL as it goes
// on the wire. A request line carries printable ASCII only: HTTP servers
// (node's among them) refuse a request whose target holds a control, a
// space, DEL or any byte of a non-ASCII character. Browsers send those bytes
// percent-encoded (é in UTF-8 as %C3%A9), and so do the clients here:
// everything else stays as written, "%" included, so an escape already in
// the URL is never encoded twice ("%C3%A9" stays "%C3%A9", "100%" stays
// "100%"), and reserved characters keep their meaning.
#include <string>

namespace cocos2d {
namespace network {

// Whether the byte goes out as %XX.
inline bool needsPercentEncoding(unsigned char byte) { return byte <= 0x20 || byte >= 0x7f; }

// The text with every such byte written as "%" and two upper-case hex digits.
std::string percentEncodeTarget(const std::string& text);

// The URL with what follows its authority (the path, the query and the
// fragment) so encoded; the scheme and the authority as they are. A URL
// without "://" is given back as it is.
std::string percentEncodeUrlTarget(const std::string& url);

}  // namespace network
}  // namespace cocos2d
