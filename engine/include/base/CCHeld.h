#pragma once
// Retaining members: how an engine object keeps references to other engine
// objects. A Held<T> (one object) or a HeldVector<T> (a list) is made with
// its owner; taking an object retains it and declares the owner as one of
// its holders, letting go of it (reset, erase, clear, the member's
// destruction) withdraws that and releases it. A Held links its hold into
// the object's own list of members' holds (HoldLink: a few stores, however
// many share the object; the link comes at its first take); lists and
// tables declare by count (Ref::declareHolder). So every reference an engine object keeps is known
// to the object it keeps, and asking who holds an object, with how many,
// reads its own lists (base/CCRefHolder.h). A reference kept any other way
// is an engine root's (base/CCEngineRoots.h) or a hold for the length of a
// call.
//
// The owner is the object on whose behalf the references are kept: it must
// outlive the member (a member of the owner itself, or of something the
// owner keeps and destroys with it). T need only be complete where the
// member takes, lets go or is destroyed.
#include <algorithm>
#include <cstddef>
#include <map>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/CCRef.h"
#include "base/CCVector.h"

NS_CC_BEGIN

class Node;

// Whether a retaining member may take `part`, a node (2d/CCNode.cpp): not
// when `part` is, or holds (through child lists, stencils, targets and the
// nodes held aside), the node its owner belongs to (the owner, or the first
// node up the owner's holders, leaving out user objects): the member would
// keep that node for ever. Such a take is refused with one line naming the
// owner's class and the member (`member`, null for an unnamed one), and
// nothing changes. A part that holds children is noted as held aside by
// that node, so nothing it holds can take the node (Node::addChild refuses
// it). Members of other kinds (Held<Ref>: user objects, delegates) take any
// object; the script side's collector frees the loops they close.
bool memberMayTakeNode(Ref* owner, Node* part, const char* member);
template <class T>
inline bool heldMayTake(Ref* owner, T* part, const char* member) {
  if constexpr (std::is_base_of_v<Node, T>) return !part || memberMayTakeNode(owner, part, member);
  return true;
}

// `owner` takes a reference to `part`: retains it and declares itself as a
// holder. When it is `owner`'s first reference to it and the part has a
// script object, the script engine links that object to `owner`'s.
void takeHold(Ref* owner, Ref* part);
// takeHold for a reference the caller took already (a list of its own that
// retains).
void declareHold(Ref* owner, Ref* part);
// `owner` gives one reference back as a holder, but keeps the count: the
// caller releases `part` (at once, or later in turn). When it was
// `owner`'s last, the link of the part's script object to `owner`'s goes.
void withdrawHold(Ref* owner, Ref* part);
// withdrawHold, then the release.
inline void letGoHold(Ref* owner, Ref* part) {
  withdrawHold(owner, part);
  part->release();
}

// A single member's hold (Held, HoldSlot): `link` now holds `part` / lets
// go of it (its reference is the caller's to release). The part keeps the
// link in its own list, so neither looks the owner up among the part's
// holders; the script engine hears of it as of takeHold and withdrawHold,
// once per owner and part.
void tellHoldLinked(HoldLink& link, Ref* part, bool held);
inline void linkedHoldTake(HoldLink& link, Ref* part) {
  link.part = part;
  part->retain();
  if (!link.owner || link.owner == part) {
    if (link.owner) part->takeSelfHold();
    return;
  }
  part->linkHold(link);
  link.owner->joinMembers(link);
  if (part->_scriptRecord) tellHoldLinked(link, part, true);
}
inline void linkedHoldLetGo(HoldLink& link) {
  Ref* part = link.part;
  link.part = nullptr;
  if (!link.prev) {
    if (link.owner == part) part->dropSelfHold();
    return;
  }
  part->unlinkHold(link);
  if (part->_scriptRecord) tellHoldLinked(link, part, false);
}

