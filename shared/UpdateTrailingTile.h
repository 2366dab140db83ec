#ifndef GAUSS_UPDATE_TRAILING_TILE_H
#define GAUSS_UPDATE_TRAILING_TILE_H

// The delayed-update kernel of the block elimination: Count updates, one per
// iteration, applied to a strip of up to kTileRows rows at once.

#if defined(__AVX512F__)
// 8 rows x 3 vectors of 8: 24 accumulators of the 32 registers.
constexpr int kTileRows = 8;
#elif defined(__AVX2__) && defined(__FMA__)
// 4 rows x 3 vectors of 4: 12 accumulators of the 16 registers.
constexpr int kTileRows = 4;
#else
constexpr int kTileRows = 4;
#endif

// The instruction set that the kernel was compiled for, for reports.
const char* TileKernelName();

// RowCount (1 ... kTileRows) rows, columns 0 ... Width-1 counted from
// ppRows[i]: for t = 0 ... Count-1 in ascending order, every entry
// C(i, j) = fma(-pMultipliers[t * RowCount + i], pPivotRows[t * PivotStride + j], C(i, j)).
// Each entry is loaded once and stored once.
void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* pMultipliers, const double* pPivotRows,
                        int PivotStride, int Count, int Width);

#endif
