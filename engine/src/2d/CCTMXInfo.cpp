// The TMX reader: a tinyxml2 document walked element by element into the
// map, tileset, layer and object-group records.
#include "2d/CCTMXInfo.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCCreateSupport.h"
#include "base/ZipUtils.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCXMLBounds.h"

// Turns TMX map text into the records of a TMXMapInfo and answers simple lookups on those records.
// An init method clears the record, loads or takes the text, and hands it to parseDocument, which
// parses it and runs a TMXReader over the root element. The reader writes straight into the
// TMXMapInfo it was given: orientation, sizes and map properties first, then tilesets, layers and
// object groups in document order. Sizes must come first, because tilesets fall back on the map's
// tile size and objects are placed by its height. A failure is logged, stops the reading and comes
// back as false, with the records read so far left in place.
NS_CC_BEGIN

using tinyxml2::XMLElement;

// Finds the tile's rectangle in image pixels, counted from the image's top-left. The flip bits are
// masked off, and a GID below the tileset's first one falls back to the first tile. With an image
// 265 wide, tiles of 32, spacing 1 and margin 1, there are (265 - 2 + 1) / 33 = 8 columns. GID 11
// with first GID 1 is then local tile 10, in column 2 and row 1, at x = 2 * 33 + 1 = 67 and y =
// 34.
Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
  Rect rect;
  rect.size = _tileSize;
  gid &= kTMXFlippedMask;
  gid = gid >= static_cast<uint32_t>(_firstGid) ? gid - static_cast<uint32_t>(_firstGid) : 0;
  float stepX = _tileSize.width + _spacing;
  float stepY = _tileSize.height + _spacing;
  float across = stepX > 0 ? (_imageSize.width - _margin * 2 + _spacing) / stepX : 1;
  // At least one column, since the count is a divisor below. The upper bound keeps the float
  // within what an int can hold, and a NaN fails both comparisons and also gives 1.
  int columns = across >= 1 && across < 1e7f ? static_cast<int>(across) : 1;
  rect.origin.x = static_cast<float>(gid % static_cast<uint32_t>(columns)) * stepX + _margin;
  rect.origin.y = static_cast<float>(gid / static_cast<uint32_t>(columns)) * stepY + _margin;
  return rect;
}

// A missing name gives a default-constructed Value, so callers test the result rather than expect
// an error.
Value TMXObjectGroup::getProperty(const std::string& name) const {
  auto it = _properties.find(name);
  return it == _properties.end() ? Value() : it->second;
}

// Searches in file order and returns a copy of the first object with that name, so later objects
// sharing it are not reachable here. No match gives an empty map.
ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
  for (const auto& object : _objects) {
    if (object.getType() != Value::Type::MAP) continue;
    const ValueMap& map = object.asValueMap();
    auto it = map.find("name");
    if (it != map.end() && it->second.asString() == objectName) return map;
  }
  return ValueMap();
}

// --- reading ---------------------------------------------------------------------------------

class TMXReader {
 public:
  explicit TMXReader(TMXMapInfo* info) : _info(info) {}

