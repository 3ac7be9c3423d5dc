// Cost of the file utilities on the real file system:
//   fullPathForFilename   a name found before (cached) and a name found nowhere
//                         (every search path and resolution directory tried),
//                         with three search paths and two resolution directories
//   getStringFromFile     a 1 MB file, against a plain fopen/fread of it
//   getValueMapFromFile   a property list of 1,000 dict entries (string,
//                         integer, real and a small array each), against
//                         reading the same file's bytes only
//   getValueMapFromFile   a property list whose root dict holds 64
//   (attributes)          attributes (read) or 100,000 (refused unparsed)
//   getStringFromFile     a 100-byte file at a path of 4,200 bytes (longer
//   (long path)           than the system takes whole)
//   the writers           each replacing a save of its own, small (1 kB of
//                         text or data, a map of 10 such entries) and large
//                         (1 MB, 1,000 entries): writeStringToFile,
//                         writeDataToFile, writeToFile, writeValueMapToFile
//                         and writeValueVectorToFile (a list of the map's
//                         entries)
//   first saves           writeStringToFile of 1 kB under a name not saved
//                         before, in a folder of 10,000 other files (each
//                         file removed again), as a game's first save of
//                         each of its files into a writable folder many games
//                         share
// Files live in a temporary directory made for the run.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using cocos2d::FileUtils;
using cocos2d::Value;
using cocos2d::ValueMap;
using cocos2d::ValueVector;

namespace {

std::string g_dir;
std::string g_longPath;

ValueMap entries(int count) {
  ValueMap map;
  for (int i = 0; i < count; ++i) {
    ValueMap entry;
    entry["name"] = Value("frame_" + std::to_string(i));
    entry["index"] = Value(i);
    entry["scale"] = Value(i * 0.25);
    entry["rect"] = Value(ValueVector{Value(i), Value(i + 1), Value(32), Value(32)});
    map["entry" + std::to_string(i)] = Value(std::move(entry));
  }
  return map;
}

// Save sizes by the case's argument: 0 small, 1 large.
const size_t kSaveBytes[2] = {1 << 10, 1 << 20};
const int kSaveEntries[2] = {10, 1000};

std::string saveText(int size) {
  std::string text(kSaveBytes[size], 'x');
  for (size_t i = 0; i < text.size(); i += 64) text[i] = '\n';
  return text;
}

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

  ValueMap map = entries(1000);
  files->writeValueMapToFile(map, g_dir + "big.plist");

  for (const int count : {64, 100000}) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict";
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += "><key>k</key><string>v</string></dict></plist>";
    files->writeStringToFile(text, g_dir + "attributes" + std::to_string(count) + ".plist");
  }

  // Folders of 200-byte names up to 4,000 bytes, then a 200-byte file name.
  std::string path = g_dir;
  while (path.size() < 4000 - 201) {
    path += std::string(200, 'd') + "/";
    mkdir(path.c_str(), 0700);
  }
  path += std::string(4000 - path.size() - 1, 'e') + "/";
  mkdir(path.c_str(), 0700);
  g_longPath = path + std::string(200, 'f');
  files->writeStringToFile(std::string(100, 'x'), g_longPath);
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

void BM_ValueMapFromFile_Attributes(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = g_dir + "attributes" + std::to_string(state.range(0)) + ".plist";
  // The refusal's log line, kept off the output.
  cocos2d::setLogEcho(false);
  if (files->getValueMapFromFile(path).size() != (state.range(0) <= 64 ? 1u : 0u))
    state.SkipWithError("the property list was not read (or refused) as expected");
  for (auto _ : state) benchmark::DoNotOptimize(files->getValueMapFromFile(path));
  cocos2d::setLogEcho(true);
}

void BM_GetStringFromFile_LongPath(benchmark::State& state) {
  FileUtils* files = FileUtils::getInstance();
  if (files->getStringFromFile(g_longPath).size() != 100) state.SkipWithError("the file was not read");
  for (auto _ : state) benchmark::DoNotOptimize(files->getStringFromFile(g_longPath));
}

// Replaces the save at `path` with `write(path)` once an iteration.
template <class Write>
void replaceSaves(benchmark::State& state, const std::string& path, Write write) {
  for (auto _ : state) {
    if (!write(path)) state.SkipWithError("the save was not written");
  }
}

void BM_WriteStringToFile(benchmark::State& state) {
  const std::string text = saveText(static_cast<int>(state.range(0)));
  replaceSaves(state, g_dir + "save.txt",
               [&](const std::string& path) { return FileUtils::getInstance()->writeStringToFile(text, path); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WriteDataToFile(benchmark::State& state) {
  const std::string text = saveText(static_cast<int>(state.range(0)));
  cocos2d::Data data;
  data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
  replaceSaves(state, g_dir + "save.bin",
               [&](const std::string& path) { return FileUtils::getInstance()->writeDataToFile(data, path); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WriteToFile(benchmark::State& state) {
  const ValueMap map = entries(kSaveEntries[state.range(0)]);
  replaceSaves(state, g_dir + "save.plist",
               [&](const std::string& path) { return FileUtils::getInstance()->writeToFile(map, path); });
}

void BM_WriteValueMapToFile(benchmark::State& state) {
  const ValueMap map = entries(kSaveEntries[state.range(0)]);
  replaceSaves(state, g_dir + "save_map.plist",
               [&](const std::string& path) { return FileUtils::getInstance()->writeValueMapToFile(map, path); });
}

void BM_WriteValueVectorToFile(benchmark::State& state) {
  ValueVector list;
  for (auto& entry : entries(kSaveEntries[state.range(0)])) list.push_back(std::move(entry.second));
  replaceSaves(state, g_dir + "save_list.plist",
               [&](const std::string& path) { return FileUtils::getInstance()->writeValueVectorToFile(list, path); });
}

void BM_FirstSavesInABigFolder(benchmark::State& state) {
  const std::string dir = g_dir + "crowded/";
  FileUtils* files = FileUtils::getInstance();
  if (!files->isDirectoryExist(dir)) {
    files->createDirectory(dir);
    for (int i = 0; i < 10000; ++i) {
      FILE* file = fopen((dir + "other" + std::to_string(i)).c_str(), "w");
      if (file) fclose(file);
    }
  }
  const std::string text = saveText(0);
  static int saved = 0;
  for (auto _ : state) {
    const std::string path = dir + "save" + std::to_string(saved++);
    if (!files->writeStringToFile(text, path)) state.SkipWithError("the save was not written");
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
}

BENCHMARK(BM_FullPath_Cached);
BENCHMARK(BM_FullPath_Miss);
BENCHMARK(BM_GetStringFromFile_1MB);
BENCHMARK(BM_Fread_1MB);
BENCHMARK(BM_ValueMapFromFile_1000);
BENCHMARK(BM_ValueMapFile_BytesOnly);
BENCHMARK(BM_ValueMapFromFile_Attributes)->Arg(64)->Arg(100000);
BENCHMARK(BM_GetStringFromFile_LongPath);
BENCHMARK(BM_WriteStringToFile)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteDataToFile)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteToFile)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteValueMapToFile)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteValueVectorToFile)->Arg(0)->Arg(1);
BENCHMARK(BM_FirstSavesInABigFolder);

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
