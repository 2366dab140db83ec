// The kernel for the instruction set that this compile targets: the one
// kernel of a build for one kind of machine, or one of the three that a
// build for the x86-64 baseline picks from when it starts (PickTileKernel.cpp),
// each compiled from this file with its own flags.
#include "UpdateTrailingTile.h"

#if defined(GAUSS_PICKED_KERNEL)
#include "TileKernels.h"
#endif

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif

// One SIMD register of doubles and the four operations the kernel needs.
// SubtractProduct(m, p, c) is c - m * p with the product rounded first, as
// two instructions (-ffp-contract=off keeps the compiler from fusing them).
#if defined(__AVX512F__)
typedef __m512d Vector;
constexpr int kVectorWidth = 8;
static inline Vector LoadVector(const double* p) { return _mm512_loadu_pd(p); }
static inline void StoreVector(double* p, Vector v) { _mm512_storeu_pd(p, v); }
static inline Vector BroadcastValue(double x) { return _mm512_set1_pd(x); }
static inline Vector SubtractProduct(Vector m, Vector p, Vector c) { return _mm512_sub_pd(c, _mm512_mul_pd(m, p)); }
static const char kKernelName[] = "AVX-512";
#elif defined(__AVX2__)
typedef __m256d Vector;
constexpr int kVectorWidth = 4;
static inline Vector LoadVector(const double* p) { return _mm256_loadu_pd(p); }
static inline void StoreVector(double* p, Vector v) { _mm256_storeu_pd(p, v); }
static inline Vector BroadcastValue(double x) { return _mm256_set1_pd(x); }
static inline Vector SubtractProduct(Vector m, Vector p, Vector c) { return _mm256_sub_pd(c, _mm256_mul_pd(m, p)); }
static const char kKernelName[] = "AVX2";
#else
typedef double Vector;
constexpr int kVectorWidth = 1;
static inline Vector LoadVector(const double* p) { return *p; }
static inline void StoreVector(double* p, Vector v) { *p = v; }
static inline Vector BroadcastValue(double x) { return x; }
static inline Vector SubtractProduct(Vector m, Vector p, Vector c) { return c - m * p; }
static const char kKernelName[] = "portable";
#endif

// Where P(t, Column) lies for t = 0.
static inline const double* PivotColumn(const double* pPivotRows, int StripStride, int Column) {
  return pPivotRows + (Column / kPackedColumns) * StripStride + Column % kPackedColumns;
}

// Columns advance by whole vectors from 0, so no vector straddles two strips.
static_assert(kPackedColumns % kVectorWidth == 0, "a vector lies within one strip");

// Rows x (Vectors * kVectorWidth) entries from column Column held in
// registers across all Count updates.
template <int Rows, int Vectors>
static void UpdateTileColumns(double* const* ppRows, int Column, const double* const* ppMultipliers,
                              const double* pPivotRows, int StripStride, int Count) {
  Vector Tile[Rows][Vectors];
  for (int i = 0; i < Rows; i++)
    for (int v = 0; v < Vectors; v++) Tile[i][v] = LoadVector(ppRows[i] + Column + v * kVectorWidth);
  // One fetch for each cache line (8 doubles) of the tile kPrefetchAhead
  // columns on.
  for (int i = 0; i < Rows; i++)
    for (int c = 0; c < Vectors * kVectorWidth; c += 8) __builtin_prefetch(ppRows[i] + Column + kPrefetchAhead + c, 1);
  const double* pPivot[Vectors];
  for (int v = 0; v < Vectors; v++) pPivot[v] = PivotColumn(pPivotRows, StripStride, Column + v * kVectorWidth);
  for (int t = 0; t < Count; t++) {
    Vector Pivot[Vectors];
    for (int v = 0; v < Vectors; v++) Pivot[v] = LoadVector(pPivot[v] + t * kPackedColumns);
    for (int i = 0; i < Rows; i++) {
      Vector Multiplier = BroadcastValue(ppMultipliers[i][t]);
      for (int v = 0; v < Vectors; v++) Tile[i][v] = SubtractProduct(Multiplier, Pivot[v], Tile[i][v]);
    }
  }
  // Fully unrolled: otherwise the compiler parks the whole tile on the stack
  // before storing it.
#pragma GCC unroll 8
  for (int i = 0; i < Rows; i++)
#pragma GCC unroll 8
    for (int v = 0; v < Vectors; v++) StoreVector(ppRows[i] + Column + v * kVectorWidth, Tile[i][v]);
}

