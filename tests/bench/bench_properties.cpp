// Cost of reading a properties file of 1,000 entries:
//   Parse       createNonRefCounted of the file: 50 namespaces of 20 values
//               each (numbers, vectors, colours, text, a variable reference),
//               one of them inheriting from another
//   ParseText   the same text without the file read
//   Getters     every value of the tree read once through the typed getters
//   InheritLast a material of N techniques, each inheriting from one written
//               after them all (N = 10k, 20k, 40k: the time should grow as N,
//               40k within 5x of 10k)
//   WideNamespace one namespace of N properties and N variables (N = 10k,
//               40k: adding a name must not walk the ones before it)
//   Material    Material::createWithFilename of a material of 300 techniques
//               (49 KB: a pass each, with a shader of two uniforms), the
//               material let go after each reading
// InheritLast, WideNamespace and Material also count the fresh pages touched
// per reading (counter "faults").
// The file lives in a temporary directory made for the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/CCAutoreleasePool.h"
#include "base/CCProperties.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderState.h"

using cocos2d::FileUtils;
using cocos2d::Properties;

namespace {

std::string g_dir;
std::string g_text;

std::string makeText() {
  std::string text = "// 1,000 values\nsettings all\n{\n    $scale = 2\n";
  char line[160];
  for (int ns = 0; ns < 50; ++ns) {
    snprintf(line, sizeof line, "    group g%d%s\n    {\n", ns, ns == 49 ? " : g0" : "");
    text += line;
    for (int i = 0; i < 20; ++i) {
      switch (i % 5) {
        case 0: snprintf(line, sizeof line, "        number%d = %d.5\n", i, ns * 20 + i); break;
        case 1: snprintf(line, sizeof line, "        vector%d = %d, 2.5, -3, 4\n", i, i); break;
        case 2: snprintf(line, sizeof line, "        color%d = #ff80%02x\n", i, i); break;
        case 3: snprintf(line, sizeof line, "        text%d = some words for value %d\n", i, i); break;
        default: snprintf(line, sizeof line, "        scaled%d = ${scale}\n", i); break;
      }
      text += line;
    }
    text += "    }\n";
  }
  return text + "}\n";
}

void BM_Parse(benchmark::State& state) {
  const std::string file = g_dir + "values.properties";
  for (auto _ : state) {
    std::unique_ptr<Properties> p(Properties::createNonRefCounted(file));
    if (!p) state.SkipWithError("the file did not parse");
    benchmark::DoNotOptimize(p.get());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ParseText(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Properties> p(Properties::createFromText(g_text, "values.properties"));
    benchmark::DoNotOptimize(p.get());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Getters(benchmark::State& state) {
  std::unique_ptr<Properties> p(Properties::createFromText(g_text, "values.properties"));
  for (auto _ : state) {
    double sum = 0;
    p->rewind();
    for (Properties* ns; (ns = p->getNextNamespace());) {
      ns->rewind();
      for (const char* name; (name = ns->getNextProperty());) {
        cocos2d::Vec4 v;
        switch (ns->getType()) {
          case Properties::NUMBER: sum += ns->getFloat(); break;
          case Properties::VECTOR4: ns->getVec4(name, &v); sum += v.x; break;
          default: sum += ns->getColor(name, &v) ? v.z : std::strlen(ns->getString()); break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

long minorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::string inheritLastText(int techniques) {
  std::string text = "material many\n{\n";
  for (int i = 0; i < techniques; ++i) text += "    technique t" + std::to_string(i) + " : last\n    {\n    }\n";
  return text + "    technique last\n    {\n        pass p\n        {\n            depthTest = true\n        }\n    }\n}\n";
}

// Runs `read` per iteration (false: the reading failed). Also counts the
// fresh pages touched per reading: what the heap gives back between readings
// is faulted in again, and on a busy machine that can take most of the time.
template <class Read>
void readEachIteration(benchmark::State& state, int64_t items, Read read) {
  const long faultsBefore = minorFaults();
  for (auto _ : state) {
    if (!read()) state.SkipWithError("the text did not parse");
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["faults"] = static_cast<double>(minorFaults() - faultsBefore) / state.iterations();
}

void readEachIteration(benchmark::State& state, const std::string& text, const char* origin) {
  readEachIteration(state, state.range(0), [&] {
    std::unique_ptr<Properties> p(Properties::createFromText(text, origin));
    benchmark::DoNotOptimize(p.get());
    return p != nullptr;
  });
}

void BM_InheritLast(benchmark::State& state) {
  readEachIteration(state, inheritLastText(static_cast<int>(state.range(0))), "many.material");
}

std::string wideText(int values) {
  std::string text = "wide w\n{\n";
  for (int i = 0; i < values; ++i) {
    const std::string n = std::to_string(i);
    text += "    value" + n + " = " + n + "\n    $var" + n + " = " + n + "\n";
  }
  return text + "}\n";
}

void BM_WideNamespace(benchmark::State& state) {
  readEachIteration(state, wideText(static_cast<int>(state.range(0))), "wide.properties");
}

std::string materialText() {
  std::string text = "material many\n{\n";
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    text += " technique t" + n + "\n {\n  pass p\n  {\n   shader\n   {\n    vertexShader = tint.vert\n" +
            "    fragmentShader = tint.frag\n    u_amount = 0." + n + "\n    u_tint = 1, 0.5, 0, 1\n   }\n  }\n }\n";
  }
  return text + "}\n";
}

void BM_Material(benchmark::State& state) {
  const std::string file = g_dir + "many.material";
  readEachIteration(state, 300, [&] {
    cocos2d::Material* material = cocos2d::Material::createWithFilename(file);
    const bool read = material && material->getTechniqueCount() == 300;
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return read;
  });
}

}  // namespace

BENCHMARK(BM_Parse);
BENCHMARK(BM_ParseText);
BENCHMARK(BM_Getters);
BENCHMARK(BM_InheritLast)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideNamespace)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Material)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  char pattern[] = "/tmp/bench_properties_XXXXXX";
  g_dir = std::string(mkdtemp(pattern)) + "/";
  g_text = makeText();
  FileUtils* files = FileUtils::getInstance();
  files->writeStringToFile(g_text, g_dir + "values.properties");
  files->writeStringToFile(materialText(), g_dir + "many.material");
  // Without a GL context the shaders are only looked up, not built.
  files->writeStringToFile("void main() {}\n", g_dir + "tint.vert");
  files->writeStringToFile("void main() {}\n", g_dir + "tint.frag");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FileUtils::getInstance()->removeDirectory(g_dir);
  FileUtils::destroyInstance();
  return 0;
}
