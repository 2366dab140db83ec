#ifndef GAUSS_PLATFORM_H
#define GAUSS_PLATFORM_H

#include <cstddef>

// Milliseconds of a monotonic clock as an unsigned 32-bit count, which wraps
// after about 49.7 days.
unsigned int GetTickCount();

// Where descriptor Descriptor (standard input or output) is closed, opens
// /dev/null on it for the other direction only, so that every read of
// standard input or write of standard output fails with EBADF as on a closed
// descriptor, and no file or socket opened later takes its place.
void HoldClosedDescriptor(int Descriptor);

// True when standard input is a terminal.
bool IsTerminalInput();

// Waits for one key press. On a terminal: reads one key without echo and
// restores the terminal's mode afterwards, also when an ending signal
// (EndingSignals.h) ends the wait.
// Otherwise: consumes one character of standard input, or returns at its end.
void WaitForKey();

// The size of a huge page on x86-64, to which AllocateRows aligns.
constexpr std::size_t kHugePageBytes = std::size_t{1} << 21;

// Count doubles for a matrix or a stripe, or nullptr when memory is short;
// released by ReleaseRows. The elimination reads rows far apart in memory:
// in the kernel's huge pages many more of them stay within the processor's
// address translation caches.
double* AllocateRows(long long Count);
void ReleaseRows(double* pRows);

#endif