  // The order of steps matters: readStagger looks at the orientation, readTilesetBody at the tile
  // size and readObjectGroup at both sizes, so all of these are set before the child elements are
  // walked.
  bool readMap(const XMLElement* map) {
    if (!map || std::strcmp(map->Name(), "map") != 0) return fail("no <map> element");
    const char* orientation = map->Attribute("orientation");
    std::string o = orientation ? orientation : "orthogonal";
    if (o == "orthogonal") {
      _info->_orientation = TMXOrientationOrtho;
    } else if (o == "isometric") {
      _info->_orientation = TMXOrientationIso;
    } else if (o == "hexagonal") {
      _info->_orientation = TMXOrientationHex;
    } else if (o == "staggered") {
      _info->_orientation = TMXOrientationStaggered;
    } else {
      return fail("unsupported orientation " + logName(o));
    }
    int width = map->IntAttribute("width"), height = map->IntAttribute("height");
    int tileWidth = map->IntAttribute("tilewidth"), tileHeight = map->IntAttribute("tileheight");
    if (width < 0 || height < 0 || tileWidth < 0 || tileHeight < 0) return fail("negative map or tile size");
    if (!readStagger(map, tileWidth, tileHeight)) return false;
    _info->_mapSize = Size(static_cast<float>(width), static_cast<float>(height));
    _info->_tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    // Layers cost their cells whether or not they carry data: the whole map
    // is bounded, not only each layer, before any layer is made.
    uint64_t mapTiles = 0;
    // Adds up the cells of the map's direct layer children without allocating anything. Width and
    // height are widened to 64 bits before multiplying, and the sum is tested after each layer, so
    // neither can overflow.
    for (const XMLElement* e = map->FirstChildElement("layer"); e; e = e->NextSiblingElement("layer")) {
      int64_t w = e->IntAttribute("width"), h = e->IntAttribute("height");
      uint64_t cells = w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
      if (cells <= kTMXMaxLayerTiles) mapTiles += cells;  // a larger one is refused as a layer
      if (mapTiles > kTMXMaxMapTiles)
        return fail("more than " + std::to_string(kTMXMaxMapTiles) + " tiles in the map's layers");
    }
    _info->_parentElement = TMXPropertyMap;
    readProperties(map, _info->_properties);
    size_t groups = 0;
    // Children are taken in document order, which fixes the order of the tileset and layer lists.
    // Element names not listed here are passed over without an error.
    for (const XMLElement* e = map->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const char* name = e->Name();
      bool ok = true;
      if (std::strcmp(name, "tileset") == 0) {
        ok = readTileset(e);
      } else if (std::strcmp(name, "layer") == 0) {
        ok = readLayer(e);
      } else if (std::strcmp(name, "objectgroup") == 0) {
        ok = readObjectGroup(e);
      } else if (std::strcmp(name, "group") == 0) {
        ++groups;
      }
      if (!ok) return false;
    }
    // Group layers (and the layers inside them) are not read: said once.
    if (groups > 0)
      log("TMX: %s: %zu <group> layer%s not read (the layers inside groups are skipped)",
          logName(_info->_TMXFileName.empty() ? "(text)" : _info->_TMXFileName).c_str(), groups, groups == 1 ? "" : "s");
    return true;
  }

 private:
  // Which lines a hexagonal or staggered map shifts, and its hexagons' side.
  // Without a stagger axis, hexagonal maps shift columns and staggered maps
  // rows; without a side length, a hexagon's side is half its tile.
  bool readStagger(const XMLElement* map, int tileWidth, int tileHeight) {
    const char* axis = map->Attribute("staggeraxis");
    const char* index = map->Attribute("staggerindex");
    if (axis && std::strcmp(axis, "x") != 0 && std::strcmp(axis, "y") != 0)
      return fail("unsupported staggeraxis " + logName(axis));
    if (index && std::strcmp(index, "odd") != 0 && std::strcmp(index, "even") != 0)
      return fail("unsupported staggerindex " + logName(index));
    bool hex = _info->_orientation == TMXOrientationHex;
    // The first letter is enough to tell the values apart, because the checks above have already
    // refused anything but the full words.
    _info->_staggerAxis = axis ? (axis[0] == 'x' ? TMXStaggerAxis_X : TMXStaggerAxis_Y)
                               : (hex ? TMXStaggerAxis_X : TMXStaggerAxis_Y);
    _info->_staggerIndex = index && index[0] == 'e' ? TMXStaggerIndex_Even : TMXStaggerIndex_Odd;
    const int along = _info->_staggerAxis == TMXStaggerAxis_X ? tileWidth : tileHeight;
    // The side is measured along the stagger axis, so its limit is the tile's width for axis X and
    // its height for axis Y. A hexagonal map with a side outside that range is refused, while for
    // other orientations the value is only clamped.
    const int side = map->IntAttribute("hexsidelength", along / 2);
    if (hex && (side < 0 || side > along))
      return fail("hexsidelength " + std::to_string(side) + " outside 0.." + std::to_string(along));
    _info->_hexSideLength = std::max(0, std::min(side, along));
    return true;
  }

  // Returns false in every case, so a reading method can log and give up in one statement. A map
  // read from a string has no file name and is logged as "(text)".
  bool fail(const std::string& why) {
    log("TMX: %s: %s", logName(_info->_TMXFileName.empty() ? "(text)" : _info->_TMXFileName).c_str(), why.c_str());
    return false;
  }

