#pragma once
// What a caught C++ exception was, in words: for the places where engine and
// host code stop one (a frame, a scheduled callback, a native) so that it
// goes no further.
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Called inside a catch block: "out of memory" for std::bad_alloc, "out of
// memory (<what>)" for std::length_error (a size no container can hold),
// the exception's what() for any other std::exception, "an unknown
// exception" for anything else.
std::string currentExceptionText();

// Called inside a catch block: writes one log line, "<where>: <what it was>".
void logCaughtException(const char* where);

NS_CC_END
