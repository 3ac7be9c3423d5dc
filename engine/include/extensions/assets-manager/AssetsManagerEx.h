#pragma once
// Asset updates: the manager, its manifest, its events and their listener.
// For now only their shells: each can be made with its default constructor.
#include <string>

#include "base/CCEvent.h"
#include "base/CCEventListener.h"
#include "base/CCRef.h"

NS_CC_BEGIN
namespace extension {

class Manifest : public Ref {
 public:
  Manifest() = default;
};

class AssetsManagerEx : public Ref {
 public:
  AssetsManagerEx() = default;
};

class EventAssetsManagerEx : public EventCustom {
 public:
  EventAssetsManagerEx() : EventCustom("__cc_assets_manager_event") {}
};

class EventListenerAssetsManagerEx : public EventListenerCustom {
 public:
  EventListenerAssetsManagerEx() = default;
};

}  // namespace extension
NS_CC_END
