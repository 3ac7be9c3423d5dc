// The native type registry.
#include "jsb_type_registry.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jsb_proxy.h"
#include "jsb_ptr_map.h"

namespace {

struct Entry {
  std::string key;
  NativeTypeRecord* record;
};

// The map by name content. Keys point into the entries, which never move.
struct TypeMap {
  std::unordered_map<std::string_view, Entry*> byName;
  // Lookups by the address of a type name (type names are static strings, so
  // the same type gives the same pointer): a cache in front of byName, with
  // misses remembered as null. Emptied whenever a record is added.
  JsbPtrMap<NativeTypeRecord*> byPointer;
  JsbPtrMap<char> missing;
};

TypeMap& types() {
  static auto* map = new TypeMap();
  return *map;
}

}  // namespace

NativeTypeRecord* jsb_add_type_record_named(JSContext* cx, const char* typeName, JSClass* cls,
                                            JS::HandleObject proto, JS::HandleObject parentProto) {
  if (!cx || !typeName) return nullptr;
  TypeMap& map = types();
  if (map.byName.count(std::string_view(typeName))) return nullptr;
  jsb_object_model_attach(cx);
  auto* entry = new Entry{typeName, new NativeTypeRecord(cx, cls, proto, parentProto)};
  map.byName.emplace(std::string_view(entry->key), entry);
  map.missing.clear();
  map.byPointer.put(typeName, entry->record);
  return entry->record;
}

NativeTypeRecord* jsb_find_type_record_by_name(const char* typeName) {
  if (!typeName) return nullptr;
  TypeMap& map = types();
  if (NativeTypeRecord** hit = map.byPointer.find(typeName)) return *hit;
  if (map.missing.find(typeName)) return nullptr;
  auto it = map.byName.find(std::string_view(typeName));
  if (it == map.byName.end()) {
    map.missing.put(typeName, 1);
    return nullptr;
  }
  map.byPointer.put(typeName, it->second->record);
  return it->second->record;
}

size_t jsb_type_record_count() { return types().byName.size(); }

void jsb_clear_type_records() {
  TypeMap& map = types();
  for (auto& kv : map.byName) {
    Entry* entry = kv.second;
    entry->record->prototype.reset();
    entry->record->parent_prototype.reset();
    delete entry->record;
    delete entry;
  }
  map.byName.clear();
  map.byPointer.clear();
  map.missing.clear();
}
