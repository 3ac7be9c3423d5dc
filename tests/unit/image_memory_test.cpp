// An image whose pixels cannot be allocated is refused as out of memory,
// with the file and the size named, not as a damaged stream. The test runs
// in a child process whose address space is limited, so that the pixels'
// allocation really fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CCCommon.h"
#include "jpeg_sample.h"
#include "platform/CCImage.h"

namespace {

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

// A PNG of `side` x `side` RGBA pixels whose header is sound; its image data
// is never reached.
std::vector<unsigned char> pngOfSide(uint32_t side) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> header;
  put32(header, side);
  put32(header, side);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", header);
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

// Decodes `path` with at most 64 MiB more address space and writes what it
// gave and the lines it logged to standard error, then ends the process.
[[noreturn]] void decodeWithLittleMemory(const std::string& path) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = addressSpace() + (64u << 20);
  setrlimit(RLIMIT_AS, &limit);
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

// A baseline RGB JPEG of 16 x 16 pixels whose frame header says 8192 x 8192.
std::vector<unsigned char> jpegOfSide8192() {
  std::vector<unsigned char> jpeg =
      testhost::encodeJpeg(16, 16, 3, false, [](int x, int y, int k) { return static_cast<unsigned char>(x + y + k); });
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;  // start of frame, baseline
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
    const char* damaged;  // what the same file is with memory to spare
  };
  const Case cases[] = {
      {"image_memory_8192.png", pngOfSide(8192), "268435456", "a damaged PNG stream"},  // RGBA
      {"image_memory_8192.jpg", jpegOfSide8192(), "201326592", "a damaged JPEG stream"},  // RGB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ::testing::TempDir() + c.name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    std::string name = c.name;
    name.replace(name.find('.'), 1, "\\.");
    EXPECT_EXIT(decodeWithLittleMemory(path), ::testing::ExitedWithCode(0),
                "decoded 0, 1 line\\(s\\): Image: \"[^\"]*" + name +
                    "\" cannot be decoded: out of memory for its 8192 x 8192 pixels \\(" + c.size + " bytes\\); refused");
    // With memory to spare the same file is found damaged further on, and said so.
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

}  // namespace
