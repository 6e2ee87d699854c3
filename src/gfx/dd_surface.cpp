/*
 * Creates, loads, locks and releases surfaces, and keeps the tables that describe them in step. A
 * DDSURFACEDATA record points to a DTDATA under OpenGL or a DDSHOLDER in software, and
 * FreeSurfaceData gives both back. SurfaceRestoreList holds plain addresses of records, so code
 * that moves or destroys a record must update it. Pixel access goes through DTLockGuard, which
 * uploads changes when it closes.
 */
#include "gfx/dd_surface.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/dd_backend.h"
#include "gfx/dd_device.h"
#include "gfx/gpu_bridge.h"
#include "runtime/report_log.h"

namespace {

// Drops the record itself and all listed records with the same positive texture number. Without a
// texture number only the address counts. It reads lpDT, so it must run before that is deleted.
void RemoveFromRestoreList(DDSURFACEDATA* sd) {
  int number = sd->lpDT ? sd->lpDT->nTextureNumber : -1;
  SurfaceRestoreList.remove_if(
      [&](DDSURFACEDATA* s) { return s == sd || (number > 0 && s->lpDT && s->lpDT->nTextureNumber == number); });
}

}  // namespace

// The destination must have room for MAX_PATH bytes, as all of them are zeroed.
void DDSetNameField(char* dest, const char* text) {
  std::memset(dest, 0, MAX_PATH);
  if (text) std::strncpy(dest, text, MAX_PATH - 1);
}

// The texture's own format wins; without one the screen depth decides, and depths other than 8 and
// 16 count as XRGB8888.
PixelFormat DDSurfaceFormat(const DDSURFACEDATA* sd) {
  if (sd && sd->lpDT) return sd->lpDT->format;
  switch (ScreenBpp) {
    case 8: return PixelFormat::Index8;
    case 16: return PixelFormat::RGB565;
    default: return PixelFormat::XRGB8888;
  }
}

// Frees nothing: pointers held by the record are simply overwritten. Use FreeSurfaceData for a
// record that owns resources.
void ClearSurfaceData(DDSURFACEDATA* sd) {
  if (sd) *sd = DDSURFACEDATA{};
}

// Adds the record only when it is missing, so repeated calls keep the existing one.
void DDAttachBackEndRecord(DDSURFACEDATA* sd) {
  if (DDUseD3D) {
    if (!sd->lpDT) sd->lpDT = new DTDATA;
  } else if (!sd->lpDDS) {
    sd->lpDDS = new DDSHOLDER;
  }
}

void DDAdjustTextureSize(int& width, int& height) { DDActiveBackEnd().AdjustTextureSize(width, height); }

bool DDCheckTextureSize(int width, int height) { return DDActiveBackEnd().CheckTextureSize(width, height); }

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int dtMemoryType,
                     int noTexture, int restoring) {
  return DDActiveBackEnd().CreateSurface(sd, width, height, key, ddMemoryType, dtMemoryType, noTexture, restoring);
}

bool DDCreateSurfaceInVector(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEFILE>& files, int width,
                             int height, int key, int ddMemoryType, int dtMemoryType, int noTexture) {
  // The restore list holds addresses: growing the vector must not move listed surfaces.
  std::vector<DDSURFACEDATA*> listed;
  // The listed addresses are collected before the vector grows, while they can still be compared
  // with its elements.
  for (auto& s : surfaces) {
    auto it = std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), &s);
    if (it != SurfaceRestoreList.end()) listed.push_back(&s);
  }
  DDSURFACEDATA* oldData = surfaces.data();
  surfaces.emplace_back();
  if (surfaces.data() != oldData) {
    for (DDSURFACEDATA* old : listed) {
      // The position in the old storage finds the same element in the new one: a record that was
      // third is now &surfaces[2].
      size_t index = static_cast<size_t>(old - oldData);
      std::replace(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), old, &surfaces[index]);
    }
  }
  // The description gets the same index as the surface and no file name, only the empty size. Both
  // entries stay in place even when creation fails, so the two vectors keep matching.
  DDSURFACEFILE f;
  f.bKey = key, f.nDDMemoryType = ddMemoryType, f.nDTMemoryType = dtMemoryType, f.bAlias = noTexture;
  f.nEmptyWidth = width, f.nEmptyHeight = height;
  files.push_back(f);
  return DDCreateSurface(&surfaces.back(), width, height, key, ddMemoryType, dtMemoryType, noTexture, 0);
}

