#pragma once
// Every header of the 3D facilities.
#include "3d/CCAnimation3D.h"
#include "3d/CCAttachNode.h"
#include "3d/CCBillBoard.h"
#include "3d/CCBundle3D.h"
#include "3d/CCMesh.h"
#include "3d/CCSkeleton3D.h"
#include "3d/CCSkybox.h"
#include "3d/CCSprite3D.h"
#include "3d/CCTerrain.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCTextureCube.h"
