#include "OrderInput.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

static void SayAccepted(const char* pReason) {
  fprintf(stderr, "Error: %s; the size must be a whole number from 0 to %d.\n", pReason, MaxOrder);
}

int ReadSystemOrder() {
  // %lld takes what %d takes, and saturates instead of wrapping beyond its range.
  long long Reply = 0;
  int ItemsRead = scanf("%lld", &Reply);
  // The rest of the reply's line is part of the reply: left in the input, its
  // newline would be taken for the key press at the end of the run wherever
  // the input is a pipe, as the root's is under MPICH's launcher even when
  // the user types on a terminal.
  if (ItemsRead == 1) {
    scanf("%*[^\n]");
    getchar();
  }
  char Reason[96];
  if (ItemsRead == EOF) {
    SayAccepted("no size was given (end of input)");
  } else if (ItemsRead != 1) {
    SayAccepted("the reply is not a number");
  } else if (Reply < 0) {
    snprintf(Reason, sizeof Reason, "%lld is negative", Reply);
    SayAccepted(Reason);
  } else if (Reply > MaxOrder) {
    snprintf(Reason, sizeof Reason, "%lld is too large (the matrix would not fit in an int count)", Reply);
    SayAccepted(Reason);
  } else {
    return static_cast<int>(Reply);
  }
  return -1;
}

// Reads one "Name: value kB" line of /proc/meminfo, in bytes; -1 if absent.
static double ReadMemInfoBytes(const char* pName) {
  FILE* pFile = fopen("/proc/meminfo", "r");
  if (pFile == nullptr) return -1;
  char Line[256];
  double Bytes = -1;
  size_t NameLength = strlen(pName);
  while (fgets(Line, sizeof Line, pFile) != nullptr) {
    double Kilobytes;
    if (strncmp(Line, pName, NameLength) == 0 && sscanf(Line + NameLength, ": %lf", &Kilobytes) == 1) {
      Bytes = Kilobytes * 1024.0;
      break;
    }
  }
  fclose(pFile);
  return Bytes;
}

// Reads a number from a one-value file such as a cgroup's memory.max; -1 if
// absent or "max".
static double ReadValueFile(const char* pPath) {
  FILE* pFile = fopen(pPath, "r");
  if (pFile == nullptr) return -1;
  double Value;
  int Read = fscanf(pFile, "%lf", &Value);
  fclose(pFile);
  return Read == 1 ? Value : -1;
}

// Address space this process has mapped already, in bytes.
static double MappedBytes() {
  FILE* pFile = fopen("/proc/self/statm", "r");
  if (pFile == nullptr) return 0;
  double Pages = 0;
  if (fscanf(pFile, "%lf", &Pages) != 1) Pages = 0;
  fclose(pFile);
  return Pages * sysconf(_SC_PAGESIZE);
}

// Memory that can be taken without pushing the machine into its
// out-of-memory killer: what the kernel reports as available, within the
// limit of this process's control group and its address-space limit.
static double AvailableMemoryBytes() {
  double Available = ReadMemInfoBytes("MemAvailable");
  if (Available < 0) Available = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  double Limit = ReadValueFile("/sys/fs/cgroup/memory.max");
  double Used = ReadValueFile("/sys/fs/cgroup/memory.current");
  if (Limit >= 0 && Used >= 0 && Limit - Used < Available) Available = Limit - Used;
  rlimit AddressSpace;
  if (getrlimit(RLIMIT_AS, &AddressSpace) == 0 && AddressSpace.rlim_cur != RLIM_INFINITY) {
    double Left = static_cast<double>(AddressSpace.rlim_cur) - MappedBytes();
    if (Left < Available) Available = Left;
  }
  return Available;
}

bool FitsInMemory(double Bytes, int Size) {
  const double Mebibyte = 1024.0 * 1024.0;
  double Available = AvailableMemoryBytes();
  // Leave a tenth for the system and the program's own pages.
  if (Bytes <= 0.9 * Available) return true;
  fprintf(stderr,
          "Error: a system of size %d needs %.0f MiB, more than the %.0f MiB of memory available; "
          "the size must be a whole number from 0 to %d that fits in memory.\n",
          Size, Bytes / Mebibyte, Available / Mebibyte, MaxOrder);
  return false;
}
