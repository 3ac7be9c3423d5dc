// The engine's older reference-counted string, boxed numbers, array and dictionary.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "deprecated/CCArray.h"
#include "base/CCHeld.h"
#include "deprecated/CCBool.h"
#include "deprecated/CCDictionary.h"
#include "deprecated/CCDouble.h"
#include "deprecated/CCFloat.h"
#include "deprecated/CCInteger.h"
#include "deprecated/CCString.h"

NS_CC_BEGIN

namespace {
// Gives null when memory runs out, which is why the create functions below test the result before
// using it. The autorelease pool owns the object, so a caller that keeps it must retain it.
template <class T, class... A>
T* makeAutoreleased(A&&... args) {
  T* object = new (std::nothrow) T(std::forward<A>(args)...);
  if (object) object->autorelease();
  return object;
}

// Formats in two passes: the first only measures, the second writes. Measuring uses up a va_list,
// hence the copy. For "%d-%s" with 7 and "ab", n is 4.
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length is a formatting error and gives an empty string.
  if (n < 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  // The extra byte is for the terminator, which lands on the one std::string already keeps after
  // its characters.
  std::vsnprintf(&out[0], out.size() + 1, format, args);
  return out;
}
}  // namespace

// --- __String --------------------------------------------------------------------

__String* __String::create(const std::string& str) { return makeAutoreleased<__String>(str); }

// The length is explicit, so zero bytes inside the data are kept. Null data gives an empty string
// object, not null.
__String* __String::createWithData(const unsigned char* data, size_t length) {
  if (!data) return create(std::string());
  return create(std::string(reinterpret_cast<const char*>(data), length));
}

__String* __String::createWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return create(text);
}

bool __String::initWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  _string = vformat(format, args);
  va_end(args);
  return true;
}

// Reads the leading number and ignores the rest: "12px" gives 12, and text with no number in front
// gives 0.
int __String::intValue() const { return std::atoi(_string.c_str()); }
// Goes through the signed conversion, so "-1" wraps to the largest unsigned int.
unsigned int __String::uintValue() const { return static_cast<unsigned int>(std::atoi(_string.c_str())); }
float __String::floatValue() const { return static_cast<float>(std::atof(_string.c_str())); }
double __String::doubleValue() const { return std::atof(_string.c_str()); }

// Only the empty string, "0" and exactly "false" are false; "0.0", "FALSE" and "no" all count as
// true.
bool __String::boolValue() const {
  if (_string.empty()) return false;
  return !(_string == "0" || _string == "false");
}

// Compares contents. Null or an object of another type fails the cast and is unequal.
bool __String::isEqual(const Ref* object) const {
  const __String* other = dynamic_cast<const __String*>(object);
  return other && other->_string == _string;
}

__String* __String::clone() const { return create(_string); }

// --- boxed numbers ---------------------------------------------------------------

__Bool* __Bool::create(bool v) { return makeAutoreleased<__Bool>(v); }
__Integer* __Integer::create(int v) { return makeAutoreleased<__Integer>(v); }
__Float* __Float::create(float v) { return makeAutoreleased<__Float>(v); }
__Double* __Double::create(double v) { return makeAutoreleased<__Double>(v); }

// --- __Array ---------------------------------------------------------------------

__Array* __Array::create() { return makeAutoreleased<__Array>(); }

__Array* __Array::createWithCapacity(ssize_t capacity) {
  __Array* array = create();
  if (array) array->initWithCapacity(capacity);
  return array;
}

// A null object is ignored by addObject, so the result is then an empty array.
__Array* __Array::createWithObject(Ref* object) {
  __Array* array = create();
  if (array) array->addObject(object);
  return array;
}

__Array* __Array::createWithArray(__Array* other) {
  __Array* array = create();
  if (array) array->addObjectsFromArray(other);
  return array;
}

__Array::~__Array() { removeAllObjects(); }

bool __Array::initWithCapacity(ssize_t capacity) {
  // A capacity is a hint; very large ones are not reserved up front.
  if (capacity > 0) _data.reserve(static_cast<size_t>(std::min<ssize_t>(capacity, 1 << 16)));
  return true;
}

