/*
 * Wraps the system calls for the clock, row memory, standard descriptors and the final key wait.
 * The key wait branches on the kind of input: a terminal is read directly with its mode changed
 * for the time being, anything else through stdio. The saved terminal mode is the only state kept
 * here.
 */
#include "Platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>

#include "EndingSignals.h"

// Unsigned subtraction of two counts stays right across one wrap: 5 - 4294967290 gives 11.
unsigned int GetTickCount() {
  timespec Now;
  clock_gettime(CLOCK_MONOTONIC, &Now);
  unsigned long long Milliseconds =
      static_cast<unsigned long long>(Now.tv_sec) * 1000ull + static_cast<unsigned long long>(Now.tv_nsec) / 1000000ull;
  return static_cast<unsigned int>(Milliseconds);
}

double* AllocateRows(long long Count) {
  const std::size_t Bytes = static_cast<std::size_t>(Count) * sizeof(double);
  void* pRows = operator new[](Bytes, std::align_val_t(kHugePageBytes), std::nothrow);
  // Only a hint: without huge pages the rows work as well, a little slower.
  if (pRows != nullptr && Bytes >= kHugePageBytes) madvise(pRows, Bytes, MADV_HUGEPAGE);
  return static_cast<double*>(pRows);
}

// The alignment must equal that of the operator new[] in AllocateRows.
void ReleaseRows(double* pRows) { operator delete[](pRows, std::align_val_t(kHugePageBytes)); }

void HoldClosedDescriptor(int Descriptor) {
  if (fcntl(Descriptor, F_GETFD) >= 0) return;
  int Placeholder = open("/dev/null", Descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
  // open takes the lowest free descriptor: with 0 and 1 both closed, holding 1 first gets 0, which
  // is then moved.
  if (Placeholder >= 0 && Placeholder != Descriptor) {
    dup2(Placeholder, Descriptor);
    close(Placeholder);
  }
}

bool IsTerminalInput() { return isatty(STDIN_FILENO) == 1; }

namespace {
termios SavedTerminalMode;

void WaitForTerminalKey() {
  if (tcgetattr(STDIN_FILENO, &SavedTerminalMode) != 0) return;
  // Registered before the mode changes and withdrawn after it is restored, so no signal finds it
  // changed but unregistered.
  RestoreTerminalOnEnding(&SavedTerminalMode);
  termios KeyMode = SavedTerminalMode;
  KeyMode.c_lflag &= ~(ICANON | ECHO);
  KeyMode.c_cc[VMIN] = 1;
  KeyMode.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &KeyMode);
  char Key;
  while (read(STDIN_FILENO, &Key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminalMode);
  RestoreTerminalOnEnding(nullptr);
}
}  // namespace

void WaitForKey() {
  fflush(stdout);
  if (IsTerminalInput()) {
    WaitForTerminalKey();
  } else {
    getchar();
  }
}
