#ifndef GAUSS_OUTPUT_H
#define GAUSS_OUTPUT_H

#include <cstddef>

#include "FormatField.h"

// Both routines print every value as one FormatField field, straight to the
// standard output file descriptor after flushing what printf holds, in
// writes that each end at the end of a line; all of it has been written when
// they return. Once a write to standard output has failed they write nothing.

// Prints RowCount lines of ColCount fields each; the row stride is ColCount.
void OutputMatrix(const double* pMatrix, int RowCount, int ColCount);

// Prints Count fields on one line, in one write, and leaves the line open.
void OutputVector(const double* pVector, int Count);

// Lines formatted in memory, for the process that writes them: Used bytes
// at pText, which holds Capacity.
struct LinesText {
  char* pText = nullptr;
  std::size_t Used = 0;
  std::size_t Capacity = 0;
};

// The characters of a field of every value that the test system holds, and
// of most that its elimination leaves.
constexpr int kTypicalFieldChars = 8;

// Bytes that FormatLines takes for RowCount lines of ColCount fields of
// kTypicalFieldChars characters; wider fields take more.
double TypicalLinesBytes(int RowCount, int ColCount);

// Puts into *pLines, in place of what it held, the text that OutputMatrix
// prints for the same arguments; its memory is kept for the next call.
// Returns false, holding no text, when memory for it lacked.
bool FormatLines(LinesText* pLines, const double* pMatrix, int RowCount, int ColCount);

void ReleaseLines(LinesText* pLines);

// Writes Count bytes of text that FormatLines made, as OutputMatrix writes.
void OutputLines(const char* pText, std::size_t Count);

// Makes stdout a stream whose text goes out through the same writes as the
// routines above, so that a failed write of printf's is known with its cause
// too, and buffered as the runtime would buffer it. A closed standard output
// gets a descriptor that refuses writes as a closed one does, so that no file
// or socket opened later takes descriptor 1 and receives the output. SIGXFSZ
// is ignored, so that a write beyond the file-size limit fails (EFBIG). The
// first call in main, before anything is printed.
void StartOutput();

// The most an unprivileged process may give a pipe where the system keeps
// its default limit.
constexpr int kWideOutputPipeBytes = 1 << 20;

// Widens standard output, where it is a narrower pipe, to
// kWideOutputPipeBytes: for the one process that writes the bulk of the
// output, so that its reader (a launcher, a pager) takes it in larger pieces.
// Anything else is left as it is.
void WidenOutputPipe();

// Flushes what printf holds and returns the error number of the first write
// to standard output that failed, 0 while every write has succeeded.
int CheckOutput();

#endif