// Compares pointers, not contents, and gives the first match or -1.
ssize_t __Array::getIndexOfObject(Ref* object) const {
  auto it = std::find(_data.begin(), _data.end(), object);
  return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
}

Ref* __Array::getObjectAtIndex(ssize_t index) const {
  if (index < 0 || index >= count()) return nullptr;
  return _data[static_cast<size_t>(index)];
}

// True when both hold the very same objects in the same order; equal strings in separate objects
// do not match.
bool __Array::isEqualToArray(__Array* other) const { return other && other->_data == _data; }

// One hold is taken per entry, so an object added twice is held twice and must be removed twice.
void __Array::addObject(Ref* object) {
  if (!object) return;
  takeHold(this, object);
  _data.push_back(object);
}

void __Array::addObjectsFromArray(__Array* other) {
  if (!other) return;
  std::vector<Ref*> items = other->_data;  // `other` may be this array
  for (Ref* object : items) addObject(object);
}

// An index equal to the count appends. Beyond that, or below zero, the call does nothing.
void __Array::insertObject(Ref* object, ssize_t index) {
  if (!object || index < 0 || index > count()) return;
  takeHold(this, object);
  _data.insert(_data.begin() + index, object);
}

void __Array::setObject(Ref* object, ssize_t index) {
  if (!object || index < 0 || index >= count()) return;
  // The new object is held before the old one is let go; otherwise storing an object into the slot
  // it already occupies could destroy it.
  takeHold(this, object);
  Ref* old = _data[static_cast<size_t>(index)];
  _data[static_cast<size_t>(index)] = object;
  letGoHold(this, old);
}

void __Array::removeLastObject() {
  if (_data.empty()) return;
  Ref* last = _data.back();
  // The entry is gone before its object is let go, since a destructor that runs then may look at
  // this array.
  _data.pop_back();
  letGoHold(this, last);
}

// An object that is not found gives index -1, which the range check in removeObjectAtIndex
// rejects. With duplicates the first one goes.
void __Array::removeObject(Ref* object) { removeObjectAtIndex(getIndexOfObject(object)); }

void __Array::removeObjectAtIndex(ssize_t index) {
  if (index < 0 || index >= count()) return;
  Ref* object = _data[static_cast<size_t>(index)];
  _data.erase(_data.begin() + index);
  letGoHold(this, object);
}

// Empties the array before letting anything go, so code run by a destructor sees an empty array
// rather than a half-cleared one.
void __Array::removeAllObjects() {
  std::vector<Ref*> old;
  old.swap(_data);
  for (Ref* object : old) letGoHold(this, object);
}

// The same objects stay in the array, so no hold changes.
void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2) {
  if (index1 < 0 || index2 < 0 || index1 >= count() || index2 >= count()) return;
  std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
}

void __Array::reverseObjects() { std::reverse(_data.begin(), _data.end()); }

// --- __Dictionary ----------------------------------------------------------------

__Dictionary* __Dictionary::create() { return makeAutoreleased<__Dictionary>(); }

// Copies the entries in order but shares the objects, each held by the new dictionary as well. A
// null source gives an empty dictionary.
__Dictionary* __Dictionary::createWithDictionary(__Dictionary* other) {
  __Dictionary* dict = create();
  if (!dict || !other) return dict;
  for (DictElement* e : other->_elements) {
    if (e->_isStrKey)
      dict->setObject(e->_object, e->_strKey);
    else
      dict->setObject(e->_object, e->_intKey);
  }
  return dict;
}

__Dictionary::~__Dictionary() { removeAllObjects(); }

// String and integer keys live in separate maps, so "1" and 1 are different entries. The maps only
// index the elements; _elements lists them in insertion order and is what removal deletes from.
DictElement* __Dictionary::find(const std::string& key) const {
  auto it = _byString.find(key);
  return it == _byString.end() ? nullptr : it->second;
}

DictElement* __Dictionary::find(intptr_t key) const {
  auto it = _byInt.find(key);
  return it == _byInt.end() ? nullptr : it->second;
}

