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
// whole, W): Seconds = Start + Latency * C + Work * W. The work of iteration
// k grows with the square of the rows and columns left, so W = 1 - (1 - C)^3;
// the latency term is what every column costs alike, the collectives of
// stripes above all; Start takes in what the first columns cost less or
// more than the rest (their updates wait for the end of their group). Each
// iteration is one sample, and older samples weigh less, a quarter of the
// columns back by 1/e, so that the fit follows the solve's rate as it is now.
// The weighted sums of the samples:
double SumOne, SumC, SumW, SumT, SumCC, SumCW, SumWW, SumCT, SumWT, SumTT;

// The two terms together must leave at most this part of the squares that
// the better one alone leaves: over part of a solve the two parts grow
// almost alike, and a spell of load on a solve of arithmetic alone would
// otherwise pass for a latency that runs on to the end.
constexpr double kPairFit = 0.25;

// The seconds that the fit leaves for the shares 1 - C and 1 - W to come,
// negative while there is nothing to fit.
double EstimateSecondsLeft(double Columns, double Work) {
  // The sums about the means, which take the Start term out of the fit.
  const double CC = SumCC - SumC * SumC / SumOne, CW = SumCW - SumC * SumW / SumOne;
  const double WW = SumWW - SumW * SumW / SumOne, CT = SumCT - SumC * SumT / SumOne;
  const double WT = SumWT - SumW * SumT / SumOne, TT = SumTT - SumT * SumT / SumOne;
  if (!(CC > 0 && WW > 0)) return -1;
  const double LatencyLeaves = TT - CT * CT / CC, WorkLeaves = TT - WT * WT / WW;
  const double Det = CC * WW - CW * CW;
  double Latency = -1, PerWork = -1;
  if (Det > 1e-9 * CC * WW) {
    Latency = (CT * WW - WT * CW) / Det;
    PerWork = (WT * CC - CT * CW) / Det;
  }
  // Neither cost can be negative; else, or where the pair fits no better,
  // the better term alone.
  if (Latency < 0 || PerWork < 0 || TT - Latency * CT - PerWork * WT > kPairFit * std::min(LatencyLeaves, WorkLeaves)) {
    const bool LatencyFits = LatencyLeaves <= WorkLeaves;
    Latency = LatencyFits ? std::max(CT / CC, 0.0) : 0;
    PerWork = LatencyFits ? 0 : std::max(WT / WW, 0.0);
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
  SumOne = SumC = SumW = SumT = SumCC = SumCW = SumWW = SumCT = SumWT = SumTT = 0;
}

void ShowProgress(int Iter) {
  if (!Active) return;
  const double Seconds = Now();
  const double Elapsed = Seconds - StartSeconds;
  const double Columns = static_cast<double>(Iter) / Order;
  const double Work = 1.0 - (1.0 - Columns) * (1.0 - Columns) * (1.0 - Columns);
  const double Kept = std::exp(-4.0 / Order);
  SumOne = Kept * SumOne + 1;
  SumC = Kept * SumC + Columns;
  SumW = Kept * SumW + Work;
  SumT = Kept * SumT + Elapsed;
  SumCC = Kept * SumCC + Columns * Columns;
  SumCW = Kept * SumCW + Columns * Work;
  SumWW = Kept * SumWW + Work * Work;
  SumCT = Kept * SumCT + Columns * Elapsed;
  SumWT = Kept * SumWT + Work * Elapsed;
  SumTT = Kept * SumTT + Elapsed * Elapsed;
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
