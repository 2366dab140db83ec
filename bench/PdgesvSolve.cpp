/*
 * Solves one dense linear system with ScaLAPACK's pdgesv from a row-major copy held on the root
 * alone, and times the solve apart from the data movement. Each call builds its BLACS grids, deals
 * the matrix out panel by panel into block-cyclic local arrays, solves, gathers the solution on
 * the root and frees everything again. Every process must make the same calls in the same order,
 * with the BLACS release after the last solve.
 */
#include "PdgesvSolve.h"

#include <mpi.h>

#include <algorithm>

// BLACS and ScaLAPACK ship no C header; these are their C and Fortran entry points.
extern "C" {
void Cblacs_get(int Context, int What, int* pValue);
void Cblacs_gridinit(int* pContext, const char* pOrder, int Rows, int Cols);
void Cblacs_gridinfo(int Context, int* pRows, int* pCols, int* pMyRow, int* pMyCol);
void Cblacs_gridexit(int Context);
void Cblacs_exit(int KeepMpi);
int numroc_(const int* pN, const int* pBlock, const int* pProc, const int* pSourceProc, const int* pProcCount);
void pdgesv_(const int* pN, const int* pRhsCount, double* pA, const int* pIa, const int* pJa, const int* pDescA,
             int* pPivots, double* pB, const int* pIb, const int* pJb, const int* pDescB, int* pInfo);
void Cpdgemr2d(int Rows, int Cols, double* pA, int Ia, int Ja, int* pDescA, double* pB, int Ib, int Jb, int* pDescB,
               int Context);
}

// An array descriptor (DTYPE 1); a process outside Context marks it with -1.
static void SetDescriptor(int* pDesc, int Context, int Rows, int Cols, int RowBlock, int ColBlock, int Leading) {
  // The two zeros place the first block on process (0, 0), which must agree with the source
  // process passed to numroc_.
  int pValues[9] = {1, Context, Rows, Cols, RowBlock, ColBlock, 0, 0, Leading};
  std::copy(pValues, pValues + 9, pDesc);
}

// Collective, even for processes that the grid leaves out: those get a negative context back,
// which is how the root is told apart below.
static int NewGrid(const char* pOrder, int Rows, int Cols) {
  int Context;
  Cblacs_get(-1, 0, &Context);
  Cblacs_gridinit(&Context, pOrder, Rows, Cols);
  return Context;
}

// Columns of the root's row-major system that one redistribution moves, by
// way of a column-major panel: the root needs no second copy of the system.
constexpr int kPanelColumns = 512;

int SolvePdgesv(const double* pMatrix, const double* pVector, double* pResult, int Size, int GridRows, int GridCols,
                int BlockSize, double* pSolveTime, double* pMoveTime) {
  int ProcCount;
  MPI_Comm_size(MPI_COMM_WORLD, &ProcCount);
  // The redistribution runs over a context that holds every process.
  int AllContext = NewGrid("Row", 1, ProcCount);
  int RootContext = NewGrid("Row", 1, 1);
  // GridRows * GridCols must equal the process count, since every process goes on to use this
  // context unchecked.
  int GridContext = NewGrid("Row", GridRows, GridCols);
  int Rows, Cols, MyRow, MyCol;
  Cblacs_gridinfo(GridContext, &Rows, &Cols, &MyRow, &MyCol);

  const int Zero = 0, One = 1;
  // Block-cyclic share: with Size 10, BlockSize 4 and 2 grid rows, the blocks of 4, 4 and 2 rows
  // give row 0 six and row 1 four.
  int LocalRows = numroc_(&Size, &BlockSize, &MyRow, &Zero, &GridRows);
  int LocalCols = numroc_(&Size, &BlockSize, &MyCol, &Zero, &GridCols);
  int LocalRhsCols = numroc_(&One, &BlockSize, &MyCol, &Zero, &GridCols);
  int Leading = std::max(1, LocalRows);
  double* pLocalA = new double[static_cast<long long>(Leading) * std::max(1, LocalCols)];
  double* pLocalB = new double[static_cast<long long>(Leading) * std::max(1, LocalRhsCols)];
  int* pPivots = new int[LocalRows + BlockSize];

  int pDescA[9], pDescB[9], pRootDescPanel[9], pRootDescB[9];
  SetDescriptor(pDescA, GridContext, Size, Size, BlockSize, BlockSize, Leading);
  SetDescriptor(pDescB, GridContext, Size, 1, BlockSize, BlockSize, Leading);
  bool IsRoot = RootContext >= 0;
  const int PanelColumns = std::max(1, std::min(kPanelColumns, Size));
  // One block spans the whole panel, so it lies entirely on the root.
  SetDescriptor(pRootDescPanel, IsRoot ? RootContext : -1, Size, PanelColumns, std::max(1, Size), PanelColumns,
                std::max(1, Size));
  SetDescriptor(pRootDescB, IsRoot ? RootContext : -1, Size, 1, std::max(1, Size), 1, std::max(1, Size));
  double* pPanel = IsRoot ? new double[static_cast<long long>(std::max(1, Size)) * PanelColumns] : nullptr;

  MPI_Barrier(MPI_COMM_WORLD);
  double Start = MPI_Wtime();
  for (int First = 0; First < Size; First += PanelColumns) {
    const int Columns = std::min(PanelColumns, Size - First);
    if (IsRoot)
      for (int Row = 0; Row < Size; Row++)
        for (int Column = 0; Column < Columns; Column++)
          pPanel[static_cast<long long>(Column) * Size + Row] =
              pMatrix[static_cast<long long>(Row) * Size + First + Column];
    // Everyone calls this, though only the root has a panel. Size 1300 moves 512, 512 and 276
    // columns, to global columns 1, 513 and 1025.
    Cpdgemr2d(Size, Columns, pPanel, 1, 1, pRootDescPanel, pLocalA, 1, First + 1, pDescA, AllContext);
  }
  // pdgemr2d only reads its source.
  Cpdgemr2d(Size, 1, const_cast<double*>(pVector), 1, 1, pRootDescB, pLocalB, 1, 1, pDescB, AllContext);
  MPI_Barrier(MPI_COMM_WORLD);
  double Distributed = MPI_Wtime();
  int Info = 0;
  // Overwrites the local copies only, so the caller's system can be solved again. A positive Info
  // means a singular factor, and what is then gathered is no solution.
  pdgesv_(&Size, &One, pLocalA, &One, &One, pDescA, pPivots, pLocalB, &One, &One, pDescB, &Info);
  MPI_Barrier(MPI_COMM_WORLD);
  double Solved = MPI_Wtime();
  Cpdgemr2d(Size, 1, pLocalB, 1, 1, pDescB, pResult, 1, 1, pRootDescB, AllContext);
  MPI_Barrier(MPI_COMM_WORLD);
  double Collected = MPI_Wtime();
  *pSolveTime = Solved - Distributed;
  *pMoveTime = (Distributed - Start) + (Collected - Solved);

  delete[] pPanel;
  delete[] pLocalA;
  delete[] pLocalB;
  delete[] pPivots;
  Cblacs_gridexit(GridContext);
  if (IsRoot) Cblacs_gridexit(RootContext);
  Cblacs_gridexit(AllContext);
  return Info;
}

// The nonzero argument leaves MPI running, so the caller still has to finalize it.
void ReleaseBlacs() { Cblacs_exit(1); }
