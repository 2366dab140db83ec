#ifndef GAUSS_SYSTEM_ORDER_H
#define GAUSS_SYSTEM_ORDER_H

// The largest order whose square, the matrix's element count, fits in an int.
constexpr int kMaxOrder = 46340;

#endif
