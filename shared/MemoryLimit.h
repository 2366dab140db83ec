#ifndef GAUSS_MEMORY_LIMIT_H
#define GAUSS_MEMORY_LIMIT_H

// What a run of order Size may allocate, checked before its first
// allocation. ProcBytes is what this process allocates; HostBytes what the
// HostProcesses processes of the run on this machine allocate together
// (ProcBytes and 1 for a run of one process).
struct MemoryNeed {
  int Size;
  double ProcBytes;
  double HostBytes;
  int HostProcesses;
};

// What a run that asks for Bytes in all takes from the allocator: each of
// its blocks, at most 24 in either program, is mapped in whole pages with a
// header of its own, and the one from AllocateRows, its largest, also takes
// the slack of its alignment to a huge page.
double AllocatorBytes(double Bytes);

// The limit that a need does not fit in, for the message that says so.
struct MemoryShortfall {
  double NeededBytes;   // of this process, or of the host's processes together
  double UsableBytes;   // the part of LeftBytes that a run may take
  double LeftBytes;     // what is left under the limit
  char LimitName[256];  // what the limit is ("available on this machine", ...)
  int HostProcesses;    // more than 1 when the host's processes count together
  char HostName[64];
};

// Reads the limits that bind this process: the memory available on the
// machine and in each control group it lies in (cgroup v1 and v2), for the
// host's processes together; the address-space and data limits, for this
// process alone. A need that fits in nine tenths of each fits; otherwise
// fills *pShortfall with the tightest limit and returns false.
bool FitsInMemory(const MemoryNeed& Need, MemoryShortfall* pShortfall);

#endif
