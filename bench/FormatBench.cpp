// Fields per second of FormatField beside printf, snprintf and std::to_chars,
// and of OutputMatrix beside a loop of one printf per field, on the values
// that the programs print. Standard output goes to /dev/null; the report goes
// to the original standard output as Markdown table rows.
//   format_bench [Order]      (default 2000)
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Output.h"
#include "Seconds.h"
#include "SerialSolve.h"
#include "TestSystem.h"

namespace {
FILE* pReport;
char Sink;  // keeps the formatted text alive for the optimiser

// One way of printing a list of values, timed on all of them or on a strided
// sample (the slow unbuffered printf).
struct Method {
  const char* pName;
  std::function<void(const std::vector<double>&)> Print;
  bool Sampled;
};

// Formats into a buffer of 64 KiB, restarted when full, as an output routine would.
template <typename FormatOne>
void FormatIntoBuffer(const std::vector<double>& Values, FormatOne Format) {
  static char Buffer[(1 << 16) + kFieldCapacity];
  char* pOut = Buffer;
  for (double Value : Values) {
    if (pOut > Buffer + (1 << 16)) pOut = Buffer;
    pOut = Format(pOut, Value);
  }
  Sink ^= Buffer[0];
}

// The output loop before FormatField: one printf per field and per newline.
void OutputMatrixByPrintf(const double* pMatrix, int RowCount, int ColCount) {
  for (int i = 0; i < RowCount; i++) {
    for (int j = 0; j < ColCount; j++) printf("%7.4f ", pMatrix[static_cast<size_t>(i) * ColCount + j]);
    printf("\n");
  }
}

// Share of fields that take the common 8 characters.
double CommonShare(const std::vector<double>& Values) {
  size_t Common = 0;
  char Field[kFieldCapacity];
  for (double Value : Values) Common += FormatField(Field, Value) - Field == 8;
  return 100.0 * static_cast<double>(Common) / static_cast<double>(Values.size());
}

// Values.size() must be a multiple of ColCount: the matrix rows of the
// whole-matrix measurements.
void ReportValueSet(const char* pName, const std::vector<double>& Values, int ColCount) {
  const int RowCount = static_cast<int>(Values.size() / ColCount);
  FILE* pBuffered = fopen("/dev/null", "w");
  FILE* pUnbuffered = fopen("/dev/null", "w");
  setvbuf(pUnbuffered, nullptr, _IONBF, 0);
  std::vector<double> Sample;
  for (size_t k = 0; k < Values.size(); k += 4) Sample.push_back(Values[k]);

  const std::vector<Method> Methods = {
      {"`FormatField` into a buffer",
       [](const std::vector<double>& All) {
         FormatIntoBuffer(All, [](char* pOut, double Value) { return FormatField(pOut, Value); });
       },
       false},
      {"`std::to_chars` fixed 4 into a buffer (no padding)",
       [](const std::vector<double>& All) {
         FormatIntoBuffer(All, [](char* pOut, double Value) {
           char* pEnd = std::to_chars(pOut, pOut + kFieldCapacity, Value, std::chars_format::fixed, 4).ptr;
           *pEnd = ' ';
           return pEnd + 1;
         });
       },
       false},
      {"`snprintf(\"%7.4f \")` into a buffer",
       [](const std::vector<double>& All) {
         FormatIntoBuffer(
             All, [](char* pOut, double Value) { return pOut + snprintf(pOut, kFieldCapacity, "%7.4f ", Value); });
       },
       false},
      {"`printf(\"%7.4f \")` buffered",
       [&](const std::vector<double>& All) {
         for (double Value : All) fprintf(pBuffered, "%7.4f ", Value);
         fflush(pBuffered);
       },
       false},
      {"`printf(\"%7.4f \")` unbuffered (every 4th value)",
       [&](const std::vector<double>& All) {
         for (double Value : All) fprintf(pUnbuffered, "%7.4f ", Value);
       },
       true},
      // Whole matrices to /dev/null through standard output, buffered.
      {"`OutputMatrix` to /dev/null (whole rows)",
       [&](const std::vector<double>& All) { OutputMatrix(All.data(), RowCount, ColCount); }, false},
      {"one `printf` per field and newline, buffered",
       [&](const std::vector<double>& All) {
         OutputMatrixByPrintf(All.data(), RowCount, ColCount);
         fflush(stdout);
       },
       false},
  };
  // The methods take turns in every trial, so that a change of load on the
  // machine reaches them alike; each keeps its best time.
  const int Trials = 5;
  std::vector<double> BestNs(Methods.size(), 1e300);
  for (int t = 0; t < Trials; t++) {
    for (size_t m = 0; m < Methods.size(); m++) {
      const std::vector<double>& Timed = Methods[m].Sampled ? Sample : Values;
      double Start = Seconds();
      Methods[m].Print(Timed);
      BestNs[m] = std::min(BestNs[m], (Seconds() - Start) * 1e9 / static_cast<double>(Timed.size()));
    }
  }
  fclose(pBuffered);
  fclose(pUnbuffered);

  fprintf(pReport, "| %s | (%zu fields, %.1f%% of them 8 characters wide) | | | |\n", pName, Values.size(),
          CommonShare(Values));
  for (size_t m = 0; m < Methods.size(); m++)
    fprintf(pReport, "| %s | %s | %.1f | %.1f | %.2f |\n", pName, Methods[m].pName, BestNs[m], 1e3 / BestNs[m],
            BestNs[m] / BestNs[0]);
}
}  // namespace

int main(int ArgumentCount, char** pArguments) {
  const int Order = ArgumentCount > 1 ? atoi(pArguments[1]) : 2000;
  // The report keeps the original standard output; the fields go to /dev/null.
  pReport = fdopen(dup(STDOUT_FILENO), "w");
  int Null = open("/dev/null", O_WRONLY);
  dup2(Null, STDOUT_FILENO);
  close(Null);

  const size_t Count = static_cast<size_t>(Order) * Order;
  std::vector<double> Matrix(Count), Vector(Order);
  FillRandomSystem(Matrix.data(), Vector.data(), Order);
  std::vector<double> Initial = Matrix;
  // The draws alone: the lower triangle and the right-hand side.
  std::vector<double> Draws(Vector);
  for (int i = 0; i < Order; i++)
    for (int j = 0; j <= i; j++) Draws.push_back(Matrix[static_cast<size_t>(i) * Order + j]);
  Draws.resize(Draws.size() / Order * Order);

  // The stripes that the parallel trace prints: forward elimination done.
  pRowOfIter = new int[Order];
  pIterOfRow = new int[Order];
  std::fill(pIterOfRow, pIterOfRow + Order, -1);
  int SingularColumn = EliminateForward(Matrix.data(), Vector.data(), Order);
  delete[] pRowOfIter;
  delete[] pIterOfRow;

  fprintf(pReport, "| Values | Method | ns per field | million fields per s | ratio to `FormatField` |\n");
  fprintf(pReport, "|---|---|---:|---:|---:|\n");
  std::string InitialName = "initial system, order " + std::to_string(Order);
  std::string EliminatedName = "after forward elimination, order " + std::to_string(Order);
  if (SingularColumn != -1) EliminatedName += " (singular: stopped at column " + std::to_string(SingularColumn) + ")";
  std::string DrawsName = "generator draws only, order " + std::to_string(Order);
  ReportValueSet(InitialName.c_str(), Initial, Order);
  ReportValueSet(DrawsName.c_str(), Draws, Order);
  ReportValueSet(EliminatedName.c_str(), Matrix, Order);
  fclose(pReport);
  return Sink == 1;
}