// The reference a maker hands to its taker: what `new` gives (a count of 1
// that nobody else owns). A retaining member that takes a Fresh keeps that
// reference as its own (take it with `std::move`); a Fresh nobody took
// gives its reference back when it goes. So a new object put straight into
// a retaining member, `held = makeFresh<T>()` rather than `held = new T()`,
// can neither keep a reference too many nor lose one on an early return.
// (tools/fresh_check.py, run by CTest, finds `new` handed to a member.)
template <class T>
class Fresh {
 public:
  // Takes the reference of `made` (null: none).
  explicit Fresh(T* made) noexcept : _ptr(made) {}
  template <class U>
  Fresh(Fresh<U>&& other) noexcept : _ptr(other.handOver()) {}
  Fresh(Fresh&& other) noexcept : _ptr(other.handOver()) {}
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;
  Fresh& operator=(Fresh&&) = delete;
  ~Fresh() {
    if (_ptr) _ptr->release();
  }

  T* get() const { return _ptr; }
  T* operator->() const { return _ptr; }
  explicit operator bool() const { return _ptr != nullptr; }
  // Gives the reference to the caller, who owns it from now on.
  T* handOver() {
    T* made = _ptr;
    _ptr = nullptr;
    return made;
  }
  // A member took the object (with a reference of its own): the one made
  // with it goes back, leaving the count where it was made and making no
  // suspect of a loop of holds (nothing was let go). Untaken, it was the
  // last one.
  void handedOn() {
    if (T* made = handOver()) made->releaseCallHold();
  }

 private:
  T* _ptr;
};

// A new T (null when there is no memory for it) with its one reference.
template <class T, class... Args>
Fresh<T> makeFresh(Args&&... args) {
  return Fresh<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// What a single member keeps beside its pointer: its owner until its first
// take, then its link (from the links' chunks, base/CCRef.h), which names
// the owner and stays until the member goes. One word.
class HoldAt {
 public:
  // (the owner is kept with its low bit set, the link as it is)
  explicit HoldAt(Ref* owner) : _at(reinterpret_cast<uintptr_t>(owner) | 1) {}
  HoldAt(const HoldAt&) = delete;
  HoldAt& operator=(const HoldAt&) = delete;
  ~HoldAt() {
    if (!(_at & 1)) {
      HoldLink* l = reinterpret_cast<HoldLink*>(_at);
      l->leaveOwner();
      giveBackHoldLink(l);
    }
  }
  HoldLink* link() const { return (_at & 1) ? nullptr : reinterpret_cast<HoldLink*>(_at); }
  Ref* owner() const {
    return (_at & 1) ? reinterpret_cast<Ref*>(_at & ~uintptr_t{1}) : reinterpret_cast<HoldLink*>(_at)->owner;
  }
  // `part` is taken: retained, and linked when there is an owner other
  // than the part (a hold of the owner itself is the owner's own:
  // Ref::selfHolds).
  void take(Ref* part) {
    HoldLink* l = link();
    if (!l) {
      Ref* owner = reinterpret_cast<Ref*>(_at & ~uintptr_t{1});
      if (!owner || owner == part) {
        part->retain();
        if (owner) part->takeSelfHold();
        return;
      }
      l = takeHoldLink(owner);
      if (!l) {
        // No memory for a link: the reference is kept all the same.
        part->retain();
        return;
      }
      _at = reinterpret_cast<uintptr_t>(l);
    }
    linkedHoldTake(*l, part);
  }
  // `part`, taken last, is let go of (its reference is the caller's).
  void letGo(Ref* part) {
    if (HoldLink* l = link()) linkedHoldLetGo(*l);
    else if (owner() == part) part->dropSelfHold();
  }

 private:
  uintptr_t _at;
};

// `name`: the member's name in the refusal's line (heldMayTake), given to
// the members that keep nodes.
template <class T>
class Held {
 public:
  explicit Held(Ref* owner, const char* name = nullptr) : _name(name), _at(owner) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (T* old = _ptr) {
      _ptr = nullptr;
      _at.letGo(old);
      old->release();
    }
  }

  T* get() const { return _ptr; }
  operator T*() const { return _ptr; }
  T* operator->() const { return _ptr; }
  Ref* owner() const { return _at.owner(); }
  const char* name() const { return _name; }

  // Takes `value` (null: nothing) and lets go of the object held before
  // (released last: it may be what keeps `value`). False when the member
  // refuses `value` (heldMayTake): it keeps what it held.
  bool reset(T* value = nullptr) {
    if (value == _ptr) return true;
    if (!heldMayTake(_at.owner(), value, _name)) return false;
    T* old = _ptr;
    if (old) _at.letGo(old);
    _ptr = value;
    if (value) _at.take(value);
    if (old) old->release();
    return true;
  }
  Held& operator=(T* value) {
    reset(value);
    return *this;
  }
  // Takes the reference `fresh` carries (the count does not grow).
  template <class U>
  bool reset(Fresh<U>&& fresh) {
    Fresh<U> made(std::move(fresh));
    const bool taken = reset(made.get());
    if (taken) made.handedOn();
    return taken;
  }
  template <class U>
  Held& operator=(Fresh<U>&& fresh) {
    reset(std::move(fresh));
    return *this;
  }
  // Lets go of the object as a holder and hands its reference to the
  // caller, who releases it.
  T* yield() {
    T* old = _ptr;
    _ptr = nullptr;
    if (old) _at.letGo(old);
    return old;
  }

 private:
  T* _ptr = nullptr;
  const char* _name;
  HoldAt _at;
};