  // Puts the current resource folder in front of a relative name. It adds no separator, so
  // _resources must be empty or end in a slash, which both internalInit and readTileset see to.
  std::string resolve(const std::string& file) const {
    if (file.empty() || file[0] == '/') return file;
    return _info->_resources.empty() ? file : _info->_resources + file;
  }

  // The value attribute wins over the element's text, which serves as the fallback. Only int,
  // float and bool are converted; other types stay strings. A bool is true for exactly "true", so
  // "1" reads as false, and a number that cannot be parsed becomes 0.
  static Value typedValue(const XMLElement* property) {
    const char* value = property->Attribute("value");
    std::string text = value ? value : (property->GetText() ? property->GetText() : "");
    const char* type = property->Attribute("type");
    if (type && std::strcmp(type, "int") == 0) return Value(std::atoi(text.c_str()));
    if (type && std::strcmp(type, "float") == 0) return Value(static_cast<float>(std::atof(text.c_str())));
    if (type && std::strcmp(type, "bool") == 0) return Value(text == "true");
    return Value(text);
  }

  // Adds to the map it is given instead of clearing it, so a property replaces an entry already
  // stored under the same name. Properties without a name are skipped.
  static void readProperties(const XMLElement* owner, ValueMap& out) {
    const XMLElement* properties = owner->FirstChildElement("properties");
    if (!properties) return;
    for (const XMLElement* p = properties->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
      const char* name = p->Attribute("name");
      if (name) out[name] = typedValue(p);
    }
  }

  // Handles both an inline tileset and one kept in its own file. The first GID is taken from the
  // map's element before element is pointed at the external root, because the numbering belongs to
  // the map. The external document is declared at method level so that its elements outlive the
  // block that parses it.
  bool readTileset(const XMLElement* element) {
    int firstGid = element->IntAttribute("firstgid", 1);
    const char* source = element->Attribute("source");
    tinyxml2::XMLDocument external;
    std::string previousResources = _info->_resources;
    if (source) {
      // An external tileset: its image names are relative to its own file.
      std::string path = FileUtils::getInstance()->fullPathForFilename(resolve(source));
      std::string text = path.empty() ? "" : FileUtils::getInstance()->getStringFromFile(path);
      if (text.empty()) return fail("tileset file " + logName(source) + " cannot be read");
      std::string error;
      bool refused = false;
      const bool parsed = xml::parse(external, text.c_str(), text.size(), &error, &refused);
      if (refused) return fail("tileset file " + logName(source) + " is not read: " + error);
      if (!parsed || !external.RootElement() || std::strcmp(external.RootElement()->Name(), "tileset") != 0)
        return fail("tileset file " + logName(source) + " is not a tileset");
      _info->_externalTilesetFilename = path;
      // Everything up to and including the last slash: "maps/sets/a.tsx" gives "maps/sets/".
      // Without a slash, rfind returns npos, the + 1 wraps to 0 and the folder is empty.
      _info->_resources = path.substr(0, path.rfind('/') + 1);
      element = external.RootElement();
    }
    bool ok = readTilesetBody(element, firstGid);
    // Restored whether or not the body could be read, so that later tilesets resolve against the
    // map's folder again. The early returns above all come before the folder is changed.
    _info->_resources = previousResources;
    return ok;
  }

