#pragma once
// What a caught C++ exception was, in words: for the places where engine and
// host code stop one (a frame, a scheduled callback, a native) so that it
// goes no further.
#include <cstddef>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Called inside a catch block: "out of memory" for std::bad_alloc, "out of
// memory (<what>)" for std::length_error (a size no container can hold),
// the exception's what() for any other std::exception, "an unknown
// exception" for anything else.
std::string currentExceptionText();
// The same text written into `buffer` (cut to fit, always terminated),
// needing no memory: for the paths where memory is what ran out. Returns
// `buffer`.
const char* currentExceptionText(char* buffer, size_t size) noexcept;

// Called inside a catch block: writes one log line, "<where>: <what it was>".
void logCaughtException(const char* where) noexcept;

NS_CC_END
