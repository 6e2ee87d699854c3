// The 2D graphics layer in one include: device, surfaces, blits, batches, the surface table
// and recovery.
#pragma once
#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_types.h"
#include "gfx/surface_table.h"
