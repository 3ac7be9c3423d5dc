#pragma once
// Logging: every line goes to standard output and, while a sink is installed,
// to the sink as well (tests capture the host's log lines this way).
#include <functional>
#include <string>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Formats one line (printf-style) and writes it with a trailing newline.
// Never throws, and writes its line even when memory is gone (out-of-memory
// paths, destructors and guards call it): a line that cannot be had whole is
// written cut short (its first 1,023 bytes), and one the sink cannot take
// goes to standard error.
void log(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// A name, path, key or URL as log lines show it: whole up to 200 bytes;
// a longer one cut to its first 200 bytes (back to the start of a UTF-8
// character) and followed by its full length, "name... (65003 bytes)".
// Names come from scripts and data files and may be megabytes long.
std::string logName(const std::string& name);
std::string logName(const char* name);

using LogSink = std::function<void(const std::string& line)>;
// Installs a sink that receives every line (without the newline); an empty
// function removes it. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// Whether lines are also echoed to standard output (default true).
void setLogEcho(bool echo);

NS_CC_END