// List nodes do not move when the list grows, so the restore list needs no correction here.
bool DDCreateSurfaceInList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, int width, int height,
                           int key, int ddMemoryType, int dtMemoryType, int noTexture) {
  surfaces.emplace_back();
  DDSURFACEFILE f;
  f.bKey = key, f.nDDMemoryType = ddMemoryType, f.nDTMemoryType = dtMemoryType, f.bAlias = noTexture;
  f.nEmptyWidth = width, f.nEmptyHeight = height;
  files.push_back(f);
  return DDCreateSurface(&surfaces.back(), width, height, key, ddMemoryType, dtMemoryType, noTexture, 0);
}

// Both lists are walked in step, so the description at the same position goes with the surface.
// The record is destroyed, and the caller's pointer is invalid after a return of 1. Returns 0 when
// sd is not in the list.
int DDRemoveSurfaceFromList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, DDSURFACEDATA* sd) {
  auto fit = files.begin();
  for (auto it = surfaces.begin(); it != surfaces.end(); ++it) {
    if (&*it == sd) {
      DDReleaseSurface(sd);
      surfaces.erase(it);
      if (fit != files.end()) files.erase(fit);
      return 1;
    }
    if (fit != files.end()) ++fit;
  }
  return 0;
}

bool DDCheckSurfaceResult(int code) {
  // Every non-zero code fails: a mirror or texture failure must not pass as a loaded entry.
  switch (code) {
    case 0: return true;
    case DDRESULT_CREATESURFACE_ERR: TraceLine("CREATESURFACE_ERR"); return false;
    case DDRESULT_LOADIMAGE_ERR: TraceLine("LOADIMAGE_ERR"); return false;
    case DDRESULT_SETCOLORKEY_ERR: TraceLine("SETCOLORKEY_ERR"); return false;
    default: TraceF("DDCheckSurfaceResult %d", code); return false;
  }
}

int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType,
                            int dtMemoryType, int alias, int paletteMap, int mirrorWidth, int mirrorHeight,
                            int restoring) {
  return DDActiveBackEnd().CreateSurfaceFromFile(sd, fileName, key, bpp, ddMemoryType, dtMemoryType, alias, paletteMap,
                                                 mirrorWidth, mirrorHeight, restoring);
}

bool CopyBitmap(DDSURFACEDATA* sd, const char* fileName, int bpp, int paletteMap, int mirrorWidth, int mirrorHeight) {
  return DDActiveBackEnd().CopyBitmap(sd, fileName, bpp, paletteMap, mirrorWidth, mirrorHeight);
}

bool CreateMirror(DDSURFACEDATA* sd, DDSURFACEDATA* source, int mirrorWidth, int mirrorHeight) {
  return DDActiveBackEnd().CreateMirror(sd, source, mirrorWidth, mirrorHeight);
}

bool DDReloadBitmap(DDSURFACEDATA* sd, int bpp) { return DDActiveBackEnd().ReloadBitmap(sd, bpp); }

