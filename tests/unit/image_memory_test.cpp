// An image whose pixels cannot be allocated is refused as out of memory,
// with the file and the size named, not as a damaged stream; a texture
// cache whose texture of a decoded image cannot be made says so and still
// calls every callback. The tests run in a child process whose address
// space is limited, so that the allocations really fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "jpeg_sample.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"

namespace {

// A folder of this process's own below the test temporary folder: the same
// tests run at once in the one-process run and in their own processes, and
// must not write each other's files. A death test's child (started anew in
// the "threadsafe" style) finds its parent's folder in the environment.
std::string ownTempDir() {
  static const std::string dir = [] {
    constexpr const char* kVariable = "LORVENHALL_IMAGE_MEMORY_DIR";
    if (const char* inherited = std::getenv(kVariable)) return std::string(inherited);
    std::string d = ::testing::TempDir() + "image_memory." + std::to_string(getpid()) + "/";
    mkdir(d.c_str(), 0700);
    setenv(kVariable, d.c_str(), 1);
    return d;
  }();
  return dir;
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

uint32_t pngCrc(const unsigned char* bytes, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, pngCrc(out.data() + start, out.size() - start));
}

// The signature and header chunk of a PNG of `side` x `side` RGBA pixels.
std::vector<unsigned char> pngHead(uint32_t side) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> header;
  put32(header, side);
  put32(header, side);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", header);
  return png;
}

// A PNG of `side` x `side` RGBA pixels whose header is sound; its image data
// is never reached.
std::vector<unsigned char> pngOfSide(uint32_t side) {
  std::vector<unsigned char> png = pngHead(side);
  chunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  chunk(png, "IEND", {});
  return png;
}

// The process's address space now, in bytes.
rlim_t addressSpace() {
  unsigned long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%lu", &pages) != 1) pages = 0;
    fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Allows the process `extra` bytes of address space more than it has now.
void limitAddressSpace(rlim_t extra) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = addressSpace() + extra;
  setrlimit(RLIMIT_AS, &limit);
}

// A whole PNG of `side` x `side` RGBA pixels of one colour, compressed row by
// row (its pixels are never held together).
std::vector<unsigned char> plainPngOfSide(uint32_t side) {
  std::vector<unsigned char> png = pngHead(side);
  std::vector<unsigned char> row(1 + side * 4, 0x5A), data(64 << 10), compressed;
  row[0] = 0;  // no filter
  z_stream z{};
  deflateInit(&z, 1);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = data.data();
      z.avail_out = static_cast<uInt>(data.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.insert(compressed.end(), data.data(), z.next_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk(png, "IDAT", compressed);
  chunk(png, "IEND", {});
  return png;
}

// Decodes `path` with at most 64 MiB more address space and writes what it
// gave and the lines it logged to standard error, then ends the process.
[[noreturn]] void decodeWithLittleMemory(const std::string& path) {
  limitAddressSpace(64u << 20);
  std::vector<std::string> lines;
  cocos2d::setLogEcho(false);
  cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
  auto* image = new cocos2d::Image();
  const bool decoded = image->initWithImageFile(path);
  fprintf(stderr, "decoded %d, %zu line(s): %s\n", decoded, lines.size(), lines.empty() ? "" : lines[0].c_str());
  fflush(stderr);
  _exit(0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// An RGB JPEG of 16 x 16 pixels whose frame header says 8192 x 8192:
// baseline, or progressive (whose decoder needs buffers of its own for the
// whole picture before the pixels).
std::vector<unsigned char> jpegOfSide8192(bool progressive) {
  std::vector<unsigned char> jpeg = testhost::encodeJpeg(
      16, 16, 3, progressive, [](int x, int y, int k) { return static_cast<unsigned char>(x + y + k); });
  const unsigned char startOfFrame = progressive ? 0xC2 : 0xC0;
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != startOfFrame) continue;
    jpeg[i + 5] = jpeg[i + 7] = 0x20;  // height and width: 0x2000
    jpeg[i + 6] = jpeg[i + 8] = 0x00;
    break;
  }
  return jpeg;
}

TEST(ImageMemoryTest, PixelsThatCannotBeAllocatedAreLoggedAsOutOfMemoryWithTheFileAndSize) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs an unlimited address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* size;     // of the pixels, as the line gives it
    const char* damaged;  // what the same file is with memory to spare (null: not tried, it takes 600 MB)
  };
  const Case cases[] = {
      {"image_memory_8192.png", pngOfSide(8192), "268435456", "a damaged PNG stream"},  // RGBA
      {"image_memory_8192.jpg", jpegOfSide8192(false), "201326592", "a damaged JPEG stream"},  // RGB
      {"image_memory_8192_progressive.jpg", jpegOfSide8192(true), "201326592", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ownTempDir() + c.name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    std::string name = c.name;
    name.replace(name.find('.'), 1, "\\.");
    EXPECT_EXIT(decodeWithLittleMemory(path), ::testing::ExitedWithCode(0),
                "decoded 0, 1 line\\(s\\): Image: \"[^\"]*" + name +
                    "\" cannot be decoded: out of memory for its 8192 x 8192 pixels \\(" + c.size + " bytes\\); refused");
    // With memory to spare the same file is found damaged further on, and said so.
    if (!c.damaged) {
      std::remove(path.c_str());
      continue;
    }
    std::vector<std::string> lines;
    cocos2d::LogSink previous = cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto* image = new cocos2d::Image();
    EXPECT_FALSE(image->initWithImageFile(path));
    image->release();
    cocos2d::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::string("is not a readable PNG or JPEG image: ") + c.damaged), std::string::npos)
        << lines[0];
    std::remove(path.c_str());
  }
}

