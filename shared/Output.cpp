#include "Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {
// Lines are gathered up to this many bytes before they are written, so that
// even an unbuffered standard output sees a few large writes. A buffer of
// twice the size holds a row of MaxOrder common fields (about 417 KB) whole.
constexpr size_t ChunkSize = size_t{1} << 19;

// Writes Count bytes to standard output. A write cut short goes on with the
// rest; on a non-blocking descriptor that the reader has let fill up, it
// waits until there is room again, so that nothing is lost.
void WriteText(const char* pText, size_t Count) {
  while (Count > 0) {
    ssize_t Written = write(STDOUT_FILENO, pText, Count);
    if (Written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd Writable = {STDOUT_FILENO, POLLOUT, 0};
        poll(&Writable, 1, -1);
        continue;
      }
      return;
    }
    pText += Written;
    Count -= static_cast<size_t>(Written);
  }
}

// Text gathered for output: Used bytes of Buffer, complete lines before
// LineStart, the open line after it.
struct OutputText {
  std::vector<char> Buffer;
  size_t Used = 0;
  size_t LineStart = 0;
};

// Leaves room for one more field and a newline: writes out the complete
// lines and moves the open line to the front, and enlarges the buffer if the
// open line alone fills it.
void MakeRoom(OutputText& Text) {
  if (Text.Buffer.size() - Text.Used > FieldCapacity) return;
  if (Text.LineStart > 0) {
    WriteText(Text.Buffer.data(), Text.LineStart);
    memmove(Text.Buffer.data(), Text.Buffer.data() + Text.LineStart, Text.Used - Text.LineStart);
    Text.Used -= Text.LineStart;
    Text.LineStart = 0;
  }
  if (Text.Buffer.size() - Text.Used <= FieldCapacity) Text.Buffer.resize(2 * Text.Buffer.size());
}

// Appends Count fields to the open line, in batches that surely fit, so
// that the inner loop keeps its pointer in a register.
void AppendFields(OutputText& Text, const double* pValues, int Count) {
  int j = 0;
  while (j < Count) {
    MakeRoom(Text);
    const size_t Fitting = (Text.Buffer.size() - Text.Used) / FieldCapacity;
    const int BatchEnd = Count - j > static_cast<int>(Fitting) ? j + static_cast<int>(Fitting) : Count;
    char* pOut = Text.Buffer.data() + Text.Used;
    for (; j < BatchEnd; j++) pOut = FormatField(pOut, pValues[j]);
    Text.Used = static_cast<size_t>(pOut - Text.Buffer.data());
  }
}
}  // namespace

double OutputBufferBytes(int Count) {
  const double VectorBytes = 8.0 * Count + FieldCapacity + 1;
  return VectorBytes > 2.0 * ChunkSize ? VectorBytes : 2.0 * ChunkSize;
}

void OutputMatrix(const double* pMatrix, int RowCount, int ColCount) {
  if (RowCount <= 0) return;
  fflush(stdout);
  OutputText Text;
  Text.Buffer.resize(2 * ChunkSize);
  const size_t Stride = ColCount > 0 ? static_cast<size_t>(ColCount) : 0;
  for (int i = 0; i < RowCount; i++) {
    Text.LineStart = Text.Used;
    AppendFields(Text, pMatrix + i * Stride, ColCount);
    MakeRoom(Text);
    Text.Buffer[Text.Used++] = '\n';
    if (Text.Used >= ChunkSize) {
      WriteText(Text.Buffer.data(), Text.Used);
      Text.Used = 0;
    }
  }
  WriteText(Text.Buffer.data(), Text.Used);
}

void OutputVector(const double* pVector, int Count) {
  if (Count <= 0) return;
  fflush(stdout);
  OutputText Text;
  // Common fields take 8 characters; wider ones enlarge the buffer.
  Text.Buffer.resize(8 * static_cast<size_t>(Count) + FieldCapacity + 1);
  AppendFields(Text, pVector, Count);
  WriteText(Text.Buffer.data(), Text.Used);
}
