// Glue between surface records and the OpenGL device: formats, texture creation, transfers
// and per-pixel conversions shared by the layer's files.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"
#include "platform/gl_device.h"

int PixelFormatBytes(PixelFormat f);
gldev::Format GpuFormat(PixelFormat f);
int GpuMaxTextureSize();
// The surface's device texture (alias not followed); 0 when it has none.
unsigned GpuTextureOf(const DDSURFACEDATA& sd);
bool GpuCreateBackBuffer(DDSURFACEDATA& sd);
// Allocates the device texture of sd->lpDT at its descWidth x descHeight and format.
bool GpuCreateTexture(DDSURFACEDATA& sd, bool renderTarget);
void GpuReleaseTexture(DDSURFACEDATA& sd);
void GpuClear(DDSURFACEDATA& sd, int x, int y, int w, int h, DWORD argb);
void GpuFinish();
// Whole-texture pixels in the texture's format (descWidth per row).
void GpuDownload(DDSURFACEDATA& sd, std::vector<std::uint8_t>& pixels);
void GpuUpload(DDSURFACEDATA& sd, const std::vector<std::uint8_t>& pixels);

// A pixel of one format as ARGB 8888 and back; channels widen as v x 255 / max and narrow
// as v x max / 255. A format without alpha reads as opaque.
DWORD PixelToArgb(PixelFormat f, DWORD p);
DWORD ArgbToPixel(PixelFormat f, DWORD argb);
// One stored pixel converted between formats; A1R5G5B5 and R5G6B5 move fields directly
// (green doubled or halved) so a round trip keeps the picture.
DWORD ConvertPixel(PixelFormat from, PixelFormat to, DWORD p);
DWORD ReadPixel(const std::uint8_t* row, int x, int bytes);
void WritePixel(std::uint8_t* row, int x, int bytes, DWORD p);
// Pixels [x0, x1) of a row set to p, a whole run at a time at each depth.
void FillPixelRow(std::uint8_t* row, int x0, int x1, int bytes, DWORD p);