// The hold of a retaining member whose pointer its owner keeps elsewhere
// (a plain pointer among what a draw reads): what Held does, for that
// pointer, with its link in place (for what nearly every owner holds, a
// sprite's texture). The owner lets go of the pointer
// (replace(slot, nullptr)) before the hold goes.
class HoldSlot {
 public:
  explicit HoldSlot(Ref* owner) { _link.owner = owner; }
  HoldSlot(const HoldSlot&) = delete;
  HoldSlot& operator=(const HoldSlot&) = delete;
  ~HoldSlot() { _link.leaveOwner(); }

  // Puts `value` (null: nothing) in `slot`, letting go of what was there.
  template <class T>
  void replace(T*& slot, T* value) {
    if (value == slot) return;
    T* old = slot;
    if (old) linkedHoldLetGo(_link);
    slot = value;
    if (value) linkedHoldTake(_link, value);
    if (old) old->release();
  }

 private:
  HoldLink _link;
};

// A list of retained objects, in order; an object may be in it more than
// once (each place one reference).
template <class T>
class HeldVector {
 public:
  using const_iterator = typename std::vector<T*>::const_iterator;

  explicit HeldVector(Ref* owner, const char* name = nullptr) : _owner(owner), _name(name) {}
  HeldVector(const HeldVector&) = delete;
  HeldVector& operator=(const HeldVector&) = delete;
  ~HeldVector() { clear(); }

