// Asset updates and remote images on loopback (tests/peers/http_peer.js,
// which serves this process's scratch directory and makes PNGs):
//   updating 1,000 small files with the asset manager (fetch, md5, write,
//   events; waiting in director frames paced at 60 per second, as the game
//   runs them: a loop that draws the game's scene flat out would compete
//   with the client's worker and the peer for the cores; the frame that
//   hears the end may come up to 1/60 s after it) against a bare libcurl multi loop
//   with the same parallelism that fetches, checks (md5) and writes the
//   same files (goal: at most 1.3 times);
//   200 jsb.loadRemoteImg calls for distinct 64 x 64 PNGs until the last
//   callback, against bare C++ (a libcurl multi loop, every transfer at
//   once, and the engine's image decoder) (goal: at most 1.5 times).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "http_peer.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"
#include "test_host.h"

using cocos2d::extension::AssetsManagerEx;
using cocos2d::extension::EventAssetsManagerEx;
using cocos2d::extension::EventListenerAssetsManagerEx;

namespace {

constexpr int kFiles = 1000;
constexpr int kParallel = 6;  // the asset manager's
constexpr int kImages = 200;

// Started by prepare(). Its port goes into every URL built by base(), so base() gives a usable
// address once the peer is running.
testhost::HttpPeer g_peer;
// Shared by all four cases and raised before each iteration. The number ends up in the storage
// directory or the image URL, so no iteration finds files or textures left by an earlier one.
int g_round = 0;

// bench.base is set from C++ before load is called. The padding and slice give six hex digits: i =
// 0 gives "000000" and i = 1 gives "3779b1". The multiplier is odd, so the 200 colours differ.
// Since done counts successes alone, one failed image keeps it below count and the waiting C++
// loop runs to its deadline.
const char* kSetup = R"(
var bench = {
  done: 0,
  load: function (round, count) {
    bench.done = 0;
    for (var i = 0; i < count; i++) {
      var colour = ("00000" + ((i * 2654435761) % 16777216).toString(16)).slice(-6);
      jsb.loadRemoteImg(bench.base + "/png/64/64/" + colour + "/" + round + "-" + i, function (ok) {
        if (ok) bench.done++;
      });
    }
  },
};
)";

std::string base() { return "http://127.0.0.1:" + std::to_string(g_peer.port); }

// Gives the digest as lower-case hex, two characters a byte, so 32 characters for MD5. The
// manifests carry this form.
std::string md5Of(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
  std::string hex;
  // Two digits and the terminating zero that snprintf writes.
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Writes the 1,000 files and the manifests once.
bool prepareFiles() {
  // The manifests hold the peer's port, so they are written once the peer is up and stay valid for
  // the process.
  static bool done = false;
  if (done) return true;
  namespace fs = std::filesystem;
  const std::string root = testhost::scratchDir() + "bench_srv/";
  fs::create_directories(root + "pkg/d");
  std::string assets;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "d/f" + std::to_string(i) + ".txt";
    // The number makes each text, and so each md5, different; file 7 holds "file 7" and 200 x's,
    // 206 bytes.
    std::string text = "file " + std::to_string(i) + std::string(200, 'x');
    std::ofstream(root + "pkg/" + name) << text;
    if (i) assets += ",";
    assets += "\"" + name + "\":{\"md5\":\"" + md5Of(text.data(), text.size()) + "\"}";
  }
  std::string head = "{\"packageUrl\":\"" + base() + "/files/bench_srv/pkg\",\"remoteManifestUrl\":\"" + base() +
                     "/files/bench_srv/project.manifest\",";
  // The local manifest is older (1.0 against 2.0) and lists no assets, so each of the 1,000 files
  // counts as new to the update. Both manifests share the same head and thus point at the same
  // package and remote manifest.
  std::ofstream(root + "local.manifest") << head << "\"version\":\"1.0\",\"assets\":{}}";
  std::ofstream(root + "project.manifest") << head << "\"version\":\"2.0\",\"assets\":{" << assets << "}}";
  done = true;
  return true;
}

bool prepare() {
  // The order matters: the peer must have its port before prepareFiles writes it into the
  // manifests, and && stops at the first step that fails.
  return testhost::startHttpPeer(&g_peer) && testhost::prepareScript(kSetup, "bench_assets", nullptr) &&
         prepareFiles();
}

