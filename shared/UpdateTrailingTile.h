#ifndef GAUSS_UPDATE_TRAILING_TILE_H
#define GAUSS_UPDATE_TRAILING_TILE_H

// The delayed-update kernel of the block elimination: Count updates, one per
// iteration, applied to a strip of up to kTileRows rows at once.

// The tile of the kernel compiled here: kKernelRows rows x kTileVectors SIMD
// vectors, held in registers with the pivot-row vectors, one multiplier and
// a product; shapes whose accumulators leave no register for the product
// make the compiler read the pivot rows from memory again for every row, or
// spill.
#if defined(__AVX512F__)
// 8 rows x 3 vectors of 8: 24 accumulators, 29 of the 32 registers.
constexpr int kKernelRows = 8;
constexpr int kTileVectors = 3;
#elif defined(__AVX2__)
// 6 rows x 2 vectors of 4: 12 accumulators, all 16 registers. 12 updates
// for 8 loads at each iteration; 4 x 3 would need 17 registers.
constexpr int kKernelRows = 6;
constexpr int kTileVectors = 2;
#else
// 6 rows x 2 columns of scalars, as for AVX2.
constexpr int kKernelRows = 6;
constexpr int kTileVectors = 2;
#endif

// The most rows that the engine hands the kernel at once: the kernel's own
// tile, or, in a build that picks its kernel when it starts (for the x86-64
// baseline), the tallest kernel's, which the others take in tiles of their
// own height.
#if defined(GAUSS_PICKED_KERNEL)
constexpr int kTileRows = 8;
#else
constexpr int kTileRows = kKernelRows;
#endif

// Vectors of a tile of one row: 8 accumulators keep the adds busy while each
// waits the latency of its previous subtraction.
constexpr int kSingleRowVectors = 8;

// Columns ahead of the tile that the kernel fetches along its rows, so that
// they come from main memory while it computes: four tiles ahead is long
// enough for that and short enough that the lines are still in the level-1
// cache when the tile gets there (the packed pivot rows pass through it at
// a cache line per update). 128 columns ahead made the sweep 1 to 7% slower.
constexpr int kPrefetchAhead = 32;

// The pivot rows come packed in strips of this many columns (one cache line
// per iteration), each strip iteration after iteration.
constexpr int kPackedColumns = 8;

// The instruction set of the kernel that runs, for reports.
const char* TileKernelName();

// The rows of the tile of the kernel that runs (at most kTileRows): the
// engine's tiles, so that no kernel splits them.
int TileKernelRows();

// Contract: for t = 0 ... Count-1 in ascending order, every entry of the tile
// C(i, j) = C(i, j) - M(t, i) * P(t, j), the product rounded before the
// subtraction (nothing fused), each entry loaded and stored once;
// C(i, j) = ppRows[i][j] for i < RowCount (1 ... kTileRows) and j < Width,
// M(t, i) = ppMultipliers[i][t],
// P(t, j) = pPivotRows[(j / kPackedColumns) * StripStride + t * kPackedColumns + j % kPackedColumns].
void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* const* ppMultipliers,
                        const double* pPivotRows, int StripStride, int Count, int Width);

#endif
