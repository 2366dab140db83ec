#include "Progress.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "BlockEliminationTuning.h"

namespace {
// Seconds of solve before the line appears, and between two updates.
constexpr double kQuietSeconds = 2.0;
constexpr double kUpdateSeconds = 0.5;
// Groups of columns done before the first estimate (or a tenth of the
// columns, where there are fewer).
constexpr int kFittedGroups = 3;

bool Active = false;          // standard error is a terminal and the solve is on
bool Showing = false;         // the line stands on the terminal
bool SharesTerminal = false;  // standard output goes to the same terminal
int Order = 0;
double StartSeconds = 0;
double ShownSeconds = 0;
double ShownDone = 0;  // the part done that the last line said

// The time of the solve so far, fitted by least squares to the share of the
// columns done, C: Seconds = Start + Whole * (1 - (1 - C)^(Exponent + 1)),
// for each Exponent of kExponents. The time of column k goes as the
// Exponent-th power of what is left of the columns: 2 for arithmetic alone
// (the rows and the columns left), 0 for what every column costs alike (the
// collectives of stripes), about 1 to 1.5 in the stripes as measured, which
// wait for each other at every column. Start takes in what the
// first columns cost less or more than the rest (their updates wait for the
// end of their group). Each iteration is one sample, and older samples weigh
// less, a quarter of the columns back by 1/e, so that the fit follows the
// solve's rate as it is now.
constexpr double kExponents[] = {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5};
constexpr int kExponentCount = sizeof kExponents / sizeof kExponents[0];
// Early on the exponents fit almost alike, and noise would choose among
// them: each fit's squares left count more the further its exponent lies
// from kLikelyExponent, by 1 + the square of the distance. An exponent of
// 1.5 misses the time left by at most a fifth for any from 1 to 2.
constexpr double kLikelyExponent = 1.5;
// Besides, the two ends together, Seconds = Start + Latency * C + Work *
// (1 - (1 - C)^3), where every column costs a latency beside its arithmetic;
// with one term more, it must leave at most kPairFit times the squares of
// the chosen exponent to be taken instead (and neither cost be negative).
constexpr double kPairFit = 0.25;
constexpr int kLatencyExponent = 0, kWorkExponent = 8;  // in kExponents
static_assert(kExponents[kLatencyExponent] == 0 && kExponents[kWorkExponent] == 2, "the two ends");
// The weighted sums of the samples (F: the share of the time that each
// exponent gives the columns done; CW: the two ends' shares multiplied):
double SumOne, SumT, SumTT, SumCW, pSumF[kExponentCount], pSumFF[kExponentCount], pSumFT[kExponentCount];

// The seconds that the two ends together leave for the columns to come, 1 -
// C of them, and in *pLeaves the squares that they leave; negative where
// they do not fit.
double EstimatePairSecondsLeft(double Columns, double* pLeaves) {
  const double CC = pSumFF[kLatencyExponent] - pSumF[kLatencyExponent] * pSumF[kLatencyExponent] / SumOne;
  const double WW = pSumFF[kWorkExponent] - pSumF[kWorkExponent] * pSumF[kWorkExponent] / SumOne;
  const double CW = SumCW - pSumF[kLatencyExponent] * pSumF[kWorkExponent] / SumOne;
  const double CT = pSumFT[kLatencyExponent] - pSumF[kLatencyExponent] * SumT / SumOne;
  const double WT = pSumFT[kWorkExponent] - pSumF[kWorkExponent] * SumT / SumOne;
  const double Det = CC * WW - CW * CW;
  if (!(Det > 1e-9 * CC * WW)) return -1;
  const double Latency = (CT * WW - WT * CW) / Det, Work = (WT * CC - CT * CW) / Det;
  if (Latency < 0 || Work < 0) return -1;
  *pLeaves = std::max(SumTT - SumT * SumT / SumOne - Latency * CT - Work * WT, 0.0);
  return Latency * (1 - Columns) + Work * std::pow(1 - Columns, 3);
}

// The seconds that the fit leaves for the columns to come, 1 - C of them;
// negative while there is nothing to fit.
double EstimateSecondsLeft(double Columns) {
  const double TT = SumTT - SumT * SumT / SumOne;
  double Leaves[kExponentCount], Whole[kExponentCount];
  for (int e = 0; e < kExponentCount; e++) {
    // The sums about the means, which take the Start term out of the fit.
    const double FF = pSumFF[e] - pSumF[e] * pSumF[e] / SumOne, FT = pSumFT[e] - pSumF[e] * SumT / SumOne;
    Whole[e] = FF > 0 ? FT / FF : -1;
    Leaves[e] = Whole[e] > 0 ? std::max(TT - FT * Whole[e], 0.0) : -1;  // rounding may leave it below 0
  }
  int Chosen = -1;
  double ChosenScore = 0;
  for (int e = 0; e < kExponentCount; e++) {
    const double Away = kExponents[e] - kLikelyExponent;
    const double Score = Leaves[e] * (1 + Away * Away);
    if (Leaves[e] >= 0 && (Chosen < 0 || Score < ChosenScore)) {
      Chosen = e;
      ChosenScore = Score;
    }
  }
  if (Chosen < 0) return -1;
  double PairLeaves;
  const double PairSecondsLeft = EstimatePairSecondsLeft(Columns, &PairLeaves);
  if (PairSecondsLeft >= 0 && PairLeaves <= kPairFit * ChosenScore) return PairSecondsLeft;
  return Whole[Chosen] * std::pow(1 - Columns, kExponents[Chosen] + 1);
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
  SumOne = SumT = SumTT = SumCW = 0;
  for (int e = 0; e < kExponentCount; e++) pSumF[e] = pSumFF[e] = pSumFT[e] = 0;
  ShownDone = 0;
}

void ShowProgress(int Iter) {
  if (!Active) return;
  const double Seconds = Now();
  const double Elapsed = Seconds - StartSeconds;
  const double Columns = static_cast<double>(Iter) / Order;
  const double Kept = std::exp(-4.0 / Order);
  SumOne = Kept * SumOne + 1;
  SumT = Kept * SumT + Elapsed;
  SumTT = Kept * SumTT + Elapsed * Elapsed;
  for (int e = 0; e < kExponentCount; e++) {
    const double Share = 1.0 - std::pow(1.0 - Columns, kExponents[e] + 1);
    pSumF[e] = Kept * pSumF[e] + Share;
    pSumFF[e] = Kept * pSumFF[e] + Share * Share;
    pSumFT[e] = Kept * pSumFT[e] + Share * Elapsed;
  }
  SumCW = Kept * SumCW + Columns * (1.0 - std::pow(1.0 - Columns, 3));
  if (Elapsed < kQuietSeconds || Seconds - ShownSeconds < kUpdateSeconds) return;
  ShownSeconds = Seconds;
  // The delayed updates come at the end of each group of columns, so the
  // time so far climbs in steps (of seconds, for large orders): the fit takes
  // in a few of them before it says anything.
  const bool Fitted = Iter >= std::min(kFittedGroups * kGroupIterations, Order / 10);
  // The part done is the part of the time the fit gives the whole solve; it
  // stays below 100% while the solve runs.
  const double SecondsLeft = Fitted ? EstimateSecondsLeft(Columns) : -1;
  // Never less than a line has already said.
  if (SecondsLeft >= 0) ShownDone = std::max(ShownDone, Elapsed / (Elapsed + SecondsLeft));
  char Line[160];
  // Where standard output shares the terminal its open line stays as it is:
  // the progress stands on the next line, and the cursor goes back at the end.
  const char* pOpening = !Showing && SharesTerminal ? "\n" : "";
  int Length = ShownDone > 0
                   ? snprintf(Line, sizeof Line, "%s\r Solving: %.0f%% of the elimination done, %.0f s so far",
                              pOpening, std::min(std::floor(100.0 * ShownDone), 99.0), Elapsed)
                   : snprintf(Line, sizeof Line, "%s\r Solving: %.0f s so far", pOpening, Elapsed);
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
