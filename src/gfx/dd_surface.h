// Surfaces: creation empty or from picture files, mirrored cells, palette-index maps,
// reload, release and locking for pixel access.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "gfx/dd_types.h"

struct BitmapImage;

// Result codes of the creation from a file.
enum : int {
  DDRESULT_OK = 0,
  DDRESULT_MIRROR_ERR = 1,
  DDRESULT_CREATESURFACE_ERR = 4,
  DDRESULT_LOADIMAGE_ERR = 8,
  DDRESULT_SETCOLORKEY_ERR = 9,
  DDRESULT_TEXTURE_ERR = -1,  // the texture could not be made
};

struct DDSURFACEDESC {
  int dwWidth = 0, dwHeight = 0;
  int lPitch = 0;  // bytes
  void* lpSurface = nullptr;
};

void ClearSurfaceData(DDSURFACEDATA* sd);
void DDAttachBackEndRecord(DDSURFACEDATA* sd);
bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int key, int ddMemoryType, int dtMemoryType,
                     int noTexture, int restoring);
bool DDCreateSurfaceInVector(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEFILE>& files, int width,
                             int height, int key, int ddMemoryType, int dtMemoryType, int noTexture);
bool DDCreateSurfaceInList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, int width, int height,
                           int key, int ddMemoryType, int dtMemoryType, int noTexture);
int DDRemoveSurfaceFromList(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEFILE>& files, DDSURFACEDATA* sd);
bool DDCheckSurfaceResult(int code);
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* fileName, int key, int bpp, int ddMemoryType,
                            int dtMemoryType, int alias, int paletteMap, int mirrorWidth, int mirrorHeight,
                            int restoring);
bool CopyBitmap(DDSURFACEDATA* sd, const char* fileName, int bpp, int paletteMap, int mirrorWidth, int mirrorHeight);
bool CreateMirror(DDSURFACEDATA* sd, DDSURFACEDATA* source, int mirrorWidth, int mirrorHeight);
bool DDReloadBitmap(DDSURFACEDATA* sd, int bpp);
void FreeSurfaceData(DDSURFACEDATA* sd);
void DDReleaseSurface(DDSURFACEDATA* sd);
void DDReleaseSurfaceVector(std::vector<DDSURFACEDATA>& surfaces);
void DDReleaseSurfaceList(std::list<DDSURFACEDATA>& surfaces);
int DDBuildPaletteMap(DDSURFACEDATA* sd);
// Software back end only; false (with its trace line) under OpenGL, so nobody writes through null.
bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC* desc, void** bits, int bpp);
void DDUnlock(DDSURFACEDATA* sd);
void DDAdjustTextureSize(int& width, int& height);
bool DDCheckTextureSize(int width, int height);
// The palette-index map of a surface (null when it has none).
BYTE* DDPaletteMapOf(DDSURFACEDATA* sd);

// Pixel access to a surface on either back end. OpenGL surfaces are read back on lock and
// written back on unlock (unless read-only).
class DTLockGuard {
 public:
  explicit DTLockGuard(DDSURFACEDATA* sd, bool readOnly = false);
  ~DTLockGuard();
  DTLockGuard(const DTLockGuard&) = delete;
  DTLockGuard& operator=(const DTLockGuard&) = delete;
  bool Locked() const { return m_pBits != nullptr; }
  std::uint8_t* Row(int y) const { return m_pBits + static_cast<size_t>(y) * m_nPitch * m_nBytes; }
  // The back end's copy of device pixels, written back on unlock unless read-only.
  std::vector<std::uint8_t>& DeviceBuffer();

  DDSURFACEDATA* m_lpSD = nullptr;  // the surface actually locked (alias and redirection followed)
  std::uint8_t* m_pBits = nullptr;
  int m_nPitch = 0;  // pixels
  int m_nBpp = 0;
  int m_nBytes = 0;
  PixelFormat m_format = PixelFormat::ARGB8888;

 private:
  std::vector<std::uint8_t> m_buffer;
  bool m_readOnly = false;
  bool m_device = false;
};

// The pixel format a surface stores (software: by the screen depth; OpenGL: its texture's).
PixelFormat DDSurfaceFormat(const DDSURFACEDATA* sd);
