// The pivot row: brought up to date by its owner and, for a stripe, copied
// out for the other stripes.

#include "BlockEliminationParts.h"

void CompletePivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  StorePanelLine(pElimination, Bounds, WorkOf(pElimination, Iter), PivotPos, Iter - Bounds.StepStart);
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++)
    PanelColumnOf(pElimination, j)[PivotPos] = 0.0;  // out of every later search
  pElimination->pIterOfRow[PivotPos] = Iter;
  pElimination->pRowOfIter[Iter] = pElimination->FirstRow + PivotPos;
  RemoveRow(pElimination->pRemaining, &pElimination->RemainingCount, PivotPos);
  // Earlier blocks' spread updates come first; then the columns right of
  // the panel step lack the block's earlier iterations, up to the group's
  // end. Those beyond get the group's iterations at the group's end, and
  // where they can carry it, the spread update too: a row alone runs it far
  // slower than tiles of rows, while every stripe waits for the row.
  const TrailingSweep& Sweep = pElimination->Sweep;
  const int SweepEdge = LeaveSweep(pElimination, PivotPos);
  if (CarriesSweepEdge(pElimination, Bounds.GroupStart))
    pElimination->OutgoingSweepEdge = SweepEdge;
  else
    UpdateOneRow(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, PivotPos, SweepEdge,
                 pElimination->Size);
  UpdateOneRow(pElimination, {Bounds.GroupStart, Bounds.FirstIter - Bounds.GroupStart, Slot}, PivotPos, Bounds.StepEnd,
               Bounds.GroupEnd);
}

double* PivotRowSlot(const EliminationRows* pElimination, int Iter) {
  return pElimination->pPivotRows + static_cast<long long>(Iter % GroupLength(pElimination)) * (pElimination->Size + 1);
}

void CopyOutPivotRow(const EliminationRows* pElimination, int Iter, int PivotPos, double* pPivotRow) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Size = pElimination->Size;
  // CompletePivotRow moved the step's multipliers to the work memory.
  const double* pMultipliers = MultipliersOf(pElimination, WorkOf(pElimination, Iter), PivotPos);
  CopyShort(pMultipliers, Iter - Bounds.GroupStart, pPivotRow + Bounds.GroupStart);
  if (CarriesSweepEdge(pElimination, Bounds.GroupStart)) {
    const int PreviousStart = Bounds.GroupStart - GroupLength(pElimination);
    const double* pPreviousMultipliers = MultipliersOf(pElimination, WorkOf(pElimination, PreviousStart), PivotPos);
    std::copy(pPreviousMultipliers, pPreviousMultipliers + GroupLength(pElimination), pPivotRow + PreviousStart);
    pPivotRow[PreviousStart - 1] = pElimination->OutgoingSweepEdge;
  }
  std::copy(RowOf(pElimination, PivotPos) + Iter, RowOf(pElimination, PivotPos) + Size, pPivotRow + Iter);
  pPivotRow[Size] = pElimination->pRhs[PivotPos];
}

int PivotRowStart(const EliminationRows* pElimination, int Iter) {
  const int GroupStart = BoundsOf(pElimination, Iter).GroupStart;
  return CarriesSweepEdge(pElimination, GroupStart) ? GroupStart - GroupLength(pElimination) - 1 : GroupStart;
}