template <class F>
bool frames(F done) {
  auto* director = cocos2d::Director::getInstance();
  // The limit turns a reply that does not come into a failed case instead of an endless loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done() && std::chrono::steady_clock::now() < deadline) director->mainLoop(1.0f / 60.0f);
  // The answer comes from done itself and not from the clock, so an end reached in a frame that
  // ran past the deadline still counts.
  return done();
}

// Frames 1/60 s apart (a frame late by more starts the next at once).
template <class F>
bool pacedFrames(F done) {
  using clock = std::chrono::steady_clock;
  auto* director = cocos2d::Director::getInstance();
  auto deadline = clock::now() + std::chrono::seconds(120);
  auto next = clock::now();
  while (!done() && clock::now() < deadline) {
    director->mainLoop(1.0f / 60.0f);
    next += std::chrono::microseconds(16667);
    // Drops the backlog after a slow frame. After one of 50 ms, next would otherwise lie about 33
    // ms in the past and the following frames would run without a gap to catch up.
    if (next < clock::now()) next = clock::now();
    std::this_thread::sleep_until(next);
  }
  return done();
}

void BM_Update1000FilesAssetsManager(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
  for (auto _ : state) {
    std::string storage = testhost::writableDir() + "bench_store" + std::to_string(++g_round) + "/";
    // Created with new, so this function owns a reference and gives it back with release() below.
    auto* manager = new AssetsManagerEx(testhost::scratchDir() + "bench_srv/local.manifest", storage);
    // -1 stands for "no end heard yet"; the wait below ends when the listener stores an event
    // code.
    int code = -1;
    auto* listener = EventListenerAssetsManagerEx::create(manager, [&](EventAssetsManagerEx* e) {
      auto c = e->getEventCode();
      // Other events leave code alone, so progress reports do not end the wait.
      if (c == EventAssetsManagerEx::EventCode::UPDATE_FINISHED || c == EventAssetsManagerEx::EventCode::UPDATE_FAILED ||
          c == EventAssetsManagerEx::EventCode::ERROR_DOWNLOAD_MANIFEST)
        code = static_cast<int>(c);
    });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Called after the listener is registered, so that an event raised at once is heard too.
    manager->update();
    bool ok = pacedFrames([&] { return code >= 0; });
    // The listener writes to code, a local of this iteration, so it has to be gone before the
    // iteration ends.
    dispatcher->removeEventListener(listener);
    manager->release();
    if (!ok || code != static_cast<int>(EventAssetsManagerEx::EventCode::UPDATE_FINISHED))
      return state.SkipWithError("the update did not finish");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The write callback for libcurl, called once per piece of a body. It must return the full byte
// count, since libcurl aborts a transfer whose callback reports fewer.
size_t toVector(char* bytes, size_t size, size_t count, void* out) {
  auto* v = static_cast<std::vector<unsigned char>*>(out);
  v->insert(v->end(), bytes, bytes + size * count);
  return size * count;
}

// Fetches every URL with at most `parallel` transfers at once; `done` gets
// each body.
bool curlAll(const std::vector<std::string>& urls, int parallel,
             const std::function<void(size_t, std::vector<unsigned char>&)>& done) {
  CURLM* multi = curl_multi_init();
  // Sized in full at the start: libcurl holds the address of each element during its transfer, and
  // a growing vector would move them.
  std::vector<std::vector<unsigned char>> bodies(urls.size());
  // next is both the index of the URL to start and the number started, so next - finished
  // transfers are under way.
  size_t next = 0, finished = 0;
  int running = 0;
  bool ok = true;
  auto add = [&] {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, urls[next].c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, toVector);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[next]);
    // The index travels with the handle as a pointer value, because transfers finish in any order;
    // it is turned back into a number on completion.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(next));
    // Keeps a proxy set in the environment from taking the loopback requests.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_multi_add_handle(multi, e);
    ++next;
  };
  while (next < urls.size() && static_cast<int>(next) < parallel) add();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (finished < urls.size() && std::chrono::steady_clock::now() < deadline) {
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      char* index = nullptr;
      // The index and the response code are read while the handle still exists; cleanup below
      // frees it.
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &index);
      long code = 0;
      curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &code);
      // libcurl reports a 404 as CURLE_OK here, so the status is checked as well. A failure does
      // not stop the others: done still gets that body, and the final result is false.
      if (m->data.result != CURLE_OK || code != 200) ok = false;
      curl_multi_remove_handle(multi, m->easy_handle);
      curl_easy_cleanup(m->easy_handle);
      size_t i = reinterpret_cast<size_t>(index);
      done(i, bodies[i]);
      ++finished;
      // Each finished transfer starts the next one, which holds the number at parallel until the
      // URLs run out. With 6 at once, the first completion starts URL 6.
      if (next < urls.size()) add();
    }
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  curl_multi_cleanup(multi);
  return ok && finished == urls.size();
}