  Ref* owner() const { return _owner; }
  const char* name() const { return _name; }
  size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  T* at(size_t index) const { return index < _items.size() ? _items[index] : nullptr; }
  T* operator[](size_t index) const { return _items[index]; }
  T* front() const { return _items.empty() ? nullptr : _items.front(); }
  T* back() const { return _items.empty() ? nullptr : _items.back(); }
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }
  const std::vector<T*>& items() const { return _items; }
  bool contains(const T* value) const { return std::find(_items.begin(), _items.end(), value) != _items.end(); }
  // The first place of `value`, or -1.
  long getIndex(const T* value) const {
    auto it = std::find(_items.begin(), _items.end(), value);
    return it == _items.end() ? -1 : static_cast<long>(it - _items.begin());
  }
  void reserve(size_t n) { _items.reserve(n); }
  // A copy that retains on its own (for a walk that may change the list).
  Vector<T*> snapshot() const {
    Vector<T*> copy;
    copy.reserve(_items.size());
    for (T* item : _items) copy.pushBack(item);
    return copy;
  }

  // (each take false when the list refuses `value`, heldMayTake: nothing
  // changes)
  bool pushBack(T* value) {
    if (!value || !heldMayTake(_owner, value, _name)) return false;
    takeHold(_owner, value);
    _items.push_back(value);
    return true;
  }
  // Takes the reference `fresh` carries (the count does not grow).
  template <class U>
  bool pushBack(Fresh<U>&& fresh) {
    Fresh<U> made(std::move(fresh));
    const bool taken = pushBack(made.get());
    if (taken) made.handedOn();
    return taken;
  }
  // At `index` (the end when past it).
  bool insert(size_t index, T* value) {
    if (!value || !heldMayTake(_owner, value, _name)) return false;
    takeHold(_owner, value);
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(std::min(index, _items.size())), value);
    return true;
  }
  template <class U>
  bool insert(size_t index, Fresh<U>&& fresh) {
    Fresh<U> made(std::move(fresh));
    const bool taken = insert(index, made.get());
    if (taken) made.handedOn();
    return taken;
  }
  // Puts `value` in place of the object at `index`.
  void replace(size_t index, T* value) {
    if (index >= _items.size() || !value || _items[index] == value) return;
    if (!heldMayTake(_owner, value, _name)) return;
    takeHold(_owner, value);
    T* old = _items[index];
    _items[index] = value;
    letGoHold(_owner, old);
  }
  void erase(size_t index) {
    if (index >= _items.size()) return;
    T* old = _items[index];
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    letGoHold(_owner, old);
  }
  // The first place of `value` (every place when `all`).
  void eraseObject(const T* value, bool all = false) {
    for (size_t i = 0; i < _items.size();) {
      if (_items[i] != value) {
        ++i;
        continue;
      }
      erase(i);
      if (!all) return;
    }
  }
  void popBack() {
    if (!_items.empty()) erase(_items.size() - 1);
  }
  // Lets go of every object, the last first.
  void clear() {
    std::vector<T*> old;
    old.swap(_items);
    for (size_t i = old.size(); i-- > 0;) letGoHold(_owner, old[i]);
  }
  // Lets go of every object as a holder and hands their references to the
  // caller, who releases them.
  std::vector<T*> yieldAll() {
    std::vector<T*> old;
    old.swap(_items);
    for (size_t i = old.size(); i-- > 0;) withdrawHold(_owner, old[i]);
    return old;
  }

 private:
  Ref* _owner;
  const char* _name;
  std::vector<T*> _items;
};

// Retained objects by key (one reference per entry).
template <class K, class T>
class HeldMap {
 public:
  using const_iterator = typename std::map<K, T*>::const_iterator;

  explicit HeldMap(Ref* owner, const char* name = nullptr) : _owner(owner), _name(name) {}
  HeldMap(const HeldMap&) = delete;
  HeldMap& operator=(const HeldMap&) = delete;
  ~HeldMap() { clear(); }

  size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }
  const std::map<K, T*>& items() const { return _items; }
  // The object at `key`, or null.
  T* get(const K& key) const {
    auto it = _items.find(key);
    return it == _items.end() ? nullptr : it->second;
  }
  // Puts `value` at `key` (null: erases it), letting go of the object there.
  // False when the table refuses `value` (heldMayTake): nothing changes.
  bool set(const K& key, T* value) {
    if (!value) {
      erase(key);
      return true;
    }
    auto it = _items.find(key);
    if (it != _items.end() && it->second == value) return true;
    if (!heldMayTake(_owner, value, _name)) return false;
    takeHold(_owner, value);
    if (it == _items.end()) {
      _items.emplace(key, value);
      return true;
    }
    T* old = it->second;
    it->second = value;
    letGoHold(_owner, old);
    return true;
  }
  // Takes the reference `fresh` carries (the count does not grow).
  template <class U>
  bool set(const K& key, Fresh<U>&& fresh) {
    Fresh<U> made(std::move(fresh));
    const bool taken = set(key, made.get());
    if (taken) made.handedOn();
    return taken;
  }
  void erase(const K& key) {
    auto it = _items.find(key);
    if (it == _items.end()) return;
    T* old = it->second;
    _items.erase(it);
    letGoHold(_owner, old);
  }
  void clear() {
    std::map<K, T*> old;
    old.swap(_items);
    for (auto& entry : old) letGoHold(_owner, entry.second);
  }

 private:
  Ref* _owner;
  const char* _name;
  std::map<K, T*> _items;
};

NS_CC_END
