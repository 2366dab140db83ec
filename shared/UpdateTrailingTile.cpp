#include "UpdateTrailingTile.h"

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
const char* TileKernelName() { return "AVX-512"; }
#elif defined(__AVX2__)
typedef __m256d Vector;
constexpr int kVectorWidth = 4;
static inline Vector LoadVector(const double* p) { return _mm256_loadu_pd(p); }
static inline void StoreVector(double* p, Vector v) { _mm256_storeu_pd(p, v); }
static inline Vector BroadcastValue(double x) { return _mm256_set1_pd(x); }
static inline Vector SubtractProduct(Vector m, Vector p, Vector c) { return _mm256_sub_pd(c, _mm256_mul_pd(m, p)); }
const char* TileKernelName() { return "AVX2"; }
#else
typedef double Vector;
constexpr int kVectorWidth = 1;
static inline Vector LoadVector(const double* p) { return *p; }
static inline void StoreVector(double* p, Vector v) { *p = v; }
static inline Vector BroadcastValue(double x) { return x; }
static inline Vector SubtractProduct(Vector m, Vector p, Vector c) { return c - m * p; }
const char* TileKernelName() { return "portable"; }
#endif

// Vectors per tile row: with the tile's rows, as many accumulators as leave
// registers for the pivot-row vectors and one multiplier.
constexpr int kTileVectors = 3;

// Rows x (Vectors * kVectorWidth) entries from column Column held in
// registers across all Count updates.
template <int Rows, int Vectors>
static void UpdateTileColumns(double* const* ppRows, int Column, const double* pMultipliers, const double* pPivotRows,
                              int PivotStride, int Count) {
  Vector Tile[Rows][Vectors];
  for (int i = 0; i < Rows; i++)
    for (int v = 0; v < Vectors; v++) Tile[i][v] = LoadVector(ppRows[i] + Column + v * kVectorWidth);
  // The next tile to the right comes from main memory while this one computes.
  for (int i = 0; i < Rows; i++)
    for (int v = 0; v < Vectors; v++) __builtin_prefetch(ppRows[i] + Column + (Vectors + v) * kVectorWidth, 1);
  const double* pPivot = pPivotRows + Column;
  for (int t = 0; t < Count; t++) {
    Vector Pivot[Vectors];
    for (int v = 0; v < Vectors; v++) Pivot[v] = LoadVector(pPivot + v * kVectorWidth);
    for (int i = 0; i < Rows; i++) {
      Vector Multiplier = BroadcastValue(pMultipliers[t * Rows + i]);
      for (int v = 0; v < Vectors; v++) Tile[i][v] = SubtractProduct(Multiplier, Pivot[v], Tile[i][v]);
    }
    pPivot += PivotStride;
  }
  // Fully unrolled: otherwise the compiler parks the whole tile on the stack
  // before storing it.
#pragma GCC unroll 8
  for (int i = 0; i < Rows; i++)
#pragma GCC unroll 3
    for (int v = 0; v < Vectors; v++) StoreVector(ppRows[i] + Column + v * kVectorWidth, Tile[i][v]);
}

// Full-width tiles, then one vector at a time, then the last columns one by one.
template <int Rows>
static void UpdateTileRows(double* const* ppRows, const double* pMultipliers, const double* pPivotRows,
                           int PivotStride, int Count, int Width) {
  int Column = 0;
  for (; Column + kTileVectors * kVectorWidth <= Width; Column += kTileVectors * kVectorWidth)
    UpdateTileColumns<Rows, kTileVectors>(ppRows, Column, pMultipliers, pPivotRows, PivotStride, Count);
  for (; Column + kVectorWidth <= Width; Column += kVectorWidth)
    UpdateTileColumns<Rows, 1>(ppRows, Column, pMultipliers, pPivotRows, PivotStride, Count);
  for (; Column < Width; Column++) {
    for (int i = 0; i < Rows; i++) {
      double Entry = ppRows[i][Column];
      for (int t = 0; t < Count; t++)
        Entry = Entry - pMultipliers[t * Rows + i] * pPivotRows[t * PivotStride + Column];
      ppRows[i][Column] = Entry;
    }
  }
}

template <int Rows>
static void DispatchTileRows(double* const* ppRows, int RowCount, const double* pMultipliers,
                             const double* pPivotRows, int PivotStride, int Count, int Width) {
  if (RowCount == Rows)
    UpdateTileRows<Rows>(ppRows, pMultipliers, pPivotRows, PivotStride, Count, Width);
  else if constexpr (Rows > 1)
    DispatchTileRows<Rows - 1>(ppRows, RowCount, pMultipliers, pPivotRows, PivotStride, Count, Width);
}

void UpdateTrailingTile(double* const* ppRows, int RowCount, const double* pMultipliers, const double* pPivotRows,
                        int PivotStride, int Count, int Width) {
  DispatchTileRows<kTileRows>(ppRows, RowCount, pMultipliers, pPivotRows, PivotStride, Count, Width);
}