  // Checks the numbers before the tileset joins the list, then reads the properties of single
  // tiles. A tileset without tile sizes takes the map's.
  bool readTilesetBody(const XMLElement* element, int firstGid) {
    auto* tileset = new TMXTilesetInfo();
    tileset->_firstGid = firstGid;
    const char* name = element->Attribute("name");
    tileset->_name = name ? name : "";
    tileset->_spacing = element->IntAttribute("spacing");
    tileset->_margin = element->IntAttribute("margin");
    int tileWidth = element->IntAttribute("tilewidth", static_cast<int>(_info->_tileSize.width));
    int tileHeight = element->IntAttribute("tileheight", static_cast<int>(_info->_tileSize.height));
    if (firstGid < 1 || tileWidth <= 0 || tileHeight <= 0 || tileset->_spacing < 0 || tileset->_margin < 0) {
      tileset->release();
      return fail("tileset with a bad first gid, tile size, spacing or margin");
    }
    tileset->_tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    if (const XMLElement* image = element->FirstChildElement("image")) {
      const char* imageSource = image->Attribute("source");
      tileset->_originSourceImage = imageSource ? imageSource : "";
      tileset->_sourceImage = resolve(tileset->_originSourceImage);
      // A missing width or height becomes 0; TMXLayer::initWithTilesetInfo then fills in the size
      // from the loaded texture.
      tileset->_imageSize = Size(image->FloatAttribute("width"), image->FloatAttribute("height"));
    }
    _info->_tilesets.pushBack(tileset);
    // The list holds its own reference, so this gives up the one from new and leaves the list as
    // owner.
    tileset->release();
    for (const XMLElement* tile = element->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
      _info->_parentElement = TMXPropertyTile;
      // Added up as long long so that a large id cannot overflow an int; the range check then
      // makes the cast to int exact. A tile with id 4 in a tileset starting at 101 is stored under
      // GID 105.
      long long gid = static_cast<long long>(firstGid) + tile->IntAttribute("id");
      if (gid < 1 || gid > 0x1FFFFFFF) return fail("tile id out of range");
      _info->_parentGID = static_cast<int>(gid);
      ValueMap properties;
      readProperties(tile, properties);
      if (!properties.empty()) _info->_tileProperties[_info->_parentGID] = Value(std::move(properties));
    }
    return true;
  }

  // The cell count is checked before the tile array is allocated. The new layer joins the list
  // before it is filled in, so a failure further on leaves a partly read layer in the record.
  bool readLayer(const XMLElement* element) {
    int width = element->IntAttribute("width"), height = element->IntAttribute("height");
    if (width < 0 || height < 0) return fail("layer size out of range");
    uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (cells > kTMXMaxLayerTiles)
      return fail("layer size out of range: more than " + std::to_string(kTMXMaxLayerTiles) + " tiles in a layer");
    auto* layer = new TMXLayerInfo();
    _info->_layers.pushBack(layer);
    layer->release();
    const char* name = element->Attribute("name");
    layer->_name = name ? name : "";
    layer->_layerSize = Size(static_cast<float>(width), static_cast<float>(height));
    layer->_visible = element->IntAttribute("visible", 1) != 0;
    float opacity = element->FloatAttribute("opacity", 1.0f);
    // Written so that NaN, which fails the comparison, ends up as 0. The result is rounded to a
    // byte: 0.5 gives 127.5 + 0.5 = 128.
    opacity = opacity >= 0 ? (opacity > 1 ? 1 : opacity) : 0;  // NaN too
    layer->_opacity = static_cast<unsigned char>(255.0f * opacity + 0.5f);
    // TMX offsets grow downwards and node positions upwards, hence the changed sign.
    layer->_offset = Vec2(element->FloatAttribute("offsetx"), -element->FloatAttribute("offsety"));
    _info->_parentElement = TMXPropertyLayer;
    readProperties(element, layer->_properties);
    // Every cell starts as 0, meaning no tile, so a layer without a data element is complete as it
    // stands.
    layer->_tiles.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    const XMLElement* data = element->FirstChildElement("data");
    if (!data) return true;
    return readData(data, layer);
  }

