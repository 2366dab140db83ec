#include "BlockElimination.h"

#include <new>

#include "BlockEliminationParts.h"

bool EndsBlock(int Iter, int Size) { return (Iter + 1) % kEliminationBlock == 0 || Iter + 1 == Size; }

double EliminationBytes(int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks) {
  const int Group = GroupBlocks * kEliminationBlock;
  const bool Spread = Schedule == kBlockEndSpread;
  return sizeof(double) *
             ((Spread ? 2.0 : 1.0) * WorkLength(RowCount, Size, Group) + static_cast<double>(RowCount) * kPanelColumns +
              (Spread ? static_cast<double>(Group) * (Size + 1) : 0.0)) +
         sizeof(int) * (Spread ? 2.0 : 1.0) * RowCount;
}

void EndElimination(EliminationRows* pElimination) {
  for (double*& pWork : pElimination->ppWork) {
    delete[] pWork;
    pWork = nullptr;
  }
  delete[] pElimination->pPanel;
  pElimination->pPanel = nullptr;
  delete[] pElimination->pPivotRows;
  pElimination->pPivotRows = nullptr;
  delete[] pElimination->pRemaining;
  pElimination->pRemaining = nullptr;
  delete[] pElimination->pUnswept;
  pElimination->pUnswept = nullptr;
}

bool StartElimination(EliminationRows* pElimination, double* pRows, double* pRhs, int* pIterOfRow, int* pRowOfIter,
                      int FirstRow, int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks) {
  *pElimination = EliminationRows{pRows,
                                  pRhs,
                                  pIterOfRow,
                                  pRowOfIter,
                                  FirstRow,
                                  RowCount,
                                  Size,
                                  Schedule,
                                  GroupBlocks,
                                  TileKernelRows(),
                                  {nullptr, nullptr},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  0,
                                  nullptr,
                                  TrailingSweep{0, 0, Size, 0, 0, 0, 0, {}},
                                  Size};
  const long long Length = WorkLength(RowCount, Size, GroupLength(pElimination));
  const bool Spread = Schedule == kBlockEndSpread;
  pElimination->ppWork[0] = new (std::nothrow) double[Length];
  if (Spread) {
    pElimination->ppWork[1] = new (std::nothrow) double[Length];
    pElimination->pPivotRows =
        new (std::nothrow) double[static_cast<long long>(GroupLength(pElimination)) * (Size + 1)];
    pElimination->pUnswept = new (std::nothrow) int[RowCount];
  }
  pElimination->pPanel = new (std::nothrow) double[static_cast<long long>(RowCount) * kPanelColumns];
  pElimination->pRemaining = new (std::nothrow) int[RowCount];
  if (pElimination->ppWork[0] == nullptr ||
      (Spread && (pElimination->ppWork[1] == nullptr || pElimination->pPivotRows == nullptr ||
                  pElimination->pUnswept == nullptr)) ||
      pElimination->pPanel == nullptr || pElimination->pRemaining == nullptr) {
    EndElimination(pElimination);
    return false;
  }
  for (int r = 0; r < RowCount; r++)
    if (pIterOfRow[r] == -1) pElimination->pRemaining[pElimination->RemainingCount++] = r;
  std::fill(pElimination->pPanel, PanelColumnOf(pElimination, kPanelStep), 0.0);
  if (Size > 0) LoadPanel(pElimination, 0);
  return true;
}

// The end of the block FirstIter ... IterEnd-1: its update of its group's
// columns right of it, and at a group's end the group's update of the
// columns right of the group, or when spread, of the next group's columns
// only, the rest left to AdvanceBlockEnd.
static void EndBlock(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  const int Size = pElimination->Size;
  UpdateGroupColumns(pElimination, FirstIter, IterEnd);
  if (!EndsGroup(pElimination, IterEnd - 1)) return;
  const int GroupStart = BoundsOf(pElimination, FirstIter).GroupStart;
  if (pElimination->Schedule == kBlockEndGrouped) {
    UpdateColumnsRightOfGroup(pElimination, GroupStart, IterEnd, Size);
    return;
  }
  // The next group runs in the work memory of the one before this.
  FinishBlockEnd(pElimination);
  UpdateColumnsRightOfGroup(pElimination, GroupStart, IterEnd, NextGroupEnd(pElimination, GroupStart));
  pElimination->Sweep = TrailingSweep{
      GroupStart, IterEnd, NextGroupEnd(pElimination, GroupStart), 0, pElimination->RemainingCount, 0, 0, {}};
  std::copy(pElimination->pRemaining, pElimination->pRemaining + pElimination->RemainingCount, pElimination->pUnswept);
}

void TakeInPivotRow(EliminationRows* pElimination, int Iter, const double* pPivotRow, double PivotRhs) {
  const int Size = pElimination->Size;
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  // The step ends at a multiple of kPackedColumns from the group's start, or
  // at the last column. The pivot row is packed right of its group at the
  // group's end; a stripe's stays for then in its slot, where it came.
  PackPivotRow(pElimination, Bounds.GroupStart, Slot, pPivotRow, Bounds.StepEnd, Bounds.GroupEnd);
  const double Pivot = pPivotRow[Iter];
  const int Column = Iter - Bounds.StepStart, Width = Bounds.StepEnd - Bounds.StepStart;
  const RowRange Rows = RemainingRange(pElimination);
  // Along whole columns, the rows that have served too (their results are
  // never read), so that each loop runs as vectors.
  double* pMultipliers = PanelMultipliersOf(pElimination, Column);
  const double* pEliminated = PanelColumnOf(pElimination, Column);
  for (int r = Rows.First; r < Rows.End; r++) pMultipliers[r] = pEliminated[r] / Pivot;
  for (int j = Column; j < Width; j++) {
    double* pPanelColumn = PanelColumnOf(pElimination, j);
    const double PivotEntry = pPivotRow[Bounds.StepStart + j];
    for (int r = Rows.First; r < Rows.End; r++) pPanelColumn[r] = pPanelColumn[r] - pMultipliers[r] * PivotEntry;
  }
  // A served row's right-hand side is final.
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    const int r = pElimination->pRemaining[i];
    pElimination->pRhs[r] = pElimination->pRhs[r] - pMultipliers[r] * PivotRhs;
  }
  if (Iter + 1 != Bounds.StepEnd) return;
  // The step's end: its columns go back into the rows, the block's next
  // step's columns catch up with the block, then come into the panel.
  StorePanel(pElimination, Iter);
  UpdateRemainingRows(pElimination, {Bounds.GroupStart, Bounds.FirstIter - Bounds.GroupStart, Slot + 1}, Bounds.StepEnd,
                      FirstColumnBehind(Bounds, Iter));
  if (EndsBlock(Iter, Size)) EndBlock(pElimination, Bounds.FirstIter, Iter + 1);
  if (Bounds.StepEnd < Size) LoadPanel(pElimination, Bounds.StepEnd);
}

void TakeInOwnPivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  TakeInPivotRow(pElimination, Iter, RowOf(pElimination, PivotPos), pElimination->pRhs[PivotPos]);
}

void StopAtSingularColumn(EliminationRows* pElimination, int Iter) {
  // The step's iterations before Iter are done; at its first the panel
  // holds what the rows do.
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  if (Iter > Bounds.StepStart) StorePanel(pElimination, Iter - 1);
  FinishBlockEnd(pElimination);
  UpdateGroupColumns(pElimination, Bounds.FirstIter, Iter);
  UpdateColumnsRightOfGroup(pElimination, Bounds.GroupStart, Iter, pElimination->Size);
}
