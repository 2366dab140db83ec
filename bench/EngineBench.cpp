// Times the serial solve on dense random systems of the given orders (best
// of --repeat runs, 2n^3/3 flops), states the elimination's work memory, and
// with --check compares the results bit for bit with the literal elimination.
//   engine_bench [--check] [--repeat N] ORDER...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "LiteralElimination.h"
#include "SerialSolve.h"
#include "BlockElimination.h"
#include "UpdateTrailingTile.h"

// Seeding with the order gives a certain Size the same system in every run, so timings and checks
// of separate runs compare. The matrix is drawn before the vector; swapping the two loops would
// change both.
static void FillDenseSystem(std::vector<double>& Matrix, std::vector<double>& Vector, int Size) {
  std::mt19937_64 Engine(Size);
  std::uniform_real_distribution<double> Value(-1.0, 1.0);
  Matrix.resize(static_cast<size_t>(Size) * Size);
  Vector.resize(Size);
  for (double& Entry : Matrix) Entry = Value(Engine);
  for (double& Entry : Vector) Entry = Value(Engine);
}

// A steady clock is immune to changes of the system time; only differences between two calls mean
// anything.
static double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
  bool Check = false;
  int Repeat = 3;
  std::vector<int> Orders;
  for (int a = 1; a < argc; a++) {
    if (strcmp(argv[a], "--check") == 0) Check = true;
    else if (strcmp(argv[a], "--repeat") == 0 && a + 1 < argc) Repeat = atoi(argv[++a]);
    else Orders.push_back(atoi(argv[a]));
  }
  printf("kernel %s, block %d\n%6s %10s %8s %9s %s\n", TileKernelName(), kEliminationBlock, "order", "seconds",
         "GFLOPS", "work MiB", Check ? "literal" : "");
  for (int Size : Orders) {
    std::vector<double> Original, OriginalVector;
    FillDenseSystem(Original, OriginalVector, Size);
    std::vector<double> Matrix, Vector, Result(Size);
    double Best = 1e300;
    for (int r = 0; r < Repeat; r++) {
      // Both copies are refreshed before the clock starts, so each run begins from the same system
      // and the copying is not timed.
      Matrix = Original;
      Vector = OriginalVector;
      double Start = Seconds();
      SolveSerial(Matrix.data(), Vector.data(), Result.data(), Size);
      double Elapsed = Seconds() - Start;
      if (Elapsed < Best) Best = Elapsed;
    }
    // Evaluated left to right in double, so no int product can overflow. Order 1000 gives about
    // 6.67e8 flops; in 0.1 s that is 6.67 GFLOPS.
    double Flops = 2.0 / 3.0 * Size * static_cast<double>(Size) * Size;
    printf("%6d %10.4f %8.2f %9.1f", Size, Best, Flops / Best * 1e-9,
           EliminationBytes(Size, Size, false) / 1048576.0);
    if (Check) {
      // Starts from the originals, since Matrix and Vector now hold what the last timed run left.
      // The literal solve is timed once, not best of several.
      std::vector<double> LiteralMatrix = Original, LiteralVector = OriginalVector, LiteralResult(Size);
      std::vector<int> RowOfIter(Size), IterOfRow(Size);
      double Start = Seconds();
      SolveLiteral(LiteralMatrix.data(), LiteralVector.data(), LiteralResult.data(), Size, RowOfIter.data(),
                   IterOfRow.data());
      double Elapsed = Seconds() - Start;
      // Compares bytes, not values: 0.0 and -0.0 count as different. The matrix and vector as the
      // solve leaves them must match too, not just the result.
      bool Same = memcmp(Matrix.data(), LiteralMatrix.data(), Matrix.size() * sizeof(double)) == 0 &&
                  memcmp(Vector.data(), LiteralVector.data(), Size * sizeof(double)) == 0 &&
                  memcmp(Result.data(), LiteralResult.data(), Size * sizeof(double)) == 0;
      printf(" %.4f s (%.2f GFLOPS), %s", Elapsed, Flops / Elapsed * 1e-9, Same ? "identical" : "DIFFERENT");
    }
    printf("\n");
  }
  return 0;
}
