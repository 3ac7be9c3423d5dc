#pragma once
// Starts the real host for tests: the game shell's application, the script
// host with every registrar, the stand-in engine with a headless view, and a
// deterministic frame step. Scripts are looked up in the working directory
// first and then in the sample game's directory (for the boot scripts).
#include <jsapi.h>

#include <string>
#include <vector>

namespace cocos2d {
class GLViewImpl;
}

struct JsbModule;

namespace testhost {

// Extra modules that tests add (test classes, hooks); they come after the
// host's own globals and before the 26 modules.
using Registrar = void (*)(JSContext*, JS::HandleObject);
struct RegistrarAdder {
  explicit RegistrarAdder(Registrar registrar);
};
// The same for a whole module record (with its context hooks).
struct ModuleAdder {
  explicit ModuleAdder(const JsbModule& module);
};

// Launches once; later calls do nothing. False when the host did not start.
bool start();
// Tears everything down and shuts the JavaScript engine down.
void stop();

JSContext* cx();
JSObject* global();

// Runs `frames` director frames of `dt` seconds each.
void step(int frames = 1, float dt = 1.0f / 60.0f);

// A directory of this process, searched first: files that tests write go
// here (ends with "/").
const std::string& scratchDir();
// The engine's writable path for this process (ends with "/"). Both
// directories are removed when the host stops.
const std::string& writableDir();

// Evaluates UTF-8 source in the context's current global; false (with the
// exception left pending) when it fails.
bool evaluate(JSContext* cx, const std::string& text, const char* fileName, JS::MutableHandleValue result);

// For benchmarks: starts the host and, the first time it is asked for
// `fileName`, runs `define` (natives the benchmark adds to the main global;
// may be null), evaluates `setup` there and runs one frame. False when a
// step failed.
bool prepareScript(const char* setup, const char* fileName, bool (*define)(JSContext*, JS::HandleObject) = nullptr);

// For benchmarks that draw: a 1024 x 768 window whose GL context is current,
// without swap interval; made once (the first title names it). Null
// without a display (run such benchmarks under xvfb-run).
cocos2d::GLViewImpl* benchWindow(const char* title);

// Log lines captured since the last take (the host's cocos2d::log lines).
std::vector<std::string> takeLogs();

// What the process keeps, in bytes: its resident size once the allocator has
// given its free pages back. Under AddressSanitizer the resident size also
// holds the freed blocks the sanitizer quarantines and their shadow, which
// grow with every block freed: there the heap's live blocks plus the script
// engine's heap stand for it.
size_t residentBytes();

}  // namespace testhost
