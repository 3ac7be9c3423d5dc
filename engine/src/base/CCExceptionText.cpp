/*
 * Turns the exception being handled into text by rethrowing it and catching it by type, into a
 * caller's buffer or a string, and logs it.
 */
#include "base/CCExceptionText.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include "platform/CCCommon.h"

NS_CC_BEGIN

const char* currentExceptionText(char* buffer, size_t size) noexcept {
  if (!buffer || size == 0) return buffer;
  try {
    // Needs an exception in flight: call it from a catch block, as a bare throw otherwise ends in
    // std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    snprintf(buffer, size, "out of memory");
  } catch (const std::length_error& e) {
    // Must precede std::exception, its base; what() of "vector" gives "out of memory (vector)".
    snprintf(buffer, size, "out of memory (%s)", e.what());
  } catch (const std::exception& e) {
    snprintf(buffer, size, "%s", e.what());
  } catch (...) {
    snprintf(buffer, size, "an unknown exception");
  }
  return buffer;
}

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

void logCaughtException(const char* where) noexcept {
  char what[512];
  log("%s: %s", where ? where : "?", currentExceptionText(what, sizeof what));
}

NS_CC_END
