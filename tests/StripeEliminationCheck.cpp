// stripe_elimination_check SUITE: run under the MPI launcher, solves the
// systems of SUITE with stripegauss's own elimination and back substitution
// on the launcher's processes, once for each group length, and compares
// every matrix, right-hand-side and solution entry and the pivot rows with
// the literal elimination, bit for bit. The root prints one line per solve
// that differs on standard error and, when all match, how many it compared
// on standard output; the exit status is 1 when one differs.
//   edges:    every order of BoundaryOrders() up to 300, dense
//   larger:   orders 700, 1089 and 1800, dense and the test system, whose
//             rows serve late, so that rows wait long while updates are
//             spread; at 1800 over several panels with every group length
//   singular: SingularCases()
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BlockEliminationTuning.h"
#include "Fixtures.h"
#include "LiteralElimination.h"
#include "ParallelEliminate.h"
#include "ParallelRun.h"
#include "ParallelSubstitute.h"
#include "SolveOutcome.h"
#include "Stripes.h"

namespace {

struct StripeSystem {
  int Size;
  bool Dense;
  unsigned long long Seed;
  int SingularColumn;  // -1: none; else a SingularSystem
};

struct SuiteCases {
  std::vector<StripeSystem> Systems;
  std::vector<int> GroupBlocks;
};

bool MakeSuite(const std::string& Name, SuiteCases* pSuite) {
  if (Name == "edges") {
    for (int Size : BoundaryOrders())
      if (Size <= 300) pSuite->Systems.push_back({Size, true, 31ULL + Size, -1});
    pSuite->GroupBlocks = {1, kGroupBlocks};
  } else if (Name == "larger") {
    for (int Size : {700, 1089, 1800})
      for (bool Dense : {true, false}) pSuite->Systems.push_back({Size, Dense, (Dense ? 43ULL : 11ULL) + Size, -1});
    for (int GroupBlocks = 1; GroupBlocks <= kGroupBlocks; GroupBlocks++) pSuite->GroupBlocks.push_back(GroupBlocks);
  } else if (Name == "singular") {
    for (const SingularCase& Case : SingularCases()) pSuite->Systems.push_back({Case.Size, Case.Dense, 0, Case.Column});
    pSuite->GroupBlocks = {1, kGroupBlocks};
  } else {
    return false;
  }
  return true;
}

System MakeSystem(const StripeSystem& Case) {
  if (Case.SingularColumn != -1) return SingularSystem(Case.Size, Case.SingularColumn, Case.Dense);
  return Case.Dense ? DenseSystem(Case.Size, Case.Seed) : TestSystem(Case.Size, static_cast<long>(Case.Seed));
}

// What a solve leaves: the eliminated rows and right-hand sides, both halves
// of the bookkeeping and the solution, x_k at k.
struct Outcome {
  int SingularColumn;
  std::vector<double> Matrix, Vector, Result;
  std::vector<int> RowOfIter, IterOfRow;
};

Outcome SolveLiterally(const System& Given) {
  const int Size = static_cast<int>(Given.Vector.size());
  Outcome Out{0, Given.Matrix, Given.Vector, std::vector<double>(Size), std::vector<int>(Size), std::vector<int>(Size)};
  Out.SingularColumn =
      EliminateLiteral(Out.Matrix.data(), Out.Vector.data(), Size, Out.RowOfIter.data(), Out.IterOfRow.data());
  if (Out.SingularColumn == -1) {
    // The back substitution clears the consumed coefficients; the eliminated
    // rows are what is compared.
    std::vector<double> Matrix = Given.Matrix, Vector = Given.Vector;
    std::vector<int> RowOfIter(Size), IterOfRow(Size);
    SolveLiteral(Matrix.data(), Vector.data(), Out.Result.data(), Size, RowOfIter.data(), IterOfRow.data());
    Out.Vector = Vector;
  }
  return Out;
}

// stripegauss's solve of Given (on the root) with groups of GroupBlocks
// blocks, its stripes and solution gathered on the root by global row.
// Collective.
Outcome SolveInStripes(const System& Given, int Size, int GroupBlocks) {
  double *pMatrix, *pVector, *pRowResult, *pProcRows, *pProcVector, *pProcResult;
  int RowNum;
  AllocateParallelRun(&pMatrix, &pVector, &pRowResult, &pProcRows, &pProcVector, &pProcResult, &Size, &RowNum);
  Outcome Out{kSolveLackedMemory, {}, {}, {}, {}, {}};
  if (Size < 0) return Out;
  if (ProcRank == 0) {
    std::copy(Given.Matrix.begin(), Given.Matrix.end(), pMatrix);
    std::copy(Given.Vector.begin(), Given.Vector.end(), pVector);
  }
  if (ScatterStripes(pMatrix, pProcRows, pVector, pProcVector, Size, RowNum)) {
    ForcedGroupBlocks = GroupBlocks;
    Out.SingularColumn = EliminateForwardParallel(pProcRows, pProcVector, Size, RowNum);
    ForcedGroupBlocks = 0;
    if (Out.SingularColumn == -1) SubstituteBackwardParallel(pProcRows, pProcVector, pProcResult, Size, RowNum);
    Out.Matrix.resize(static_cast<size_t>(Size) * Size);
    Out.Vector.resize(Size);
    Out.IterOfRow.resize(Size);
    std::vector<int> Counts(ProcCount), Offsets(ProcCount);
    FillMatrixTables(Counts.data(), Offsets.data(), Size);
    MPI_Gatherv(pProcRows, RowNum * Size, MPI_DOUBLE, Out.Matrix.data(), Counts.data(), Offsets.data(), MPI_DOUBLE, 0,
                MPI_COMM_WORLD);
    MPI_Gatherv(pProcVector, RowNum, MPI_DOUBLE, Out.Vector.data(), pStripeLen, pStripeStart, MPI_DOUBLE, 0,
                MPI_COMM_WORLD);
    MPI_Gatherv(pIterOfProcRow, RowNum, MPI_INT, Out.IterOfRow.data(), pStripeLen, pStripeStart, MPI_INT, 0,
                MPI_COMM_WORLD);
    Out.RowOfIter.assign(pRowOfIter, pRowOfIter + Size);
    if (Out.SingularColumn == -1) {
      GatherSolution(pProcResult, pRowResult);
      if (ProcRank == 0)
        for (int k = 0; k < Size; k++) Out.Result.push_back(pRowResult[pRowOfIter[k]]);
    }
  }
  ReleaseParallelRun(pMatrix, pVector, pRowResult, pProcRows, pProcVector, pProcResult);
  return Out;
}

// What differs between Got and Expected, "" when nothing does.
std::string Differences(const Outcome& Got, const Outcome& Expected) {
  if (Got.SingularColumn != Expected.SingularColumn)
    return "stops at " + std::to_string(Got.SingularColumn) + " for " + std::to_string(Expected.SingularColumn);
  const int Steps =
      Expected.SingularColumn == -1 ? static_cast<int>(Expected.RowOfIter.size()) : Expected.SingularColumn;
  std::string Found;
  if (!std::equal(Expected.RowOfIter.begin(), Expected.RowOfIter.begin() + Steps, Got.RowOfIter.begin()))
    Found += " pivot rows";
  if (Got.IterOfRow != Expected.IterOfRow) Found += " iterations of rows";
  if (!SameBits(Got.Matrix, Expected.Matrix)) Found += " matrix";
  if (!SameBits(Got.Vector, Expected.Vector)) Found += " right-hand side";
  if (Expected.SingularColumn == -1 && !SameBits(Got.Result, Expected.Result)) Found += " solution";
  return Found;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!StartParallelProcess(&argc, &argv)) return 1;
  SuiteCases Suite;
  if (argc != 2 || !MakeSuite(argv[1], &Suite)) {
    if (ProcRank == 0) fprintf(stderr, "usage: stripe_elimination_check edges|larger|singular\n");
    MPI_Finalize();
    return 2;
  }
  int Compared = 0, Differing = 0;
  for (const StripeSystem& Case : Suite.Systems) {
    const System Given = ProcRank == 0 ? MakeSystem(Case) : System{};
    const Outcome Expected = ProcRank == 0 ? SolveLiterally(Given) : Outcome{};
    for (int GroupBlocks : Suite.GroupBlocks) {
      const Outcome Got = SolveInStripes(Given, Case.Size, GroupBlocks);
      if (ProcRank != 0) continue;
      Compared++;
      const std::string Found = Differences(Got, Expected);
      if (Found.empty()) continue;
      Differing++;
      fprintf(stderr, "order %d, %s, singular at %d, on %d processes, groups of %d blocks:%s\n", Case.Size,
              Case.Dense ? "dense" : "test system", Case.SingularColumn, ProcCount, GroupBlocks, Found.c_str());
    }
  }
  if (ProcRank == 0 && Differing == 0) printf("%d solves, the same bits\n", Compared);
  MPI_Finalize();
  return Differing == 0 ? 0 : 1;
}
