/*
 * Builds a cocos2d node tree, with its animation sequences, from a JSON document. A read looks up
 * a loader by class name in a NodeLoaderLibrary, lets it create the node and apply the entry's
 * properties, wires outlets and callbacks, then recurses into the children. Sequences are read
 * once the tree is complete, because tracks find their nodes by name and callbacks may resolve
 * through the root. Working state for one read lives in a Load, while the owner lists and the
 * animation manager stay on the reader for the caller to fetch. Live readers are also listed
 * globally so the engine can ask what they hold.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "2d/CCLayer.h"
#include "2d/CCSprite.h"
#include "base/CCDirector.h"
#include "base/CCKeyedValues.h"
#include "base/CCRefHolder.h"
#include "base/ccJson.h"
#include "cocosbuilder/CocosBuilder.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace cocosbuilder {

using cocos2d::keyed::readNumbers;
using cocos2d::keyed::toByte;

float CCBReader::_resolutionScale = 1.0f;

namespace {

// Returns null both for a missing key and for a value that is not an object, so callers can look
// up optional parts without checking the container's type first.
const cocos2d::json::Value* member(const cocos2d::json::Value& obj, const char* name) {
  if (!obj.IsObject()) return nullptr;
  auto it = obj.FindMember(name);
  return it == obj.MemberEnd() ? nullptr : &it->value;
}

// An empty result stands for missing, wrong type or really empty; callers treat the three alike.
// The length is passed explicitly so that a string with an embedded NUL is not cut short.
std::string stringMember(const cocos2d::json::Value& obj, const char* name) {
  const cocos2d::json::Value* v = member(obj, name);
  return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

// --- the default loaders ----------------------------------------------------

template <class T>
class CreateLoader : public NodeLoader {
 public:
  // Serves classes that need nothing beyond their own create(); properties come from the inherited
  // NodeLoader::parseProperties.
  cocos2d::Node* createNode(cocos2d::Node*, CCBReader*) override { return T::create(); }
};

class SpriteLoader : public NodeLoader {
 public:
  cocos2d::Node* createNode(cocos2d::Node*, CCBReader*) override { return cocos2d::Sprite::create(); }
  // The image goes in before the common properties, because loading a texture sets the sprite's
  // content size. In this order a "size" in the entry wins over the image's own size.
  void parseProperties(cocos2d::Node* node, const cocos2d::json::Value& entry, CCBReader* reader) override {
    std::string image = stringMember(entry, "image");
    if (!image.empty()) static_cast<cocos2d::Sprite*>(node)->initWithFile(image);
    NodeLoader::parseProperties(node, entry, reader);
  }
};

class MenuItemImageLoader : public NodeLoader {
 public:
  // Returns an autoreleased node like the other loaders, which readNode relies on when it balances
  // its own retain. When allocation or init fails the item is deleted (deleting null does nothing)
  // and null is returned, which readNode turns into a load error.
  cocos2d::Node* createNode(cocos2d::Node*, CCBReader*) override {
    auto* item = new (std::nothrow) cocos2d::MenuItemImage();
    if (item && item->init()) {
      item->autorelease();
      return item;
    }
    delete item;
    return nullptr;
  }
  // An entry without "image" keeps the item as createNode left it. The selected and disabled
  // images are optional and are passed on as empty strings when absent.
  void parseProperties(cocos2d::Node* node, const cocos2d::json::Value& entry, CCBReader* reader) override {
    std::string image = stringMember(entry, "image");
    if (!image.empty()) {
      static_cast<cocos2d::MenuItemImage*>(node)->initWithNormalImage(image, stringMember(entry, "selectedImage"),
                                                                      stringMember(entry, "disabledImage"), nullptr);
    }
    NodeLoader::parseProperties(node, entry, reader);
  }
};

// The new loader starts with one reference belonging to this function. It is dropped after
// registration, leaving the library as the loader's keeper.
template <class L>
void registerLoader(NodeLoaderLibrary* library, const char* name) {
  auto* loader = new (std::nothrow) L();
  if (!loader) return;
  library->registerNodeLoader(name, loader);
  loader->release();
}

// Holds the one reference made by getInstance(). Null means that the next getInstance() call
// builds a fresh library.
NodeLoaderLibrary* sharedLibrary = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Loaders

cocos2d::Node* NodeLoader::createNode(cocos2d::Node*, CCBReader*) { return cocos2d::Node::create(); }

cocos2d::Node* LayerLoader::createNode(cocos2d::Node*, CCBReader*) { return cocos2d::Layer::create(); }

// Applies the properties common to all nodes. A key that is absent or of the wrong type is passed
// over without an error, so the node keeps the value it got at creation.
void NodeLoader::parseProperties(cocos2d::Node* node, const cocos2d::json::Value& entry, CCBReader*) {
  // Shared scratch space for the reads below, sized for the longest of them, the three color
  // components.
  float v[3];
  std::string name = stringMember(entry, "name");
  if (!name.empty()) node->setName(name);
  if (const cocos2d::json::Value* tag = member(entry, "tag"); tag && tag->IsInt()) node->setTag(tag->GetInt());
  if (const cocos2d::json::Value* p = member(entry, "size"); p && readNumbers(*p, 2, v)) {
    node->setContentSize(cocos2d::Size(v[0], v[1]));
  }
  if (const cocos2d::json::Value* p = member(entry, "position"); p && readNumbers(*p, 2, v)) node->setPosition(v[0], v[1]);
  // Accepts two forms: [2, 0.5] sets x to 2 and y to 0.5, while a plain 2 sets both axes to 2.
  if (const cocos2d::json::Value* p = member(entry, "scale")) {
    if (readNumbers(*p, 2, v)) {
      node->setScaleX(v[0]);
      node->setScaleY(v[1]);
    } else if (p->IsNumber()) {
      node->setScale(static_cast<float>(p->GetDouble()));
    }
  }
  if (const cocos2d::json::Value* p = member(entry, "rotation"); p && p->IsNumber()) {
    node->setRotation(static_cast<float>(p->GetDouble()));
  }
  if (const cocos2d::json::Value* p = member(entry, "opacity"); p && p->IsNumber()) {
    node->setOpacity(toByte(static_cast<float>(p->GetDouble())));
  }
  if (const cocos2d::json::Value* p = member(entry, "color"); p && readNumbers(*p, 3, v)) {
    node->setColor(cocos2d::Color3B(toByte(v[0]), toByte(v[1]), toByte(v[2])));
  }
  if (const cocos2d::json::Value* p = member(entry, "visible"); p && p->IsBool()) node->setVisible(p->GetBool());
}

NodeLoaderLibrary* NodeLoaderLibrary::getInstance() {
  if (!sharedLibrary) {
    sharedLibrary = new (std::nothrow) NodeLoaderLibrary();
    if (sharedLibrary) sharedLibrary->registerDefaultNodeLoaders();
  }
  return sharedLibrary;
}

// The global is cleared before the release, so a getInstance() call made during teardown gets a
// new library rather than the dying one.
void NodeLoaderLibrary::destroyInstance() {
  NodeLoaderLibrary* library = sharedLibrary;
  sharedLibrary = nullptr;
  if (library) library->release();
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
  auto* library = new (std::nothrow) NodeLoaderLibrary();
  if (library) {
    library->registerDefaultNodeLoaders();
    library->autorelease();
  }
  return library;
}

// The last reference may be dropped somewhere other than destroyInstance(); resetting the global
// here keeps getInstance() from handing out a dangling pointer.
NodeLoaderLibrary::~NodeLoaderLibrary() {
  _loaders.clear();
  if (sharedLibrary == this) sharedLibrary = nullptr;
}

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
  registerLoader<NodeLoader>(this, "Node");
  registerLoader<LayerLoader>(this, "Layer");
  registerLoader<CreateLoader<cocos2d::LayerColor>>(this, "LayerColor");
  registerLoader<SpriteLoader>(this, "Sprite");
  registerLoader<CreateLoader<cocos2d::Menu>>(this, "Menu");
  registerLoader<MenuItemImageLoader>(this, "MenuItemImage");
}

// A null class name is stored under the empty string. unregisterNodeLoader and getNodeLoader map
// null the same way, so the three agree on the key.
void NodeLoaderLibrary::registerNodeLoader(const char* className, NodeLoader* loader) {
  if (!loader) return;
  _loaders.set(className ? className : "", loader);
}

void NodeLoaderLibrary::unregisterNodeLoader(const char* className) {
  _loaders.erase(className ? className : "");
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const char* className) const {
  return _loaders.get(className ? className : "");
}

// ---------------------------------------------------------------------------
// CCBReader

// The state of one load.
struct CCBReader::Load {
  // The node and manager pointers in this struct are plain and own nothing. They rely on the
  // references that readNode, readNodeGraphFromFile and the autorelease pool hold during the read.
  std::string file;
  cocos2d::Node* root = nullptr;
  CCBAnimationManager* manager = nullptr;
  std::map<std::string, cocos2d::Node*> byName;  // first node of each name
  std::string error;
  int depth = 0;  // nodes open above the one being read
};

namespace {
// A function-local static is built on first use, so a reader constructed during static
// initialization still finds a valid list.
std::vector<CCBReader*>& readers() {
  static std::vector<CCBReader*> live;
  return live;
}

// Counts slots, not distinct objects: a list that contains ref twice yields 2.
template <class T>
unsigned countIn(const cocos2d::Vector<T*>& list, const cocos2d::Ref* ref) {
  return static_cast<unsigned>(std::count(list.begin(), list.end(), ref));
}
}  // namespace

namespace {
// The live readers keep what they read until they are done: holders of it.
void visitReadersHolding(const cocos2d::Ref* ref, void (*visit)(void* context, cocos2d::Ref* holder, unsigned references),
                         void* context) {
  for (CCBReader* reader : CCBReader::liveReaders()) {
    // A reader is not reported as a holder of itself, and one whose count has reached zero is
    // already being destroyed, though it stays listed until its destructor removes it.
    if (reader == ref || reader->getReferenceCount() == 0) continue;
    if (unsigned n = reader->referencesTo(ref)) visit(context, reader, n);
  }
}
}  // namespace

// The cast picks the overload: a bare nullptr would fit both the library constructor and the one
// taking another CCBReader.
CCBReader::CCBReader() : CCBReader(static_cast<NodeLoaderLibrary*>(nullptr)) {}

// A null library selects the shared one. The assigner, resolver and listener are interfaces that
// need not be Refs; those that are get retained through heldPart, while for others the caller must
// keep the object alive as long as the reader uses it.
CCBReader::CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner, CCBSelectorResolver* resolver,
                     NodeLoaderListener* listener)
    : _assigner(assigner), _resolver(resolver), _listener(listener) {
  readers().push_back(this);
  cocos2d::addEngineHolderWalk(&visitReadersHolding);
  _library = library ? library : NodeLoaderLibrary::getInstance();
  heldPart(assigner, dynamic_cast<cocos2d::Ref*>(assigner));
  heldPart(resolver, dynamic_cast<cocos2d::Ref*>(resolver));
  heldPart(listener, dynamic_cast<cocos2d::Ref*>(listener));
}

// Copies the configuration, not the results: the new reader starts without the other's animation
// manager or owner lists. Copying _heldParts along with the raw interface pointers keeps those
// parts alive even if the other reader goes first. A null other gives a default reader.
CCBReader::CCBReader(CCBReader* other) : CCBReader(other ? other->_library.get() : nullptr) {
  if (!other) return;
  _assigner = other->_assigner;
  _resolver = other->_resolver;
  _listener = other->_listener;
  _heldParts = other->_heldParts;
  _rootPath = other->_rootPath;
}

const std::vector<CCBReader*>& CCBReader::liveReaders() { return readers(); }

// Adds up the slots in which this reader holds ref. A node that is both an owner outlet and an
// owner callback node counts as 2. A new member list that retains objects has to be added to this
// sum for the count to stay right.
unsigned CCBReader::referencesTo(const cocos2d::Ref* ref) const {
  return (_animationManager == ref ? 1u : 0u) + countIn(_managersForNodes, ref) + countIn(_nodesWithManagers, ref) +
         countIn(_ownerOutletNodes, ref) + countIn(_ownerCallbackNodes, ref) + countIn(_heldParts, ref);
}

// Leaves the live list first, so that a holder walk triggered by the releases below does not visit
// a half-destroyed reader.
CCBReader::~CCBReader() {
  auto& live = readers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  _library.reset();
  if (_animationManager) _animationManager->release();
}

// ref is the same object as part seen as a Ref, or null when the dynamic_cast at the call found
// none; in that case nothing is retained.
cocos2d::Ref* CCBReader::heldPart(void* part, cocos2d::Ref* ref) {
  if (part && ref) _heldParts.pushBack(ref);
  return ref;
}

// Retains before releasing, so passing the manager already held does not destroy it in between.
void CCBReader::setAnimationManager(CCBAnimationManager* manager) {
  if (manager) manager->retain();
  if (_animationManager) _animationManager->release();
  _animationManager = manager;
}

// Without a current manager, as after a read that failed while building nodes, the events are
// dropped.
void CCBReader::addDocumentCallbackControlEvents(int events) {
  if (_animationManager) _animationManager->addDocumentCallbackControlEvents(events);
}

cocos2d::Node* CCBReader::readNodeGraphFromFile(const char* file, cocos2d::Ref* owner) {
  return readNodeGraphFromFile(file, owner, cocos2d::Director::getInstance()->getWinSize());
}

cocos2d::Scene* CCBReader::createSceneWithNodeGraphFromFile(const char* file, cocos2d::Ref* owner) {
  return createSceneWithNodeGraphFromFile(file, owner, cocos2d::Director::getInstance()->getWinSize());
}

// Returns null when the read fails. On success the scene becomes the parent of the graph's root,
// and the scene itself is what the caller receives, autoreleased.
cocos2d::Scene* CCBReader::createSceneWithNodeGraphFromFile(const char* file, cocos2d::Ref* owner,
                                                            const cocos2d::Size& parentSize) {
  cocos2d::Node* node = readNodeGraphFromFile(file, owner, parentSize);
  if (!node) return nullptr;
  cocos2d::Scene* scene = cocos2d::Scene::create();
  if (scene) scene->addChild(node);
  return scene;
}

cocos2d::Node* CCBReader::readNodeGraphFromFile(const char* file, cocos2d::Ref* owner, const cocos2d::Size& parentSize) {
  Load load;
  load.file = file ? file : "";
  // The lists describe one document only, so they are emptied before anything can fail; after a
  // failed lookup or parse they no longer show the previous file's entries.
  _ownerOutletNames.clear();
  _ownerOutletNodes.clear();
  _ownerCallbackNames.clear();
  _ownerCallbackNodes.clear();
  _ownerCallbackControlEvents.clear();
  _managersForNodes.clear();
  _nodesWithManagers.clear();

  cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
  // The two are joined without a separator, so the root path has to end in one: "ui/" and
  // "menu.json" give "ui/menu.json".
  std::string path = _rootPath + load.file;
  if (load.file.empty() || !files->isFileExist(path)) {
    cocos2d::log("CCBReader: cannot read %s: no such file", cocos2d::logName(load.file).c_str());
    return nullptr;
  }
  std::string text = files->getStringFromFile(path);
  cocos2d::json::Document doc;
  std::string reason;
  if (!cocos2d::json::parse(doc, text, &reason)) {
    cocos2d::log("CCBReader: cannot read %s: %s", cocos2d::logName(load.file).c_str(), reason.c_str());
    return nullptr;
  }
  const cocos2d::json::Value* rootEntry = member(doc, "root");
  if (!rootEntry || !rootEntry->IsObject()) {
    cocos2d::log("CCBReader: cannot read %s: no root node", cocos2d::logName(load.file).c_str());
    return nullptr;
  }

  // Up to here a failure leaves the reader's previous animation manager in place. From here on the
  // new one replaces it, and a later failure clears it to null.
  auto* manager = new (std::nothrow) CCBAnimationManager();
  if (!manager) return nullptr;
  // The pool's reference keeps load.manager valid for the whole read, even if code called from a
  // loader replaces the reader's manager meanwhile.
  manager->autorelease();
  load.manager = manager;
  setAnimationManager(manager);
  manager->setRootContainerSize(parentSize);
  manager->setDocumentControllerName(stringMember(doc, "controller"));
  // Held during the read because loaders, assigners, resolvers and the listener run outside code
  // that might drop the owner. Both exits below release it again.
  if (owner) owner->retain();
  cocos2d::Ref* previousOwner = _owner;
  _owner = owner;

  cocos2d::Node* root = readNode(load, *rootEntry, nullptr);
  if (root) {
    root->retain();  // the sequences' callbacks are resolved before the graph is returned
    const cocos2d::json::Value* sequences = member(doc, "sequences");
    if (sequences && !readSequences(load, *sequences)) {
      root->release();
      root = nullptr;
    }
  }
  // Put back rather than nulled, so a read started from inside a loader leaves the outer read's
  // owner as it was.
  _owner = previousOwner;
  if (!root) {
    cocos2d::log("CCBReader: cannot read %s: %s", cocos2d::logName(load.file).c_str(), load.error.c_str());
    setAnimationManager(nullptr);
    if (owner) owner->release();
    return nullptr;
  }
  // The manager gets its root before autoplay starts, since running a sequence needs the finished
  // graph. The two lists below are filled together, so equal indexes pair a node with its manager.
  manager->setRootNode(root);
  _nodesWithManagers.pushBack(root);
  _managersForNodes.pushBack(manager);
  // -1 means no sequence asked for autoplay.
  if (manager->getAutoPlaySequenceId() != -1) {
    manager->runAnimationsForSequenceIdTweenDuration(manager->getAutoPlaySequenceId(), 0);
  }
  // Hands the extra retain taken after readNode to the pool, so the caller receives an
  // autoreleased node and must retain it or add it to a parent to keep it.
  root->autorelease();
  if (owner) owner->release();
  return root;
}

// Ownership of the result depends on parent: a child comes back with one reference that the caller
// must release, the root comes back autoreleased. Null means failure with load.error set, and it
// travels up through all the open calls, so one bad entry rejects the whole document.
cocos2d::Node* CCBReader::readNode(Load& load, const cocos2d::json::Value& entry, cocos2d::Node* parent) {
  // Bounds the recursion so that a deeply nested document ends in an error instead of exhausting
  // the stack. The root is at depth 0; with a limit of 2, depths 0, 1 and 2 would pass and 3 would
  // fail.
  if (load.depth > kMaxNodeDepth) {
    load.error = "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels";
    return nullptr;
  }
  if (!entry.IsObject()) {
    load.error = "a node entry is not an object";
    return nullptr;
  }
  const cocos2d::json::Value* cls = member(entry, "class");
  if (!cls || !cls->IsString()) {
    load.error = "a node entry has no class";
    return nullptr;
  }
  std::string className(cls->GetString(), cls->GetStringLength());
  NodeLoader* loader = _library ? _library->getNodeLoader(className.c_str()) : nullptr;
  if (!loader) {
    load.error = "unknown class \"" + cocos2d::logName(className) + "\"";
    return nullptr;
  }
  // Keeps the loader alive if its class is unregistered by code running during the read. From here
  // each return has to release it, and after node->retain() the node as well.
  loader->retain();
  cocos2d::Node* node = loader->createNode(parent, this);
  if (!node) {
    loader->release();
    load.error = "the loader of class \"" + cocos2d::logName(className) + "\" made no node";
    return nullptr;
  }
  node->retain();
  // Set before the properties and connections are handled, so the root entry's own outlet or
  // callback can already target "root".
  if (!load.root) load.root = node;
  loader->parseProperties(node, entry, this);
  std::string name = stringMember(entry, "name");
  // emplace leaves an existing key alone, so with two nodes named "door" a track addresses the one
  // met first, parents before their children.
  if (!name.empty()) load.byName.emplace(name, node);

  // Outlets: "owner" ones go to this reader's lists, "root" ones to the document's.
  if (const cocos2d::json::Value* outlet = member(entry, "outlet")) {
    std::string target = stringMember(*outlet, "target");
    std::string outletName = stringMember(*outlet, "name");
    if (target == "owner") {
      addOwnerOutletName(outletName);
      addOwnerOutletNode(node);
      // An owner that can assign variables itself takes precedence over the reader's assigner. A
      // null owner makes the cast yield null and so falls through to the latter.
      auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(_owner);
      if (!assigner) assigner = _assigner;
      if (assigner) assigner->acceptMemberVariable(_owner, outletName.c_str(), node);
    } else if (target == "root") {
      load.manager->addDocumentOutletName(outletName);
      load.manager->addDocumentOutletNode(node);
      // Only the root itself can accept these; the reader's assigner is not asked. The outlet
      // stays recorded in the manager either way.
      if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(load.root)) {
        assigner->acceptMemberVariable(load.root, outletName.c_str(), node);
      }
    } else {
      cocos2d::log("CCBReader: %s: skipped an outlet without a target", cocos2d::logName(load.file).c_str());
    }
  }

  // Callbacks: resolved through the owner when it resolves selectors, else
  // through a root that does.
  if (const cocos2d::json::Value* callback = member(entry, "callback")) {
    std::string target = stringMember(*callback, "target");
    std::string selector = stringMember(*callback, "selector");
    const cocos2d::json::Value* ev = member(*callback, "events");
    // A missing or non-integer mask is recorded as 0, which keeps the names, nodes and events
    // lists the same length.
    int events = ev && ev->IsInt() ? ev->GetInt() : 0;
    cocos2d::Ref* targetObject = nullptr;
    if (target == "owner") {
      addOwnerCallbackName(selector);
      addOwnerCallbackNode(node);
      addOwnerCallbackControlEvents(events);
      targetObject = _owner;
    } else if (target == "root") {
      load.manager->addDocumentCallbackName(selector);
      load.manager->addDocumentCallbackNode(node);
      load.manager->addDocumentCallbackControlEvents(events);
      targetObject = load.root;
    } else {
      cocos2d::log("CCBReader: %s: skipped a callback without a target", cocos2d::logName(load.file).c_str());
    }
    // Who resolves and who is the target are separate matters. For an "owner" callback the owner
    // is asked first, then the root, then the reader's resolver, yet targetObject stays the owner
    // whichever of them answers.
    CCBSelectorResolver* resolver = nullptr;
    if (target == "owner") resolver = dynamic_cast<CCBSelectorResolver*>(_owner);
    if (!resolver && !target.empty()) resolver = dynamic_cast<CCBSelectorResolver*>(load.root);
    if (!resolver && !target.empty()) resolver = _resolver;
    if (resolver) {
      // Only menu items are connected here. For other nodes the callback is merely recorded in the
      // lists above, with its events.
      if (auto* item = dynamic_cast<cocos2d::MenuItem*>(node)) {
        item->setCallback(resolver->resolveMenuItemSelector(targetObject, selector.c_str()));
      }
    }
  }

  if (const cocos2d::json::Value* children = member(entry, "children")) {
    if (!children->IsArray()) {
      load.error = "children are not an array";
      node->release();
      loader->release();
      return nullptr;
    }
    for (const cocos2d::json::Value& childEntry : children->GetArray()) {
      ++load.depth;
      cocos2d::Node* child = readNode(load, childEntry, node);
      --load.depth;
      if (!child) {
        node->release();
        loader->release();
        return nullptr;
      }
      // addChild takes its own reference, so the one returned by readNode is given up right after.
      node->addChild(child);
      child->release();
    }
  }
  // Called after the children are attached, so the listener hears of children before their parent,
  // and the node itself has not yet been added to its own parent.
  if (_listener) _listener->onNodeLoaded(node, loader);
  loader->release();
  if (parent) return node;  // the caller adds and releases it
  node->autorelease();
  return node;
}

// Fails only when the list is not an array. A malformed sequence, track or keyframe is logged and
// skipped, so the rest of the document still loads.
bool CCBReader::readSequences(Load& load, const cocos2d::json::Value& list) {
  if (!list.IsArray()) {
    load.error = "sequences are not an array";
    return false;
  }
  static const std::pair<const char*, int> properties[] = {
      {"position", CCBSequenceProperty::kPosition}, {"scale", CCBSequenceProperty::kScale},
      {"rotation", CCBSequenceProperty::kRotation}, {"opacity", CCBSequenceProperty::kOpacity},
      {"color", CCBSequenceProperty::kColor},       {"visible", CCBSequenceProperty::kVisible}};
  for (const cocos2d::json::Value& entry : list.GetArray()) {
    const cocos2d::json::Value* id = member(entry, "id");
    if (!id || !id->IsInt()) {
      cocos2d::log("CCBReader: %s: skipped a sequence without an id", cocos2d::logName(load.file).c_str());
      continue;
    }
    CCBSequence* seq = CCBSequence::create();
    seq->setSequenceId(id->GetInt());
    seq->setName(stringMember(entry, "name").c_str());
    // A missing or negative duration leaves the sequence's default in place.
    if (const cocos2d::json::Value* d = member(entry, "duration"); d && d->IsNumber() && d->GetDouble() >= 0) {
      seq->setDuration(static_cast<float>(d->GetDouble()));
    }
    if (const cocos2d::json::Value* next = member(entry, "next"); next && next->IsInt()) {
      seq->setChainedSequenceId(next->GetInt());
    }
    if (const cocos2d::json::Value* autoPlay = member(entry, "autoPlay"); autoPlay && autoPlay->IsBool() &&
                                                                     autoPlay->GetBool()) {
      // When several sequences ask for autoplay, the last one in the document wins.
      load.manager->setAutoPlaySequenceId(seq->getSequenceId());
    }
    if (const cocos2d::json::Value* tracks = member(entry, "tracks"); tracks && tracks->IsArray()) {
      for (const cocos2d::json::Value& t : tracks->GetArray()) {
        auto found = load.byName.find(stringMember(t, "node"));
        std::string prop = stringMember(t, "property");
        // Stays -1 for an unknown property name, which the check below uses to skip the track.
        int type = -1;
        for (const auto& p : properties) {
          if (prop == p.first) type = p.second;
        }
        const cocos2d::json::Value* keys = member(t, "keyframes");
        if (found == load.byName.end() || type < 0 || !keys || !keys->IsArray()) {
          cocos2d::log("CCBReader: %s: skipped a track (node \"%s\", property \"%s\")", cocos2d::logName(load.file).c_str(),
                       cocos2d::logName(stringMember(t, "node")).c_str(), cocos2d::logName(prop).c_str());
          continue;
        }
        CCBSequenceProperty* track = CCBSequenceProperty::create();
        track->setNode(found->second, found->second != load.root);
        track->setName(prop);
        track->setType(type);
        for (const cocos2d::json::Value& k : keys->GetArray()) {
          const cocos2d::json::Value* time = member(k, "time");
          const cocos2d::json::Value* value = member(k, "value");
          auto* key = new (std::nothrow) CCBKeyframe();
          if (!key) break;
          bool ok = time && time->IsNumber() && value;
          // The track type decides the form of the value: a boolean for visible, three numbers for
          // color, two for position, one or two for scale, and a single number for rotation and
          // opacity. A scale of 2 fills both components with 2. The comma expressions store the
          // value and then yield true, so that storing false or 0 does not count as a failure.
          if (ok) {
            key->time = static_cast<float>(time->GetDouble());
            if (type == CCBSequenceProperty::kVisible) ok = value->IsBool() && (key->flag = value->GetBool(), true);
            else if (type == CCBSequenceProperty::kColor) ok = readNumbers(*value, 3, key->v);
            else if (type == CCBSequenceProperty::kPosition) ok = readNumbers(*value, 2, key->v);
            else if (type == CCBSequenceProperty::kScale && value->IsNumber()) key->v[0] = key->v[1] = static_cast<float>(value->GetDouble());
            else if (type == CCBSequenceProperty::kScale) ok = readNumbers(*value, 2, key->v);
            else ok = value->IsNumber() && (key->v[0] = static_cast<float>(value->GetDouble()), true);
          }
          if (ok) {
            auto& list = track->getKeyframes();
            // Inserts after the keys with an equal or smaller time, which keeps the track sorted
            // whatever the document's order. With keys at 0, 1 and 1, a new key at 1 goes to index
            // 3 and one at 0.5 to index 1.
            size_t at = 0;
            while (at < list.size() && list.at(at)->time <= key->time) ++at;
            list.insert(at, key);
          } else {
            cocos2d::log("CCBReader: %s: skipped a keyframe of the %s track", cocos2d::logName(load.file).c_str(),
                         cocos2d::logName(prop).c_str());
          }
          // Drops the creation reference: an inserted key lives on in the list, a skipped one is
          // destroyed.
          key->release();
        }
        seq->getTracks().pushBack(track);
      }
    }
    // Callback and sound channels, in time order (document order among equal times).
    auto channel = [&](const char* name, int type) {
      // Created before the entries are looked at, so a document without this key still gives the
      // sequence an empty channel rather than none.
      CCBSequenceProperty* ch = CCBSequenceProperty::create();
      ch->setType(type);
      const cocos2d::json::Value* keys = member(entry, name);
      if (!keys || !keys->IsArray()) return ch;
      for (const cocos2d::json::Value& k : keys->GetArray()) {
        const cocos2d::json::Value* time = member(k, "time");
        std::string text = stringMember(k, type == CCBSequenceProperty::kSounds ? "file" : "selector");
        if (!time || !time->IsNumber() || text.empty()) {
          cocos2d::log("CCBReader: %s: skipped an entry of %s", cocos2d::logName(load.file).c_str(), name);
          continue;
        }
        auto* key = new (std::nothrow) CCBKeyframe();
        if (!key) break;
        key->time = static_cast<float>(time->GetDouble());
        key->text = text;
        if (type == CCBSequenceProperty::kCallbacks) {
          std::string target = stringMember(k, "target");
          key->target = target == "owner" ? CCBKeyframe::kOwner : target == "root" ? CCBKeyframe::kRoot : CCBKeyframe::kNoTarget;
          load.manager->addKeyframeCallback(text);
          CCBSelectorResolver* resolver = nullptr;
          // A callback with a missing or unknown target is given the root as its target object,
          // although the key itself records kNoTarget.
          cocos2d::Ref* targetObject = key->target == CCBKeyframe::kOwner ? _owner : load.root;
          if (key->target == CCBKeyframe::kOwner) resolver = dynamic_cast<CCBSelectorResolver*>(_owner);
          if (!resolver) resolver = dynamic_cast<CCBSelectorResolver*>(load.root);
          if (!resolver) resolver = _resolver;
          if (resolver) {
            key->resolved = resolver->onResolveCCBCCCallFuncSelector(targetObject, text.c_str());
            // The call-function form is tried first. If the resolver has none, a menu selector is
            // wrapped to fit; the lambda captures it by value because item goes out of scope long
            // before the key fires.
            if (!key->resolved) {
              cocos2d::ccMenuCallback item = resolver->resolveMenuItemSelector(targetObject, text.c_str());
              if (item) key->resolved = [item](cocos2d::Node* sender) { item(sender); };
            }
          }
        }
        auto& list = ch->getKeyframes();
        size_t at = 0;
        while (at < list.size() && list.at(at)->time <= key->time) ++at;
        list.insert(at, key);
        key->release();
      }
      return ch;
    };
    seq->setCallbackChannel(channel("callbacks", CCBSequenceProperty::kCallbacks));
    seq->setSoundChannel(channel("sounds", CCBSequenceProperty::kSounds));
    load.manager->getSequences().pushBack(seq);
  }
  return true;
}

}  // namespace cocosbuilder
