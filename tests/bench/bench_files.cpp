// Cost of the file utilities on the real file system:
//   fullPathForFilename   a name found before (cached) and a name found nowhere
//                         (every search path and resolution directory tried),
//                         with three search paths and two resolution directories
//   getStringFromFile     a 1 MB file, against a plain fopen/fread of it
//   getValueMapFromFile   a property list of 1,000 dict entries (string,
//                         integer, real and a small array each), against
//                         reading the same file's bytes only
// Files live in a temporary directory made for the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/CCFileUtils.h"

using cocos2d::FileUtils;
using cocos2d::Value;
using cocos2d::ValueMap;
using cocos2d::ValueVector;

namespace {

std::string g_dir;

void setUpFiles() {
  char pattern[] = "/tmp/bench_files_XXXXXX";
  g_dir = std::string(mkdtemp(pattern)) + "/";
  FileUtils* files = FileUtils::getInstance();
  for (const char* sub : {"a", "b", "c/hd", "c/sd"}) files->createDirectory(g_dir + sub);
  files->writeStringToFile("cached", g_dir + "c/hd/sprite.png");
  files->setSearchPaths({g_dir + "a", g_dir + "b", g_dir + "c"});
  files->setSearchResolutionsOrder({"hd", "sd"});

  std::string megabyte(1 << 20, 'x');
  for (size_t i = 0; i < megabyte.size(); i += 64) megabyte[i] = '\n';
  files->writeStringToFile(megabyte, g_dir + "big.txt");

  ValueMap map;
  for (int i = 0; i < 1000; ++i) {
    ValueMap entry;
    entry["name"] = Value("frame_" + std::to_string(i));
    entry["index"] = Value(i);
    entry["scale"] = Value(i * 0.25);
    entry["rect"] = Value(ValueVector{Value(i), Value(i + 1), Value(32), Value(32)});
    map["entry" + std::to_string(i)] = Value(std::move(entry));
  }
  files->writeValueMapToFile(map, g_dir + "big.plist");
}

void BM_FullPath_Cached(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  files->fullPathForFilename("sprite.png");
  for (auto _ : state) benchmark::DoNotOptimize(files->fullPathForFilename("sprite.png"));
}

void BM_FullPath_Miss(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  for (auto _ : state) benchmark::DoNotOptimize(files->fullPathForFilename("missing.png"));
}

void BM_GetStringFromFile_1MB(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = g_dir + "big.txt";
  for (auto _ : state) benchmark::DoNotOptimize(files->getStringFromFile(path));
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void BM_Fread_1MB(benchmark::State& state) {
  const std::string path = g_dir + "big.txt";
  for (auto _ : state) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    text.resize(static_cast<size_t>(ftell(file)));
    fseek(file, 0, SEEK_SET);
    text.resize(fread(&text[0], 1, text.size(), file));
    fclose(file);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void BM_ValueMapFromFile_1000(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = g_dir + "big.plist";
  if (files->getValueMapFromFile(path).size() != 1000) state.SkipWithError("the property list did not read back");
  for (auto _ : state) benchmark::DoNotOptimize(files->getValueMapFromFile(path));
}

void BM_ValueMapFile_BytesOnly(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = g_dir + "big.plist";
  for (auto _ : state) benchmark::DoNotOptimize(files->getStringFromFile(path));
}

BENCHMARK(BM_FullPath_Cached);
BENCHMARK(BM_FullPath_Miss);
BENCHMARK(BM_GetStringFromFile_1MB);
BENCHMARK(BM_Fread_1MB);
BENCHMARK(BM_ValueMapFromFile_1000);
BENCHMARK(BM_ValueMapFile_BytesOnly);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  setUpFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FileUtils::getInstance()->removeDirectory(g_dir);
  FileUtils::destroyInstance();
  return 0;
}
