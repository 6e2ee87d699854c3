// The 2D graphics layer in one include: device, surfaces, blits, batches, the surface table
// and recovery. Names: DD... is this 2D layer; DT (also D3D) is its OpenGL back end (lpDTCon set),
// the other back end being software surfaces in memory (lpDDCon set).
#pragma once
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_types.h"
#include "gfx/surface_table.h"
