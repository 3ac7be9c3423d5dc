#pragma once
// What the two audio engines share: one OpenAL device and context for the
// process, and decoding a file into one OpenAL buffer.
#include <string>

namespace cocos2d {
namespace audio {

// Opens the device and makes its context current on first use; every
// acquire that answered true is paired with one release, and the last
// release closes the device. False when no device can be opened.
bool acquireDevice();
void releaseDevice();

// The full path of an existing file found through the file search, else "".
std::string fullPathOf(const std::string& filePath);

struct Decoded {
  unsigned int buffer = 0;  // the OpenAL buffer (0: failed)
  double duration = 0;      // seconds
};
// Decodes the file at a full path (libsndfile) into a new OpenAL buffer
// (without a device: only checks that it decodes, and gives buffer 1);
// `what` names the caller in log lines.
Decoded decodeToBuffer(const std::string& fullPath, const char* what);

}  // namespace audio
}  // namespace cocos2d
