/*
 * Queues sprite quads and colour fills between a begin and an end call, then draws neighbours with
 * equal state together. The DD begin, register and end functions pass to the active back end; the
 * DT ones work on the queue, held in the shared BatchState b. A sprite batch runs DTBeginBatch,
 * DTRegisterBatchTexture if it sorts, DDQueueBatchQuad, then DTEndBatch; DDFlushQueuedQuads can
 * draw an unsorted one early.
 */
#include "gfx/dd_batch.h"

#include <algorithm>

#include "gfx/dd_backend.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/gpu_bridge.h"

namespace {

struct BatchState {
  bool fillOn = false;
  std::vector<DDFILLITEM> fills;
  bool spriteOn = false;
  bool sortOn = false;
  int sequence = 0;
  std::vector<DDBATCHQUAD> quads;
  std::vector<DDBATCHTEXTURE> registry;
  std::vector<DTVERTEX> vertices;  // reused between runs
};
BatchState b;

// Texture coordinates divide by the allocated size, not the picture's: sx 16 and sw 16 in 256
// allocated columns give 0.0625 to 0.125. A size of 0 counts as 1, which avoids a division by
// zero.
void AppendQuadVertices(const DDBATCHQUAD& q, std::vector<DTVERTEX>& out) {
  float x0 = q.x - 0.5f, y0 = q.y - 0.5f, x1 = q.x + q.w - 0.5f, y1 = q.y + q.h - 0.5f;
  float aw = static_cast<float>(q.lpSrc->nAllocWidth > 0 ? q.lpSrc->nAllocWidth : 1);
  float ah = static_cast<float>(q.lpSrc->nAllocHeight > 0 ? q.lpSrc->nAllocHeight : 1);
  float u0 = q.sx / aw, v0 = q.sy / ah, u1 = (q.sx + q.sw) / aw, v1 = (q.sy + q.sh) / ah;
  out.push_back({x0, y0, q.dwColor, u0, v0});
  out.push_back({x0, y1, q.dwColor, u0, v1});
  out.push_back({x1, y0, q.dwColor, u1, v0});
  out.push_back({x1, y1, q.dwColor, u1, v1});
}

// nSortKey is left out: it differs from quad to quad and would keep them from joining.
bool SameRun(const DDBATCHQUAD& a, const DDBATCHQUAD& c) {
  return a.lpSrc == c.lpSrc && a.lpDst == c.lpDst && a.nFlags == c.nFlags && a.dwColor == c.dwColor &&
         a.nColorOp == c.nColorOp && a.nAlphaOp == c.nAlphaOp && a.nReserved == c.nReserved;
}

}  // namespace

namespace {
// Consecutive quads that share source, target and state go out as one draw.
void DrawRuns(const std::vector<DDBATCHQUAD>& quads) {
  // Only neighbours join, so the drawing order is kept: sources A, A, B, A make three draws.
  size_t i = 0;
  while (i < quads.size()) {
    size_t j = i + 1;
    while (j < quads.size() && SameRun(quads[i], quads[j])) ++j;
    DDDrawQuadRun(&quads[i], static_cast<int>(j - i));
    i = j;
  }
}
}  // namespace

// A sorted batch is left alone, because its order is known only once every quad is in.
void DDFlushQueuedQuads() {
  if (!b.spriteOn || b.sortOn || b.quads.empty()) return;
  // Taken out of the queue first: drawing them flushes again, and finds it empty.
  std::vector<DDBATCHQUAD> quads;
  quads.swap(b.quads);
  DrawRuns(quads);
  quads.clear();
  if (b.quads.empty()) b.quads.swap(quads);  // keeps the storage for the next quads
}

// The state comes from the first quad alone, so the caller must pass quads that SameRun finds
// equal.
void DDDrawQuadRun(const DDBATCHQUAD* quads, int count) {
  if (!lpDTCon || count <= 0) return;
  const DDBATCHQUAD& first = quads[0];
  if (!first.lpDst || !first.lpSrc || !first.lpSrc->lpDT) return;
  // An opaque copy of a keyed picture: the key texels show what a transparent texel shows.
  if (first.nFlags == 0 && first.lpSrc->lpDT->bKey) {
    DWORD clear = first.lpDst == &BackBuffer ? lpDTCon->dwKeyColor : lpDTCon->dwTransparentColor;
    for (int i = 0; i < count; ++i) {
      const DDBATCHQUAD& q = quads[i];
      // Cut to the target: x = -4 with w = 16 clears columns 0 to 11.
      int x0 = std::max(0, q.x), y0 = std::max(0, q.y);
      int x1 = std::min(q.lpDst->nWidth, q.x + q.w), y1 = std::min(q.lpDst->nHeight, q.y + q.h);
      if (x1 > x0 && y1 > y0) GpuClear(*q.lpDst, x0, y0, x1 - x0, y1 - y0, clear);
    }
  }
  b.vertices.clear();
  for (int i = 0; i < count; ++i) AppendQuadVertices(quads[i], b.vertices);
  DTSTAGE st;
  st.colorOp = first.nColorOp;
  st.alphaOp = first.nAlphaOp;
  DDDrawQuads(first.lpDst, first.lpSrc, b.vertices.data(), count, st);
}

