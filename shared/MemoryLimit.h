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

// Reads the limits that bind this process: the memory available on the
// machine and in each control group it lies in (cgroup v1 and v2), for the
// host's processes together; the address-space and data limits, for this
// process alone. A need that fits in nine tenths of each fits. Otherwise
// fills pMessage (MessageLength bytes) with the one-line refusal, figures
// included, and returns false.
bool FitsInMemory(const MemoryNeed& Need, char* pMessage, int MessageLength);

#endif