void FreeSurfaceData(DDSURFACEDATA* sd) {
  if (!sd) return;
  if (sd->lpDT) {
    // An alias shares its texture and palette map with the source record, so only its own DTDATA
    // is deleted. Releasing the shared parts here would take them from the owner.
    if (!sd->lpAlias) {
      GpuReleaseTexture(*sd);
      RemoveFromRestoreList(sd);
      delete[] sd->lpDT->lpPaletteMap;
    }
    delete sd->lpDT;
    sd->lpDT = nullptr;
  }
  // The software record owns its surface and map, alias or not.
  if (sd->lpDDS) {
    delete sd->lpDDS->lpSurface;
    delete[] sd->lpDDS->lpPaletteMap;
    delete sd->lpDDS;
    sd->lpDDS = nullptr;
  }
  // A released record holds no picture: its size and file name would let the next stage take a
  // layer that no longer exists for a loaded one. The alias link belongs to the table, not the picture.
  DDSURFACEDATA* alias = sd->lpAlias;
  *sd = DDSURFACEDATA{};
  sd->lpAlias = alias;
}

void DDReleaseSurface(DDSURFACEDATA* sd) { FreeSurfaceData(sd); }

// The records stay in the vector, emptied, so indexes into it remain valid.
void DDReleaseSurfaceVector(std::vector<DDSURFACEDATA>& surfaces) {
  for (auto& s : surfaces) DDReleaseSurface(&s);
}

void DDReleaseSurfaceList(std::list<DDSURFACEDATA>& surfaces) {
  for (auto& s : surfaces) DDReleaseSurface(&s);
}

// The map still belongs to the surface; it becomes invalid when the surface is released or its map
// is rebuilt.
BYTE* DDPaletteMapOf(DDSURFACEDATA* sd) {
  if (!sd) return nullptr;
  if (sd->lpDT) return sd->lpDT->lpPaletteMap;
  return sd->lpDDS ? sd->lpDDS->lpPaletteMap : nullptr;
}

// Makes one byte per pixel by asking the back end for the palette index of each colour. It covers
// the allocated size, not just the visible one. Returns 0 when the surface cannot be locked,
// leaving an existing map untouched.
int DDBuildPaletteMap(DDSURFACEDATA* sd) {
  DTLockGuard lock(sd, true);
  if (!lock.Locked()) {
    ReportOutOfMemory();
    return 0;
  }
  int height = lock.m_lpSD->nAllocHeight;
  // Colours that match no palette entry map to 0, so the map never holds stray values.
  BYTE* map = new BYTE[static_cast<size_t>(height) * lock.m_nPitch]();
  DDBackEnd& backEnd = DDActiveBackEnd();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < lock.m_nPitch && x < lock.m_lpSD->nAllocWidth; ++x) {
      int found = backEnd.PaletteIndexOf(sd, lock, ReadPixel(lock.Row(y), x, lock.m_nBytes));
      // Map rows are m_nPitch entries apart: with a pitch of 64, pixel x = 3, y = 2 is entry 131.
      map[static_cast<size_t>(y) * lock.m_nPitch + x] = static_cast<BYTE>(found);
    }
  }
  // A surface without lpDT must have lpDDS here. The old map is freed only once the new one is
  // complete.
  BYTE*& slot = sd->lpDT ? sd->lpDT->lpPaletteMap : sd->lpDDS->lpPaletteMap;
  delete[] slot;
  slot = map;
  return 1;
}

bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC* desc, void** bits, int bpp) {
  return DDActiveBackEnd().Lock(sd, desc, bits, bpp);
}

// Nothing is written back here; uploading belongs to the destructor of DTLockGuard.
void DDUnlock(DDSURFACEDATA*) {}

DTLockGuard::DTLockGuard(DDSURFACEDATA* sd, bool readOnly) : m_readOnly(readOnly) {
  if (sd) DDActiveBackEnd().OpenLock(*this, sd);
}

// Asking for this buffer marks the guard as working on a copy of the pixels, which is what makes
// the destructor upload it.
std::vector<std::uint8_t>& DTLockGuard::DeviceBuffer() {
  m_device = true;
  return m_buffer;
}

// Uploads only if the buffer was handed out, the lock allows writing and a surface was set.
// Changes therefore reach the texture when the guard leaves its scope, not earlier.
DTLockGuard::~DTLockGuard() {
  if (m_device && !m_readOnly && m_lpSD) GpuUpload(*m_lpSD, m_buffer);
}
