#pragma once
// Readers of the terrain description: a plain object into the engine's
// record. Each reports its own failure ("Error processing arguments").
#include <jsapi.h>

#include "3d/CCTerrain.h"

bool jsval_to_TerrainData(JSContext* cx, JS::HandleValue v, cocos2d::Terrain::TerrainData* out);
bool jsval_to_DetailMap(JSContext* cx, JS::HandleValue v, cocos2d::Terrain::DetailMap* out);
