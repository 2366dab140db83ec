#ifndef GAUSS_ORDER_INPUT_H
#define GAUSS_ORDER_INPUT_H

// The largest order whose square, the matrix's element count, fits in an int.
constexpr int MaxOrder = 46340;

// Reads the reply to the order prompt: what scanf("%d") accepts, from 0 to
// MaxOrder, and discards the rest of its line. Returns the order, or -1 after
// saying on standard error why the reply is refused.
int ReadSystemOrder();

// True when Bytes fit in the memory this machine has available; otherwise
// says so on standard error for a system of order Size.
bool FitsInMemory(double Bytes, int Size);

#endif