// A cache that tells when its worker has decoded every queued file.
class WatchedCache : public cocos2d::TextureCache {
 public:
  bool allDecoded() const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const AsyncRequest* request : _requests)
      if (!request->done) return false;
    return true;
  }
};

// Loads small[1], `big` and small[2] asynchronously with room for `big`'s
// decoded pixels but not for a texture's copy of them, all three delivered
// in one frame; then `big` synchronously. Writes what the callbacks got and
// the lines logged to standard error, then ends.
[[noreturn]] void loadWithRoomForOneCopy(const std::string& big, const std::string (&small)[3]) {
  using namespace cocos2d;
  cocos2d::setLogEcho(false);
  std::vector<std::string> lines;
  cocos2d::setLogSink([&](const std::string& line) { lines.push_back(line); });
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  auto* cache = new WatchedCache();
  // The worker thread and its memory arena first, with room to spare.
  bool warm = false;
  cache->addImageAsync(small[0], [&](Texture2D*) { warm = true; });
  while (!warm) {
    scheduler->update(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  limitAddressSpace((256u + 64u) << 20);
  std::string calls;
  auto record = [&](Texture2D* texture) { calls += texture ? " texture" : " null"; };
  cache->addImageAsync(small[1], record);
  cache->addImageAsync(big, record);
  cache->addImageAsync(small[2], record);
  while (!cache->allDecoded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The delivery, scheduled again by the first request, runs from its second frame.
  for (int frame = 0; frame < 10 && calls.empty(); ++frame) scheduler->update(1.0f / 60.0f);
  const bool cached = cache->getTextureForKey(small[1]) && cache->getTextureForKey(small[2]);
  const bool loaded = cache->addImage(big) != nullptr;
  fprintf(stderr, "calls:%s, cached %d, loaded %d, pending %d\n", calls.c_str(), cached, loaded,
          cache->hasPendingAsync());
  for (const std::string& line : lines) fprintf(stderr, "%s\n", line.c_str());
  fflush(stderr);
  _exit(0);
}

TEST(ImageMemoryTest, ATextureThatCannotBeMadeIsLoggedWithTheFileAndEveryCallbackOfTheFrameIsCalled) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs an unlimited address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = ownTempDir();
  const std::string path = dir + "image_memory_texture_8192.png";
  const std::string small[3] = {dir + "image_memory_2.png", dir + "image_memory_3.png", dir + "image_memory_4.png"};
  for (const auto& [file, side] : {std::pair{path, 8192u}, {small[0], 2u}, {small[1], 3u}, {small[2], 4u}}) {
    const std::vector<unsigned char> png = plainPngOfSide(side);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  // In the order of the requests: the first small image, the large one (its
  // texture's copy of its 268435456 bytes is refused), the second; then the
  // same file loaded at once.
  const std::string line = "TextureCache: cannot load " + cocos2d::FileUtils::getInstance()->fullPathForFilename(path) +
                           ": its 8192 x 8192 texture cannot be made: out of memory";
  EXPECT_EXIT(loadWithRoomForOneCopy(path, small), ::testing::ExitedWithCode(0),
              "^calls: texture null texture, cached 1, loaded 0, pending 0\n" + line + "\n" + line + "\n$");
  for (const std::string& file : {path, small[0], small[1], small[2]}) std::remove(file.c_str());
}

}  // namespace
