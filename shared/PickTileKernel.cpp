// The tile kernel of a build for every x86-64 machine: the widest that the
// processor (and the system, which must save its registers) supports, chosen
// once as the program starts.
#include "TileKernels.h"
#include "UpdateTrailingTile.h"

static const TileKernel* PickTileKernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return &kAvx512TileKernel;
  if (__builtin_cpu_supports("avx2")) return &kAvx2TileKernel;
  return &kPortableTileKernel;
}

// No static initializer elsewhere updates a tile, so this one is set first.
static const TileKernel* const pPickedKernel = PickTileKernel();

void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* const* ppMultipliers,
                        const double* pPivotRows, int StripStride, int Count, int Width) {
  pPickedKernel->pUpdate(ppRows, RowCount, ppMultipliers, pPivotRows, StripStride, Count, Width);
}

const char* TileKernelName() { return pPickedKernel->pName; }

int TileKernelRows() { return pPickedKernel->Rows; }
