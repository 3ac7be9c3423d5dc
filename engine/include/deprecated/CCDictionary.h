#pragma once
// The engine's older reference-counted dictionary: Ref objects (retained)
// under string or integer keys, visited in insertion order.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

class __Array;
class __String;

class DictElement {
 public:
  const std::string& getStrKey() const { return _strKey; }
  intptr_t getIntKey() const { return _intKey; }
  bool hasStrKey() const { return _isStrKey; }
  Ref* getObject() const { return _object; }

 private:
  friend class __Dictionary;
  std::string _strKey;
  intptr_t _intKey = 0;
  bool _isStrKey = true;
  Ref* _object = nullptr;
};

class __Dictionary : public Ref {
 public:
  static __Dictionary* create();
  static __Dictionary* createWithDictionary(__Dictionary* other);

  ~__Dictionary() override;

  unsigned int count() const { return static_cast<unsigned int>(_elements.size()); }
  // The keys (__String or __Integer objects) in insertion order.
  __Array* allKeys() const;
  __Array* allKeysForObject(Ref* object) const;

  Ref* objectForKey(const std::string& key) const;
  Ref* objectForKey(intptr_t key) const;
  // The __String under `key`, or an empty string object.
  const __String* valueForKey(const std::string& key);
  const __String* valueForKey(intptr_t key);

  // Replaces (and releases) an object already under the key; null is ignored.
  void setObject(Ref* object, const std::string& key);
  void setObject(Ref* object, intptr_t key);
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(intptr_t key);
  void removeAllObjects();

  const std::vector<DictElement*>& elements() const { return _elements; }

 private:
  DictElement* find(const std::string& key) const;
  DictElement* find(intptr_t key) const;
  void erase(DictElement* element);

  std::vector<DictElement*> _elements;
  std::unordered_map<std::string, DictElement*> _byString;
  std::unordered_map<intptr_t, DictElement*> _byInt;
};

NS_CC_END

#define CCDICT_FOREACH(__dict__, __el__) \
  if (__dict__)                          \
    for (::cocos2d::DictElement* __el__ : (__dict__)->elements())
