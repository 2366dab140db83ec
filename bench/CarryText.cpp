// carry_text FILE: writes FILE to standard output as the programs write the
// bulk of theirs (the pipe widened alike, pieces of 4 MiB in whole writes)
// and says on standard error how long the writes took. Launched on one
// process with a launch's own output (bench/launch_bench.sh), it times what
// the launcher and the destination take to carry those bytes from a process
// that does nothing else: the floor under the trace's share of the printed
// time.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Output.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    fprintf(stderr, "usage: carry_text FILE\n");
    return 1;
  }
  const int File = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat Status;
  if (File < 0 || fstat(File, &Status) != 0) {
    perror(argv[1]);
    return 1;
  }
  const size_t Bytes = static_cast<size_t>(Status.st_size);
  // Mapped and faulted in beforehand, so that the writes copy from memory as
  // the trace's do.
  const char* pText =
      Bytes == 0 ? nullptr
                 : static_cast<const char*>(mmap(nullptr, Bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, File, 0));
  if (pText == MAP_FAILED) {
    perror(argv[1]);
    return 1;
  }
  StartOutput();
  WidenOutputPipe();
  constexpr size_t kPieceBytes = size_t{4} << 20;
  const auto Start = std::chrono::steady_clock::now();
  for (size_t Done = 0; Done < Bytes; Done += kPieceBytes)
    OutputLines(pText + Done, std::min(kPieceBytes, Bytes - Done));
  const int Error = CheckOutput();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  if (Error != 0) {
    fprintf(stderr, "carry_text: writing: %s\n", strerror(Error));
    return 3;
  }
  fprintf(stderr, "carried %zu bytes in %.3f s\n", Bytes, Seconds);
  return 0;
}
