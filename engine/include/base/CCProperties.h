#pragma once
// A tree of namespaces read from a properties file (materials use them).
//
// The format, one statement per line:
//
//   // a line comment, /* a block comment */
//   material box : base          <- namespace name, optional id, optional parent id
//   {
//       name = value             <- a property (the value runs to the end of the line)
//       name value               <- the same without "="
//       $speed = 2               <- a variable, read as ${speed} by the values
//       technique { ... }        <- namespaces nest; "{" may stand on the next line
//   }
//
// A namespace with ": parent" starts with a copy of the properties and
// namespaces of the namespace whose id is "parent" (found anywhere in the
// file); its own properties override them. A file name with "#a/b" loads
// the namespace with id "a", then its child namespace with id "b".
//
// Values are kept as text; the typed getters parse them on demand
// ("1, 2, 3" is a three-component vector, "#ff8000" a colour). A value of
// the form ${name} reads as the variable "name" of the namespace or its
// nearest enclosing namespace that defines it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class Properties {
 public:
  enum Type { NONE, STRING, NUMBER, VECTOR2, VECTOR3, VECTOR4, MATRIX };

  Properties();
  ~Properties();
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  // Reads a file (with an optional "#id/id" namespace path). Null, with a
  // log line, when the file cannot be read or is malformed. The caller owns
  // the result.
  static Properties* createNonRefCounted(const std::string& url);
  // The same from text; `origin` names it in log lines and is the base of
  // relative paths (getPath).
  static Properties* createFromText(const std::string& text, const std::string& origin);

  // Iteration over properties (names) and namespaces, in file order.
  const char* getNextProperty();
  Properties* getNextNamespace();
  void rewind();

  // The child namespace with that id (with that name too when searchNames),
  // looking into grandchildren when recurse. Null when there is none. Like
  // the iteration, the first lookup copies inherited children in, so a tree
  // is for one thread at a time.
  Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
  // This namespace's name and id ("" when it has none).
  const char* getNamespace() const;
  const char* getId() const;
  Properties* getParent() const { return _parent; }

  bool exists(const char* name) const;
  // A null name means the property iteration is at.
  Type getType(const char* name = nullptr) const;
  const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
  // Replaces an existing value or adds the property; a null name replaces
  // the current property's value (false when there is none).
  bool setString(const char* name, const char* value);
  bool getBool(const char* name = nullptr, bool defaultValue = false) const;
  int getInt(const char* name = nullptr) const;
  long getLong(const char* name = nullptr) const;
  float getFloat(const char* name = nullptr) const;

  // Typed values: true when the value exists and parses; otherwise false and
  // `out` is set to zero (identity for matrices). A null out is allowed.
  bool getMat4(const char* name, Mat4* out) const;
  bool getVec2(const char* name, Vec2* out) const;
  bool getVec3(const char* name, Vec3* out) const;
  bool getVec4(const char* name, Vec4* out) const;
  // "x, y, z, degrees": the rotation about that axis.
  bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
  // "#rrggbb" (three components) or "#rrggbbaa" (four), each 0..1.
  bool getColor(const char* name, Vec3* out) const;
  bool getColor(const char* name, Vec4* out) const;
  // The value as a file path: as written when that file exists, else
  // relative to the directory of the file this tree was read from.
  bool getPath(const char* name, std::string* path) const;

  // Variables: this namespace's, else the nearest enclosing one's.
  const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
  void setVariable(const char* name, const char* value);

  static bool parseVec2(const char* str, Vec2* out);
  static bool parseVec3(const char* str, Vec3* out);
  static bool parseVec4(const char* str, Vec4* out);
  static bool parseAxisAngle(const char* str, Quaternion* out);
  static bool parseColor(const char* str, Vec3* out);
  static bool parseColor(const char* str, Vec4* out);

  // A deep copy without a parent.
  Properties* clone() const;

  // Namespaces alive in the process (leak checks).
  static size_t getLiveCount();

 private:
  struct Entry {
    std::string name;
    std::string value;
  };
  // Named values in written order, shared between a namespace and its copies
  // until one of them changes (the one that changes takes its own copy).
  // Long lists keep a hash index so that adding or finding a name does not
  // walk the list.
  class Entries;
  class Reader;
  // Per reading: the copy of a namespace's children that the namespaces
  // inheriting from it take their children from.
  struct Snapshots;

  const Entry* find(const char* name) const;
  const Entry* current() const;
  // The value with a whole-value ${variable} resolved.
  const char* resolved(const Entry& e) const;
  const std::string& origin() const;
  void adopt(std::unique_ptr<Properties> child);
  void inheritFrom(const Properties& base, Snapshots& snapshots);
  // Makes the children inherited but not yet copied.
  void materialize() const;

  std::string _namespace;
  std::string _id;
  std::shared_ptr<const std::string> _origin;  // the file read, for relative paths
  std::shared_ptr<Entries> _properties;        // null when there are none
  std::shared_ptr<Entries> _variables;
  // The children; inherited ones are copied on first use (materialize), from
  // a snapshot shared by every namespace that inherits them.
  mutable std::vector<std::unique_ptr<Properties>> _namespaces;
  mutable std::shared_ptr<const Properties> _inherited;
  Properties* _parent = nullptr;
  uint32_t _nextProperty = 0;  // one past the current property
  uint32_t _nextNamespace = 0;
  uint32_t _inherits = 0;  // while reading: 1 + the reader's record of the parent id
};

NS_CC_END
