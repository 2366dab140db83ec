// Fields per second of FormatField beside printf, snprintf and std::to_chars,
// and of OutputMatrix beside a loop of one printf per field, on the values
// that the programs print. Standard output goes to /dev/null; the report goes
// to the original standard output as Markdown table rows.
//   FormatBench [Order]      (default 2000)
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Output.h"
#include "SerialSolve.h"
#include "TestSystem.h"

namespace {
FILE* pReport;
char Sink;  // keeps the formatted text alive for the optimiser

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Best time of Trials runs of Format over all values, in ns per field.
template <typename Formatter>
double NanosecondsPerField(const std::vector<double>& Values, int Trials, Formatter Format) {
  double Best = 1e300;
  for (int t = 0; t < Trials; t++) {
    double Start = Seconds();
    Format(Values);
    Best = std::min(Best, Seconds() - Start);
  }
  return Best * 1e9 / static_cast<double>(Values.size());
}

// Formats into a buffer of 64 KiB, restarted when full, as an output routine would.
template <typename FormatOne>
void FormatIntoBuffer(const std::vector<double>& Values, FormatOne Format) {
  static char Buffer[(1 << 16) + FieldCapacity];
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
  char Field[FieldCapacity];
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
  const int Trials = 5;
  std::vector<double> Sample(Values.begin(), Values.begin() + std::min<size_t>(Values.size(), 1000000));

  double FormatFieldNs = NanosecondsPerField(Values, Trials, [](const std::vector<double>& All) {
    FormatIntoBuffer(All, [](char* pOut, double Value) { return FormatField(pOut, Value); });
  });
  double ToCharsNs = NanosecondsPerField(Values, Trials, [](const std::vector<double>& All) {
    FormatIntoBuffer(All, [](char* pOut, double Value) {
      char* pEnd = std::to_chars(pOut, pOut + FieldCapacity, Value, std::chars_format::fixed, 4).ptr;
      *pEnd = ' ';
      return pEnd + 1;
    });
  });
  double SnprintfNs = NanosecondsPerField(Values, Trials, [](const std::vector<double>& All) {
    FormatIntoBuffer(All, [](char* pOut, double Value) { return pOut + snprintf(pOut, FieldCapacity, "%7.4f ", Value); });
  });
  double BufferedNs = NanosecondsPerField(Values, Trials, [&](const std::vector<double>& All) {
    for (double Value : All) fprintf(pBuffered, "%7.4f ", Value);
    fflush(pBuffered);
  });
  double UnbufferedNs = NanosecondsPerField(Sample, 3, [&](const std::vector<double>& All) {
    for (double Value : All) fprintf(pUnbuffered, "%7.4f ", Value);
  });
  // Whole matrices to /dev/null through standard output, buffered.
  double OutputMatrixNs = NanosecondsPerField(Values, Trials, [&](const std::vector<double>& All) {
    OutputMatrix(All.data(), RowCount, ColCount);
  });
  double PrintfLoopNs = NanosecondsPerField(Values, Trials, [&](const std::vector<double>& All) {
    OutputMatrixByPrintf(All.data(), RowCount, ColCount);
    fflush(stdout);
  });
  fclose(pBuffered);
  fclose(pUnbuffered);

  auto Row = [&](const char* pMethod, double Ns) {
    fprintf(pReport, "| %s | %s | %.1f | %.1f | %.2f |\n", pName, pMethod, Ns, 1e3 / Ns, Ns / FormatFieldNs);
  };
  fprintf(pReport, "| %s | (%zu fields, %.1f%% of them 8 characters wide) | | | |\n", pName, Values.size(),
          CommonShare(Values));
  Row("`FormatField` into a buffer", FormatFieldNs);
  Row("`std::to_chars` fixed 4 into a buffer (no padding)", ToCharsNs);
  Row("`snprintf(\"%7.4f \")` into a buffer", SnprintfNs);
  Row("`printf(\"%7.4f \")` buffered", BufferedNs);
  Row("`printf(\"%7.4f \")` unbuffered", UnbufferedNs);
  Row("`OutputMatrix` to /dev/null (whole rows)", OutputMatrixNs);
  Row("one `printf` per field and newline, buffered", PrintfLoopNs);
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
