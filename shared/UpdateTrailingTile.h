#ifndef GAUSS_UPDATE_TRAILING_TILE_H
#define GAUSS_UPDATE_TRAILING_TILE_H

// The delayed-update kernel of the block elimination: Count updates, one per
// iteration, applied to a strip of up to kTileRows rows at once.

#if defined(__AVX512F__)
// 8 rows x 3 vectors of 8: 24 accumulators of the 32 registers.
constexpr int kTileRows = 8;
#elif defined(__AVX2__)
// 4 rows x 3 vectors of 4: 12 accumulators of the 16 registers.
constexpr int kTileRows = 4;
#else
// 4 rows x 3 columns of scalars.
constexpr int kTileRows = 4;
#endif

// The instruction set that the kernel was compiled for, for reports.
const char* TileKernelName();

// Contract: for t = 0 ... Count-1 in ascending order, every entry of the tile
// C(i, j) = C(i, j) - M(t, i) * P(t, j), the product rounded before the
// subtraction (nothing fused), each entry loaded and stored once;
// C(i, j) = ppRows[i][j] for i < RowCount (1 ... kTileRows) and j < Width,
// M(t, i) = pMultipliers[t * RowCount + i], P(t, j) = pPivotRows[t * PivotStride + j].
void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* pMultipliers, const double* pPivotRows,
                        int PivotStride, int Count, int Width);

#endif
