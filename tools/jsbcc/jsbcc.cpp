// jsbcc: compiles a ".js" file into its ".jsc" twin (this build's bytecode,
// behind a header with its checksum: see jsb_bytecode.h).
//
//   jsbcc input.js [output.jsc] [--build-id ID]
//
// Without an output path the ".jsc" is written beside the input, with the
// extension replaced. --build-id writes a file of another build (tests).
#include <js/Conversions.h>
#include <js/Initialization.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptingCore.h"
#include "jsb_bytecode.h"

namespace {

// The enumerate and resolve hooks define the standard classes on the global lazily, when a name is
// looked up. The trace hook lets the garbage collector reach what the global's realm keeps.
const JSClassOps kGlobalOps = {nullptr, nullptr, nullptr, JS_NewEnumerateStandardClasses, JS_ResolveStandardClass,
                               JS_MayResolveStandardClass, nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook};
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &kGlobalOps};

int usage() {
  fprintf(stderr, "usage: jsbcc input.js [output.jsc] [--build-id ID]\n");
  // Exit status 2 marks bad arguments; a failed engine start or compile exits with 1.
  return 2;
}

// Reads the whole input, encodes it in a fresh context and writes the result. Each failure prints
// its own message here, so the caller only turns the result into an exit status.
bool compile(const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    fprintf(stderr, "jsbcc: cannot read %s\n", input.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();

  JSContext* cx = JS_NewContext(64L * 1024 * 1024);
  // Self-hosted code has to be initialised on a new context before a global is created in it.
  if (!cx || !JS::InitSelfHostedCode(cx)) {
    fprintf(stderr, "jsbcc: the JavaScript engine could not start\n");
    return false;
  }
  // The inner scope ends the roots and the realm before the context they belong to is destroyed.
  bool ok = false;
  {
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (global) {
      JSAutoRealm realm(cx, global);
      std::vector<uint8_t> bytes;
      if (jsb_encode_source(cx, text.str(), input.c_str(), bytes)) {
        // Opened only after encoding succeeded, so a script that does not compile leaves an
        // existing output as it was.
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ok = static_cast<bool>(out);
        if (!ok) fprintf(stderr, "jsbcc: cannot write %s\n", output.c_str());
      } else {
        JS::RootedValue exception(cx);
        std::string message = "compilation failed";
        if (JS_GetPendingException(cx, &exception)) {
          // Cleared before the conversion below, which can run engine code and raise an exception
          // itself. If a conversion fails, the generic message stays.
          JS_ClearPendingException(cx);
          JS::RootedString str(cx, JS::ToString(cx, exception));
          if (str) {
            JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
            if (chars) message = chars.get();
          }
        }
        fprintf(stderr, "jsbcc: %s: %s\n", input.c_str(), message.c_str());
      }
    }
  }
  // Has to precede JS_ShutDown() in main, which expects no live context.
  JS_DestroyContext(cx);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  std::string buildId;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--build-id") == 0) {
      // Steps onto the ID so that it is not taken for a path: "a.js --build-id X b.jsc" leaves the
      // paths a.js and b.jsc.
      if (++i >= argc) return usage();
      buildId = argv[i];
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (paths.empty() || paths.size() > 2) return usage();
  std::string output = paths.size() == 2 ? paths[1] : ScriptingCore::cutExtension(paths[0]) + ".jsc";

  if (!buildId.empty()) jsb_set_bytecode_build_id(buildId);
  if (!JS_Init()) {
    fprintf(stderr, "jsbcc: the JavaScript engine could not be initialised\n");
    return 1;
  }
  // Registered before compile(), so that the engine can ask for the build ID while encoding.
  JS::SetProcessBuildIdOp(jsb_bytecode_build_id);
  bool ok = compile(paths[0], output);
  JS_ShutDown();
  return ok ? 0 : 1;
}
