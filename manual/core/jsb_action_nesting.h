#pragma once
// How deep composite actions nest. A composite (a sequence, spawn, repeat,
// repeat-forever, speed, ease, reversed-time or targeted action) takes no
// action that is already cocos2d::Action::kMaxNesting levels deep: stepping,
// updating and releasing it all go down the nesting. The natives that make or
// initialise a composite check the actions they are given first and report
// the limit ("<native> : composite actions nest at most 1000 deep", logged
// and raised), in place of the engine's refusal, which says nothing of why.
// Other refusals (a missing action, a cycle) are the natives' own as before.
#include <type_traits>

#include "2d/CCAction.h"
#include "base/CCVector.h"
#include "jsb_generated_support.h"

// Logged "<native> : composite actions nest at most 1000 deep"; false.
bool jsb_report_action_nesting(JSContext* cx, const JsbGenSite& site);

// Whether `value`, an argument of a composite's factory or init, may go into
// it: anything but an action nested as deep as the limit (null passes: the
// engine refuses it on its own).
template <class T>
inline bool jsb_action_part_fits(const T& value) {
  using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
  if constexpr (std::is_pointer_v<T> && std::is_base_of_v<cocos2d::Action, Pointee>)
    return !value || value->nestingDepth() < cocos2d::Action::kMaxNesting;
  else
    return true;
}

template <class T>
inline bool jsb_action_part_fits(const cocos2d::Vector<T*>& actions) {
  for (T* action : actions)
    if (!jsb_action_part_fits(action)) return false;
  return true;
}

// The composites' check (`check=` in the description; the hand-written
// factories call it too): true when every action fits, else reported.
template <class... Values>
inline bool jsb_action_parts_fit(JSContext* cx, const JsbGenSite& site, const Values&... values) {
  return (jsb_action_part_fits(values) && ...) || jsb_report_action_nesting(cx, site);
}
