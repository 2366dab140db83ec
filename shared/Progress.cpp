#include "Progress.h"

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
// Seconds of solve before the line appears, and between two updates.
constexpr double kQuietSeconds = 2.0;
constexpr double kUpdateSeconds = 0.5;

bool Active = false;          // standard error is a terminal and the solve is on
bool Showing = false;         // the line stands on the terminal
bool SharesTerminal = false;  // standard output goes to the same terminal
int Order = 0;
double StartSeconds = 0;
double ShownSeconds = 0;

double Now() {
  timespec Time;
  clock_gettime(CLOCK_MONOTONIC, &Time);
  return Time.tv_sec + Time.tv_nsec * 1e-9;
}

// Writes Text to standard error as one write, the line's own.
void WriteLine(const char* pText, int Length) {
  if (Length > 0 && write(STDERR_FILENO, pText, Length) < 0) Active = false;
}
}  // namespace

void StartProgress(int Size, bool Shown) {
  Active = Shown && isatty(STDERR_FILENO) == 1;
  SharesTerminal = isatty(STDOUT_FILENO) == 1;
  Showing = false;
  Order = Size;
  StartSeconds = Now();
}

void ShowProgress(int Iter) {
  if (!Active) return;
  const double Seconds = Now();
  const double Elapsed = Seconds - StartSeconds;
  if (Elapsed < kQuietSeconds || Seconds - ShownSeconds < kUpdateSeconds) return;
  ShownSeconds = Seconds;
  // The work of iteration k grows with the square of the rows and columns
  // left, so the part done after Iter iterations is 1 - (1 - Iter/Order)^3.
  const double Left = 1.0 - static_cast<double>(Iter) / Order;
  const double Done = 1.0 - Left * Left * Left;
  char Line[160];
  // Where standard output shares the terminal its open line stays as it is:
  // the progress stands on the next line, and the cursor goes back at the end.
  int Length = snprintf(Line, sizeof Line, "%s\r Solving: %.0f%% of the elimination done, %.0f s so far",
                        !Showing && SharesTerminal ? "\n" : "", 100.0 * Done, Elapsed);
  if (Done > 0.01 && Length < static_cast<int>(sizeof Line))
    Length +=
        snprintf(Line + Length, sizeof Line - Length, ", about %.0f s left", std::ceil(Elapsed * (1.0 - Done) / Done));
  if (Length < static_cast<int>(sizeof Line)) Length += snprintf(Line + Length, sizeof Line - Length, "\033[K");
  Showing = true;
  WriteLine(Line, Length < static_cast<int>(sizeof Line) ? Length : static_cast<int>(sizeof Line) - 1);
}

void EndProgress() {
  if (Showing) {
    const char* pErase = SharesTerminal ? "\r\033[K\033[A" : "\r\033[K";
    WriteLine(pErase, SharesTerminal ? 7 : 4);
  }
  Active = Showing = false;
}
