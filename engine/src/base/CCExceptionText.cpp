#include "base/CCExceptionText.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "platform/CCCommon.h"

NS_CC_BEGIN

std::string currentExceptionText() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::length_error& e) {
    return std::string("out of memory (") + e.what() + ")";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown exception";
  }
}

void logCaughtException(const char* where) {
  std::string what;
  try {
    what = currentExceptionText();
  } catch (...) {
    what = "out of memory";
  }
  log("%s: %s", where, what.c_str());
}

NS_CC_END
