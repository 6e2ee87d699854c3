// The fixed table of 71 surface files and their surfaces, the common palette and the colour key.
#pragma once
#include "gfx/dd_types.h"

constexpr int kSurfaceTableSize = 71;

extern DDSURFACEDATA SurfaceTable[kSurfaceTableSize];
extern DDSURFACEFILE SurfaceFileTable[kSurfaceTableSize];

// Fills SurfaceFileTable with its fixed entries (done at program start; tests may call it again).
void BuildSurfaceFileTable();
// OpenGL only: entries that show another entry's picture share its texture.
void AliasSurfaceTableEntries();
// The table's entries that share another entry's texture (the OpenGL back end's aliases).
void DDLinkSurfaceTableAliases();
bool DDLoadSurfaceTable(DDSURFACEDATA* surfaces, const int* indices, int count);
int DDCheckBitmapSize(int* tooLarge, const char* fileName, int widthLimit, int heightLimit);
bool DDLoadPaletteFromFile(PALETTEENTRY* palette, const char* fileName);
bool DDSetTransmit(const char* fileName);
bool DDSetTransmit(BYTE red, BYTE green, BYTE blue);
// Reads the 256 palette colours back from a drawn palette picture (16 x 16 swatches at
// columns 0..15 of rows 8..23).
int DDSetPalette_UnPal(PALETTEENTRY* palette, DDSURFACEDATA* sd);
