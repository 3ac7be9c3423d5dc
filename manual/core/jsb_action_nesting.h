#pragma once
// How deep composite actions nest. No composite (a sequence, spawn, repeat,
// repeat-forever, speed, ease, reversed-time or targeted action) nests
// deeper than cocos2d::Action::kMaxNesting levels, counted from the
// outermost composite holding it: stepping, updating, cloning, reversing and
// releasing it all go down the nesting. The natives that make, initialise
// or set the parts of a composite check the actions they are given first
// (an instance member against the composites already holding its receiver)
// and report the limit ("<native> : composite actions nest at most 1000
// deep", logged and raised), in place of the engine's refusal, which says
// nothing of why. Other refusals (a missing action, a cycle) are the
// natives' own as before.
#include <type_traits>

#include "2d/CCAction.h"
#include "base/CCVector.h"
#include "jsb_generated_support.h"

// Logged "<native> : composite actions nest at most 1000 deep"; false.
bool jsb_report_action_nesting(JSContext* cx, const JsbGenSite& site);

// Whether `value`, an argument of a composite's factory, init or setter, may
// go `levels` below `outer` (null: a composite being made, which nothing
// holds yet): anything but an action nested too deep for it (null passes:
// the engine refuses it on its own).
template <class T>
inline bool jsb_action_part_fits(const T& value, const cocos2d::Action* outer = nullptr, unsigned levels = 1) {
  using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
  if constexpr (std::is_pointer_v<T> && std::is_base_of_v<cocos2d::Action, Pointee>)
    return !value || cocos2d::Action::fitsIn(outer, value->nestingDepth(), levels);
  else
    return true;
}

// A list of a sequence or spawn: folded into balanced pairs, each action
// lies Action::listLevel levels below the composite.
template <class T>
inline bool jsb_action_part_fits(const cocos2d::Vector<T*>& actions, const cocos2d::Action* outer = nullptr,
                                 unsigned = 1) {
  for (size_t i = 0; i < actions.size(); ++i)
    if (!jsb_action_part_fits(actions.at(i), outer, cocos2d::Action::listLevel(actions.size(), i))) return false;
  return true;
}

// The composites' check (`check=` in the description; the hand-written
// factories call it too): true when every action fits, else reported.
template <class... Values>
inline bool jsb_action_parts_fit(JSContext* cx, const JsbGenSite& site, const Values&... values) {
  return (jsb_action_part_fits(values) && ...) || jsb_report_action_nesting(cx, site);
}

// An instance member's: the actions go into its receiver when that is a
// composite (a transition's easeActionWithAction makes a new one).
template <class Receiver, class... Values>
inline bool jsb_action_parts_fit(JSContext* cx, const JsbGenSite& site, JsbGenReceiver<Receiver> self,
                                 const Values&... values) {
  const cocos2d::Action* outer = nullptr;
  if constexpr (std::is_base_of_v<cocos2d::Action, Receiver>) outer = self.object;
  return (jsb_action_part_fits(values, outer) && ...) || jsb_report_action_nesting(cx, site);
}
