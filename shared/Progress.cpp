#include "Progress.h"

#include <unistd.h>
#include <algorithm>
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

// The time of the solve so far, fitted by least squares to the columns done
// (their part of all columns, C) and to the arithmetic done (its part of the
// whole, W): Seconds = Latency * C + Work * W. The work of iteration k grows
// with the square of the rows and columns left, so W = 1 - (1 - C)^3; the
// latency term is what every column costs alike, the collectives of stripes
// above all. The sums over the iterations so far, one sample each:
double SumCC, SumCW, SumWW, SumCT, SumWT;

// The seconds that the fit leaves for the parts 1 - C and 1 - W to come,
// negative while there is nothing to fit.
double EstimateSecondsLeft(double Columns, double Work) {
  if (SumCC <= 0) return -1;
  // Early on the two parts grow almost alike and the pair is ill-determined,
  // and neither cost can be negative: then one term alone, the one that
  // leaves the smaller squares.
  const double Det = SumCC * SumWW - SumCW * SumCW;
  const bool PairFits = Det > 1e-9 * SumCC * SumWW;
  double Latency = PairFits ? (SumCT * SumWW - SumWT * SumCW) / Det : -1;
  double PerWork = PairFits ? (SumWT * SumCC - SumCT * SumCW) / Det : -1;
  if (Latency < 0 || PerWork < 0) {
    const bool LatencyFits = SumCT * SumCT / SumCC >= SumWT * SumWT / SumWW;
    Latency = LatencyFits ? SumCT / SumCC : 0;
    PerWork = LatencyFits ? 0 : SumWT / SumWW;
  }
  return Latency * (1 - Columns) + PerWork * (1 - Work);
}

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
  StartSeconds = ShownSeconds = Now();
  SumCC = SumCW = SumWW = SumCT = SumWT = 0;
}

void ShowProgress(int Iter) {
  if (!Active) return;
  const double Seconds = Now();
  const double Elapsed = Seconds - StartSeconds;
  const double Columns = static_cast<double>(Iter) / Order;
  const double Work = 1.0 - (1.0 - Columns) * (1.0 - Columns) * (1.0 - Columns);
  SumCC += Columns * Columns;
  SumCW += Columns * Work;
  SumWW += Work * Work;
  SumCT += Columns * Elapsed;
  SumWT += Work * Elapsed;
  if (Elapsed < kQuietSeconds || Seconds - ShownSeconds < kUpdateSeconds) return;
  ShownSeconds = Seconds;
  // The part done is the part of the time the fit gives the whole solve; it
  // stays below 100% while the solve runs.
  const double SecondsLeft = EstimateSecondsLeft(Columns, Work);
  const double Done = SecondsLeft < 0 ? 0 : Elapsed / (Elapsed + SecondsLeft);
  char Line[160];
  // Where standard output shares the terminal its open line stays as it is:
  // the progress stands on the next line, and the cursor goes back at the end.
  int Length = snprintf(Line, sizeof Line, "%s\r Solving: %.0f%% of the elimination done, %.0f s so far",
                        !Showing && SharesTerminal ? "\n" : "", std::min(std::floor(100.0 * Done), 99.0), Elapsed);
  if (SecondsLeft >= 0 && Length < static_cast<int>(sizeof Line))
    Length += snprintf(Line + Length, sizeof Line - Length, ", about %.0f s left", std::ceil(SecondsLeft));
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
