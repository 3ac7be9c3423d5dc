#pragma once
// Unpacks a zip archive (minizip) into a folder, all or nothing.
#include <cstdint>
#include <functional>
#include <string>

namespace cocos2d {
namespace extension {

// Unpacks every entry of the zip archive at `archive` into the folder
// `into` (ends with "/"): folders are made, files written whole. Entry
// names are outside input: a name that `safeName` refuses (absolute, a ".."
// segment, ...) refuses the whole archive before anything is unpacked.
// Everything goes first to a staging folder inside `into` and is moved into
// place only once the whole archive has read back with good checksums, so a
// bad archive (not a zip, truncated, a checksum that does not match, an
// encrypted or unreadable entry) changes nothing in `into`. The archive
// file itself is removed in every case. False with `error` set when it
// fails.
//
// An archive whose entries would unpack to more than `maxTotalBytes`, or
// with one entry larger than `maxEntryBytes`, or with more than `maxEntries`
// entries (files and folders), is refused before anything is unpacked (the
// sizes and the count its directory declares; the bytes an entry really
// gives are counted against both byte ceilings as well).
struct UnpackLimits {
  uint64_t totalBytes;
  uint64_t entryBytes;
  uint64_t entries;
};
bool unpackZipArchive(const std::string& archive, const std::string& into,
                      const std::function<bool(const std::string&)>& safeName, const UnpackLimits& limits,
                      std::string& error);

}  // namespace extension
}  // namespace cocos2d