void DDBeginFillBatch() { DDActiveBackEnd().BeginFillBatch(); }
void DDEndFillBatch() { DDActiveBackEnd().EndFillBatch(); }
void DDBeginBatch(int sort) { DDActiveBackEnd().BeginBatch(sort); }
void DDRegisterBatchTexture(DDSURFACEDATA* src) { DDActiveBackEnd().RegisterBatchTexture(src); }
void DDEndBatch() { DDActiveBackEnd().EndBatch(); }

void DTBeginFillBatch() {
  b.fills.clear();
  b.fillOn = true;
}

void DTEndFillBatch() {
  if (!b.fills.empty()) {
    std::vector<DDFILLITEM> fills;
    fills.swap(b.fills);
    b.fillOn = false;
    size_t i = 0;
    while (i < fills.size()) {
      size_t j = i;
      std::vector<DTVERTEX> v;
      while (j < fills.size() && fills[j].lpTarget == fills[i].lpTarget) {
        const DDFILLITEM& f = fills[j];
        float x0 = f.x - 0.5f, y0 = f.y - 0.5f, x1 = f.x + f.w - 0.5f, y1 = f.y + f.h - 0.5f;
        v.push_back({x0, y0, f.dwColor, 0, 0});
        v.push_back({x0, y1, f.dwColor, 0, 0});
        v.push_back({x1, y0, f.dwColor, 0, 0});
        v.push_back({x1, y1, f.dwColor, 0, 0});
        ++j;
      }
      DTSTAGE st;
      // The colour comes from the vertices alone, as a fill has no texture.
      st.colorOp = D3DTOP_SELECTARG2, st.colorArg2 = D3DTA_DIFFUSE;
      st.alphaOp = D3DTOP_DISABLE;
      DDDrawQuads(fills[i].lpTarget, nullptr, v.data(), static_cast<int>(j - i), st);
      i = j;
    }
  }
  b.fills.clear();
  b.fillOn = false;
}

void DTBeginBatch(int sort) {
  // A begin inside an open batch draws what is queued first, so nothing is dropped.
  if (b.spriteOn && !b.quads.empty()) DTEndBatch();
  b.spriteOn = true;
  b.sortOn = sort != 0;
  b.quads.clear();
  b.registry.clear();
  b.sequence = 0;
}

void DTRegisterBatchTexture(DDSURFACEDATA* src) {
  if (!b.spriteOn || !b.sortOn || !src) return;
  DDFollowAlias(src);  // quads carry the surface that holds the texture
  for (const auto& r : b.registry)
    if (r.lpSrc == src) return;
  // Keys follow the order of registration: 100000, then 200000. Quads add their sequence number,
  // so the groups stay apart while it is below 100000.
  b.registry.push_back({src, static_cast<int>(b.registry.size() + 1) * 100000});
}

void DTEndBatch() {
  if (b.spriteOn && !b.quads.empty()) {
    std::vector<DDBATCHQUAD> quads;
    quads.swap(b.quads);
    // Closed before drawing, so DDSpriteBatchOn already answers false while the runs go out.
    b.spriteOn = false;
    if (b.sortOn) std::stable_sort(quads.begin(), quads.end(), [](const DDBATCHQUAD& l, const DDBATCHQUAD& r) {
      return l.nSortKey < r.nSortKey;
    });
    DrawRuns(quads);
  }
  b.quads.clear();
  b.registry.clear();
  b.sequence = 0;
  b.spriteOn = false;
}

bool DDSpriteBatchOn() { return b.spriteOn; }

// When sorting, quads of one texture come together in queue order: the third quad queued, with the
// second registered texture, gets 200000 + 2. An unregistered texture keeps key 0.
void DDQueueBatchQuad(DDBATCHQUAD quad) {
  int key = 0;
  if (b.sortOn) {
    for (const auto& r : b.registry)
      if (r.lpSrc == quad.lpSrc) key = r.nKey;
  }
  quad.nSortKey = key + b.sequence;
  ++b.sequence;
  b.quads.push_back(quad);
}

bool DDFillBatchOn() { return b.fillOn; }

void DDQueueFill(const DDFILLITEM& item) { b.fills.push_back(item); }

const std::vector<DDBATCHQUAD>& DDQueuedBatchQuads() { return b.quads; }

// Drops queued quads and fills without drawing them.
void DDEndBatchStateReset() { b = BatchState{}; }