// Full-width tiles, then two vectors at a time, then one, then the last
// columns one by one: the updates' widths are multiples of 64 columns, which
// three vectors of 8 leave two vectors over, and a tile of one vector spends
// a broadcast of its multiplier on every product. A single row (a pivot row
// being completed) takes kSingleRowVectors at once: with kTileVectors its few
// accumulators would wait on each other's subtractions.
template <int Rows>
static void UpdateTileRows(double* const* ppRows, const double* const* ppMultipliers, const double* pPivotRows,
                           int StripStride, int Count, int Width) {
  constexpr int Vectors = Rows == 1 ? kSingleRowVectors : kTileVectors;
  int Column = 0;
  for (; Column + Vectors * kVectorWidth <= Width; Column += Vectors * kVectorWidth)
    UpdateTileColumns<Rows, Vectors>(ppRows, Column, ppMultipliers, pPivotRows, StripStride, Count);
  if constexpr (Vectors > 2) {
    for (; Column + 2 * kVectorWidth <= Width; Column += 2 * kVectorWidth)
      UpdateTileColumns<Rows, 2>(ppRows, Column, ppMultipliers, pPivotRows, StripStride, Count);
  }
  for (; Column + kVectorWidth <= Width; Column += kVectorWidth)
    UpdateTileColumns<Rows, 1>(ppRows, Column, ppMultipliers, pPivotRows, StripStride, Count);
  for (; Column < Width; Column++) {
    const double* pPivot = PivotColumn(pPivotRows, StripStride, Column);
    for (int i = 0; i < Rows; i++) {
      double Entry = ppRows[i][Column];
      for (int t = 0; t < Count; t++) Entry = Entry - ppMultipliers[i][t] * pPivot[t * kPackedColumns];
      ppRows[i][Column] = Entry;
    }
  }
}

template <int Rows>
static void UpdateRowsOfTile(double* const* ppRows, int RowCount, const double* const* ppMultipliers,
                             const double* pPivotRows, int StripStride, int Count, int Width) {
  if (RowCount == Rows)
    UpdateTileRows<Rows>(ppRows, ppMultipliers, pPivotRows, StripStride, Count, Width);
  else if constexpr (Rows > 1)
    UpdateRowsOfTile<Rows - 1>(ppRows, RowCount, ppMultipliers, pPivotRows, StripStride, Count, Width);
}

// A tile taller than this kernel's own (the engine's of a build that picks
// its kernel) in tiles of kKernelRows rows; each entry sees the same updates
// in the same order either way.
static void UpdateKernelTiles(double* const* ppRows, int RowCount, const double* const* ppMultipliers,
                              const double* pPivotRows, int StripStride, int Count, int Width) {
  for (int First = 0; First < RowCount; First += kKernelRows) {
    const int Rows = RowCount - First < kKernelRows ? RowCount - First : kKernelRows;
    UpdateRowsOfTile<kKernelRows>(ppRows + First, Rows, ppMultipliers + First, pPivotRows, StripStride, Count, Width);
  }
}

#if !defined(GAUSS_PICKED_KERNEL)
void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* const* ppMultipliers,
                        const double* pPivotRows, int StripStride, int Count, int Width) {
  UpdateKernelTiles(ppRows, RowCount, ppMultipliers, pPivotRows, StripStride, Count, Width);
}

const char* TileKernelName() { return kKernelName; }

int TileKernelRows() { return kKernelRows; }
#elif defined(__AVX512F__)
const TileKernel kAvx512TileKernel = {kKernelName, kKernelRows, UpdateKernelTiles};
#elif defined(__AVX2__)
const TileKernel kAvx2TileKernel = {kKernelName, kKernelRows, UpdateKernelTiles};
#else
const TileKernel kPortableTileKernel = {kKernelName, kKernelRows, UpdateKernelTiles};
#endif
