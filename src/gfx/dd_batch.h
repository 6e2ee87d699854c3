// Sprite and fill batches of the OpenGL back end: blits and fills between begin and end are
// queued and drawn together, sorted by registered texture when asked. No-ops in software.
#pragma once
#include <vector>

#include "gfx/dd_types.h"

struct DDFILLITEM {
  DDSURFACEDATA* lpTarget = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  DWORD dwColor = 0;
};

struct DDBATCHQUAD {
  int nSortKey = 0;
  DDSURFACEDATA* lpDst = nullptr;
  DDSURFACEDATA* lpSrc = nullptr;
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  int nFlags = 0;
  DWORD dwColor = 0;
  int nColorOp = 0, nAlphaOp = 0;
  int nReserved = 0;
};

struct DDBATCHTEXTURE {
  DDSURFACEDATA* lpSrc = nullptr;
  int nKey = 0;
};

void DDBeginFillBatch();
void DDEndFillBatch();
void DDBeginBatch(int sort);
void DDRegisterBatchTexture(DDSURFACEDATA* src);
void DDEndBatch();

// Draws what an open batch in queue order holds so far and keeps it open, so that drawing
// outside the queue lands after what was queued before it, in the order the calls came.
// Sorted batches keep their quads until they end.
void DDFlushQueuedQuads();

// Used by the drawing operations while a batch is open.
bool DDSpriteBatchOn();
void DDQueueBatchQuad(DDBATCHQUAD quad);
bool DDFillBatchOn();
void DDQueueFill(const DDFILLITEM& item);
// The queued quads as they stand (tests).
const std::vector<DDBATCHQUAD>& DDQueuedBatchQuads();
void DDEndBatchStateReset();
// Draws a run of quads sharing source, destination and state (the blit path uses it too).
void DDDrawQuadRun(const DDBATCHQUAD* quads, int count);

// The OpenGL back end's queue behind the begin and end operations above.
void DTBeginFillBatch();
void DTEndFillBatch();
void DTBeginBatch(int sort);
void DTRegisterBatchTexture(DDSURFACEDATA* src);
void DTEndBatch();