  // Fills the layer's preallocated tiles from one of three forms: tile elements, CSV or base64.
  // Tile elements may be fewer than the cells, and the rest stay 0; CSV and base64 must match the
  // cell count exactly.
  bool readData(const XMLElement* data, TMXLayerInfo* layer) {
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    size_t count = layer->_tiles.size();
    _info->_layerAttribs = TMXLayerAttribNone;
    if (!encoding) {
      size_t i = 0;
      for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        if (i == count) return fail("layer " + logName(layer->_name) + " has more tiles than cells");
        layer->_tiles[i++] = t->UnsignedAttribute("gid");
      }
      return true;
    }
    std::string text = data->GetText() ? data->GetText() : "";
    if (std::strcmp(encoding, "csv") == 0) {
      _info->_layerAttribs = TMXLayerAttribCSV;
      size_t i = 0;
      const char* p = text.c_str();
      while (*p) {
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
        if (!*p) break;
        char* end = nullptr;
        unsigned long long v = std::strtoull(p, &end, 10);
        // Catches text that is not a number (strtoull did not move) and values wider than 32 bits.
        // "-1" fails here too, since strtoull wraps it to the largest 64-bit value.
        if (end == p || v > 0xFFFFFFFFull) return fail("layer " + logName(layer->_name) + " has a bad CSV value");
        if (i == count) return fail("layer " + logName(layer->_name) + " has more tiles than cells");
        layer->_tiles[i++] = static_cast<uint32_t>(v);
        p = end;
      }
      if (i != count) return fail("layer " + logName(layer->_name) + " has fewer tiles than cells");
      return true;
    }
    if (std::strcmp(encoding, "base64") != 0) return fail(std::string("unknown layer encoding ") + encoding);
    _info->_layerAttribs = TMXLayerAttribBase64;
    std::string bytes, inflated;
    if (!decodeBase64(text, bytes)) return fail("layer " + logName(layer->_name) + " has bad base64 data");
    if (compression) {
      if (std::strcmp(compression, "gzip") == 0) {
        _info->_layerAttribs |= TMXLayerAttribGzip;
      } else if (std::strcmp(compression, "zlib") == 0) {
        _info->_layerAttribs |= TMXLayerAttribZlib;
      } else {
        return fail(std::string("unknown layer compression ") + compression);
      }
      inflated.reserve(count * 4);  // the layer's size: no copies while it grows
      if (!inflateData(bytes, inflated, count * 4)) return fail("layer " + logName(layer->_name) + " cannot be inflated");
      bytes.swap(inflated);
    }
    // Four bytes for each cell, whether or not the data was compressed. The loop below relies on
    // this, as it reads without further bounds checks.
    if (bytes.size() != count * 4) return fail("layer " + logName(layer->_name) + " data does not match its size");
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Tiles are stored with the lowest byte first and are put together by shifts, so the host's
    // byte order does not matter. The last byte is widened to unsigned before its shift, which
    // would otherwise reach the sign bit of an int. Bytes 05 00 00 80 give 0x80000005: tile 5 with
    // the top bit set.
    for (size_t i = 0; i < count; ++i, b += 4)
      layer->_tiles[i] = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

  // Reads pairs such as "0,0 32,16" into maps with x and y. The first malformed pair ends the list
  // and the pairs before it are kept; null or empty text gives no points. The numbers stay as
  // written, without the vertical flip that the object's own position gets.
  static ValueVector readPoints(const char* text) {
    ValueVector points;
    const char* p = text;
    while (p && *p) {
      char* end = nullptr;
      float x = std::strtof(p, &end);
      if (end == p || *end != ',') break;
      p = end + 1;
      float y = std::strtof(p, &end);
      if (end == p) break;
      ValueMap point;
      point["x"] = Value(x);
      point["y"] = Value(y);
      points.push_back(Value(std::move(point)));
      p = end;
      while (*p == ' ') ++p;
    }
    return points;
  }

