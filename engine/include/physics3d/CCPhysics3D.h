#pragma once
// The 3D physics: shapes, objects, joints, worlds, the component and the sprite.
#include "physics3d/CCPhysics3DComponent.h"
#include "physics3d/CCPhysics3DConstraint.h"
#include "physics3d/CCPhysics3DObject.h"
#include "physics3d/CCPhysics3DShape.h"
#include "physics3d/CCPhysics3DWorld.h"
#include "physics3d/CCPhysicsSprite3D.h"