Ref* __Dictionary::objectForKey(const std::string& key) const {
  DictElement* e = find(key);
  return e ? e->_object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
  DictElement* e = find(key);
  return e ? e->_object : nullptr;
}

// A missing key and an object that is not a __String both give a new empty string, so the caller
// cannot tell them from a stored empty one.
const __String* __Dictionary::valueForKey(const std::string& key) {
  __String* str = dynamic_cast<__String*>(objectForKey(key));
  return str ? str : __String::create(std::string());
}

const __String* __Dictionary::valueForKey(intptr_t key) {
  __String* str = dynamic_cast<__String*>(objectForKey(key));
  return str ? str : __String::create(std::string());
}

// A null object is ignored and does not remove an existing entry. Replacing a value keeps the
// element, and with it the key's place in the order.
void __Dictionary::setObject(Ref* object, const std::string& key) {
  if (!object) return;
  // Taken before the old object is let go, as both may be the same one.
  takeHold(this, object);
  if (DictElement* e = find(key)) {
    Ref* old = e->_object;
    e->_object = object;
    letGoHold(this, old);
    return;
  }
  DictElement* e = new DictElement();
  e->_strKey = key;
  e->_isStrKey = true;
  e->_object = object;
  // A new element must enter both the ordered list and the map: lookups use the map, while
  // copying, key listing and clearing walk the list.
  _elements.push_back(e);
  _byString[key] = e;
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
  if (!object) return;
  takeHold(this, object);
  if (DictElement* e = find(key)) {
    Ref* old = e->_object;
    e->_object = object;
    letGoHold(this, old);
    return;
  }
  DictElement* e = new DictElement();
  e->_intKey = key;
  e->_isStrKey = false;
  e->_object = object;
  _elements.push_back(e);
  _byInt[key] = e;
}

// Expects an element that is in _elements, as find returns. The map entry goes first because the
// key is read from the element.
void __Dictionary::erase(DictElement* e) {
  if (e->_isStrKey)
    _byString.erase(e->_strKey);
  else
    _byInt.erase(e->_intKey);
  // A linear search, so removal takes longer as the dictionary grows.
  _elements.erase(std::find(_elements.begin(), _elements.end(), e));
  // Read out before the element is deleted, then let go last, when the dictionary is consistent
  // again.
  Ref* object = e->_object;
  delete e;
  letGoHold(this, object);
}

void __Dictionary::removeObjectForKey(const std::string& key) {
  if (DictElement* e = find(key)) erase(e);
}

void __Dictionary::removeObjectForKey(intptr_t key) {
  if (DictElement* e = find(key)) erase(e);
}

// The list and both maps are emptied first, so a destructor that calls back finds no element that
// is about to be deleted.
void __Dictionary::removeAllObjects() {
  std::vector<DictElement*> old;
  old.swap(_elements);
  _byString.clear();
  _byInt.clear();
  for (DictElement* e : old) {
    Ref* object = e->_object;
    delete e;
    letGoHold(this, object);
  }
}

// Keys come in insertion order, boxed as __String or __Integer according to their kind, so one
// array can mix both.
__Array* __Dictionary::allKeys() const {
  __Array* keys = __Array::createWithCapacity(static_cast<ssize_t>(_elements.size()));
  if (!keys) return nullptr;
  for (DictElement* e : _elements) {
    if (e->_isStrKey)
      keys->addObject(__String::create(e->_strKey));
    else
      keys->addObject(__Integer::create(static_cast<int>(e->_intKey)));
  }
  return keys;
}

// Matches the object by pointer. An object that is not stored gives an empty array.
__Array* __Dictionary::allKeysForObject(Ref* object) const {
  __Array* keys = __Array::create();
  if (!keys) return nullptr;
  for (DictElement* e : _elements) {
    if (e->_object != object) continue;
    if (e->_isStrKey)
      keys->addObject(__String::create(e->_strKey));
    else
      keys->addObject(__Integer::create(static_cast<int>(e->_intKey)));
  }
  return keys;
}

NS_CC_END