  bool readObjectGroup(const XMLElement* element) {
    auto* group = new TMXObjectGroup();
    _info->_objectGroups.pushBack(group);
    group->release();
    const char* name = element->Attribute("name");
    group->setGroupName(name ? name : "");
    group->setPositionOffset(Vec2(element->FloatAttribute("offsetx"), -element->FloatAttribute("offsety")));
    _info->_parentElement = TMXPropertyObjectGroup;
    readProperties(element, group->getProperties());
    // In pixels, from the sizes stored by readMap. With 10 rows of 32 it is 320, so an object at y
    // 64 with height 32 ends up at 320 - 64 - 32 = 224.
    float mapHeight = _info->_mapSize.height * _info->_tileSize.height;
    for (const XMLElement* o = element->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
      ValueMap object;
      for (const char* key : {"name", "type"}) {
        const char* v = o->Attribute(key);
        object[key] = Value(v ? v : "");
      }
      // The id and gid keys exist only if the attribute does, unlike name and type, which are
      // always stored and may be empty. The gid is read as unsigned so that flip bits at the top
      // survive.
      if (o->Attribute("id")) object["id"] = Value(o->IntAttribute("id"));
      if (o->Attribute("gid")) object["gid"] = Value(o->UnsignedAttribute("gid"));
      float x = o->FloatAttribute("x"), y = o->FloatAttribute("y");
      float width = o->FloatAttribute("width"), height = o->FloatAttribute("height");
      // Bottom-left origin, as the map's nodes are placed.
      object["x"] = Value(x);
      object["y"] = Value(mapHeight - y - height);
      object["width"] = Value(width);
      object["height"] = Value(height);
      object["rotation"] = Value(o->FloatAttribute("rotation"));
      object["visible"] = Value(o->IntAttribute("visible", 1) != 0);
      if (const XMLElement* polygon = o->FirstChildElement("polygon"))
        object["points"] = Value(readPoints(polygon->Attribute("points")));
      if (const XMLElement* polyline = o->FirstChildElement("polyline"))
        object["polylinePoints"] = Value(readPoints(polyline->Attribute("points")));
      if (o->FirstChildElement("ellipse")) object["ellipse"] = Value(true);
      _info->_parentElement = TMXPropertyObject;
      // Custom properties share the map with the built-in keys and are read last, so one called
      // "x" or "name" takes the place of the value stored above.
      readProperties(o, object);
      group->getObjects().push_back(Value(std::move(object)));
    }
    return true;
  }

  TMXMapInfo* _info;
};

// --- TMXMapInfo ----------------------------------------------------------------------------

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
  auto* info = new TMXMapInfo();
  return finishCreate(info, info->initWithTMXFile(tmxFile));
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* info = new TMXMapInfo();
  return finishCreate(info, info->initWithXML(tmxString, resourcePath));
}

// Brings the record back to an empty state, so that one TMXMapInfo can be read into more than once
// without mixing two maps. The resource path gets its closing slash here, as resolve simply joins
// strings.
void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
  _tilesets.clear();
  _layers.clear();
  _objectGroups.clear();
  _properties.clear();
  _tileProperties.clear();
  _mapSize = _tileSize = Size::ZERO;
  _orientation = TMXOrientationOrtho;
  _parentElement = TMXPropertyNone;
  _parentGID = 0;
  _layerAttribs = TMXLayerAttribNone;
  _storingCharacters = false;
  _currentString.clear();
  _externalTilesetFilename.clear();
  _TMXFileName = tmxFileName.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(tmxFileName);
  _resources = resourcePath;
  if (!_resources.empty() && _resources.back() != '/') _resources += '/';
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
  internalInit(tmxFile, "");
  if (_TMXFileName.empty()) {
    log("TMX: file %s not found", logName(tmxFile).c_str());
    return false;
  }
  // The map's own folder becomes the base for its relative image and tileset names.
  _resources = _TMXFileName.substr(0, _TMXFileName.rfind('/') + 1);
  return parseXMLFile(_TMXFileName);
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  internalInit("", resourcePath);
  return parseXMLString(tmxString);
}

// Does not clear what an earlier reading left behind; initWithTMXFile does that through
// internalInit before it calls this.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
  std::string path = FileUtils::getInstance()->fullPathForFilename(xmlFilename);
  std::string text = path.empty() ? "" : FileUtils::getInstance()->getStringFromFile(path);
  if (text.empty()) {
    log("TMX: file %s cannot be read", logName(xmlFilename).c_str());
    return false;
  }
  return parseDocument(text);
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) { return parseDocument(xmlString); }

// Common end of the file and string routes. Text that the parser refuses is logged with its
// reason, while empty or malformed text gets a general message. The document lives only for this
// call, which is enough because the reader copies names and values into the record.
bool TMXMapInfo::parseDocument(const std::string& text) {
  tinyxml2::XMLDocument document;
  std::string error;
  bool refused = false;
  if (text.empty() || !xml::parse(document, text.c_str(), text.size(), &error, &refused)) {
    if (refused)
      log("TMX: %s: %s", logName(_TMXFileName.empty() ? "(text)" : _TMXFileName).c_str(), error.c_str());
    else
      log("TMX: %s is not well-formed XML", logName(_TMXFileName.empty() ? "the text" : _TMXFileName).c_str());
    return false;
  }
  TMXReader reader(this);
  return reader.readMap(document.RootElement());
}

NS_CC_END
