#ifndef GAUSS_TILE_KERNELS_H
#define GAUSS_TILE_KERNELS_H

// The kernels of a build that picks one when it starts: UpdateTrailingTile.cpp
// compiled for AVX-512, for AVX2 and for the x86-64 baseline.
struct TileKernel {
  const char* pName;
  int Rows;  // of its own tile
  void (*pUpdate)(double* const* ppRows, int RowCount, const double* const* ppMultipliers, const double* pPivotRows,
                  int StripStride, int Count, int Width);
};

extern const TileKernel kAvx512TileKernel;
extern const TileKernel kAvx2TileKernel;
extern const TileKernel kPortableTileKernel;

#endif