void BM_Update1000FilesBareCurl(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  std::vector<std::string> urls, names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("d/f" + std::to_string(i) + ".txt");
    urls.push_back(base() + "/files/bench_srv/pkg/" + names.back());
  }
  for (auto _ : state) {
    std::string storage = testhost::writableDir() + "bench_bare" + std::to_string(++g_round) + "/";
    // The names begin with "d/", and ofstream does not create directories.
    std::filesystem::create_directories(storage + "d");
    bool ok = curlAll(urls, kParallel, [&](size_t i, std::vector<unsigned char>& body) {
      // The digest is computed for its cost and not compared; DoNotOptimize keeps the compiler
      // from dropping it.
      benchmark::DoNotOptimize(md5Of(body.data(), body.size()));
      std::ofstream out(storage + names[i], std::ios::binary);
      out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    });
    if (!ok) return state.SkipWithError("a transfer failed");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_LoadRemoteImg200(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue benchValue(cx);
  JS_GetProperty(cx, global, "bench", &benchValue);
  JS::RootedObject bench(cx, &benchValue.toObject());
  JS::RootedString url(cx, JS_NewStringCopyZ(cx, base().c_str()));
  JS::RootedValue urlValue(cx, JS::StringValue(url));
  // Set here and not in the script, because the port is known once the peer has started.
  JS_SetProperty(cx, bench, "base", urlValue);
  auto* cache = cocos2d::Director::getInstance()->getTextureCache();
  for (auto _ : state) {
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(++g_round);
    argv[1].setInt32(kImages);
    JS::RootedValue rval(cx);
    if (!JS_CallFunctionName(cx, bench, "load", argv, &rval)) return state.SkipWithError("load failed");
    // The callbacks raise bench.done while frames run, so the property is read again before each
    // frame.
    bool ok = frames([&] {
      JS::RootedValue v(cx);
      return JS_GetProperty(cx, bench, "done", &v) && v.isInt32() && v.toInt32() == kImages;
    });
    if (!ok) return state.SkipWithError("not every image arrived");
    // Textures of the finished round are dropped outside the timing, so they do not pile up over
    // the iterations.
    state.PauseTiming();
    cache->removeUnusedTextures();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_LoadImages200BareCpp(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host or the peer did not start");
  for (auto _ : state) {
    std::vector<std::string> urls;
    ++g_round;
    for (int i = 0; i < kImages; ++i) {
      char colour[8];
      // The same colours as the script's. The unsigned product wraps at 2^32, which is a multiple
      // of 16777216, so the remainder equals the one the script gets from the unwrapped product.
      snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>((i * 2654435761u) % 16777216u));
      urls.push_back(base() + "/png/64/64/" + colour + "/" + std::to_string(g_round) + "-" + std::to_string(i));
    }
    int decoded = 0;
    // A limit equal to the number of URLs starts every transfer before the first wait.
    bool ok = curlAll(urls, kImages, [&](size_t, std::vector<unsigned char>& body) {
      auto* image = new cocos2d::Image();
      // A body that arrived but does not decode is not counted, and the check below then fails the
      // case.
      if (image->initWithImageData(body.data(), static_cast<ssize_t>(body.size()))) ++decoded;
      image->release();
    });
    if (!ok || decoded != kImages) return state.SkipWithError("not every image arrived");
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}

}  // namespace

// CPU time of the whole process: the client's worker thread counts too.
BENCHMARK(BM_Update1000FilesAssetsManager)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Update1000FilesBareCurl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadRemoteImg200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImages200BareCpp)->Unit(benchmark::kMillisecond);
