#include "MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform.h"

namespace {
// The part of a limit that a run may take: the rest is left for the system
// and the program's own pages.
constexpr double kUsableShare = 0.9;

// The limit that binds tightest so far: bytes left under it and its name.
struct TightestLimit {
  double Left = 1e300;
  std::string Name;
  bool Shared = false;  // counts the host's processes together
};

void Consider(TightestLimit* pLimit, double Left, const std::string& Name, bool Shared) {
  if (Left < 0) Left = 0;
  if (Left < pLimit->Left) *pLimit = {Left, Name, Shared};
}

// One "Name: value kB" line of a /proc file, in bytes; -1 if absent.
double ReadKilobyteLine(const char* pPath, const char* pName) {
  FILE* pFile = fopen(pPath, "r");
  if (pFile == nullptr) return -1;
  char Line[256];
  double Bytes = -1;
  const size_t NameLength = strlen(pName);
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

// The number in a one-value file such as a cgroup's memory.max; -1 if the
// file is absent or holds "max".
double ReadValueFile(const std::string& Path) {
  FILE* pFile = fopen(Path.c_str(), "r");
  if (pFile == nullptr) return -1;
  double Value;
  const int Read = fscanf(pFile, "%lf", &Value);
  fclose(pFile);
  return Read == 1 ? Value : -1;
}

// The memory limits of the control group at Path (relative to the hierarchy
// mounted at Mount) and of every group above it, which all apply.
void ConsiderControlGroups(TightestLimit* pLimit, const std::string& Mount, std::string Path, bool Version2) {
  const char* pLimitFile = Version2 ? "/memory.max" : "/memory.limit_in_bytes";
  const char* pUsageFile = Version2 ? "/memory.current" : "/memory.usage_in_bytes";
  while (true) {
    const double Limit = ReadValueFile(Mount + Path + pLimitFile);
    const double Used = ReadValueFile(Mount + Path + pUsageFile);
    if (Limit >= 0 && Used >= 0)
      Consider(pLimit, Limit - Used, "left in the memory limit of control group " + (Path.empty() ? "/" : Path), true);
    if (Path.empty()) return;
    Path.erase(Path.rfind('/'));
  }
}

// Finds this process's memory control groups: its cgroup v2 group and its
// cgroup v1 memory group, each in the hierarchy where it is mounted.
void ConsiderOwnControlGroups(TightestLimit* pLimit) {
  FILE* pMounts = fopen("/proc/self/mountinfo", "r");
  if (pMounts == nullptr) return;
  char Line[4096];
  while (fgets(Line, sizeof Line, pMounts) != nullptr) {
    // ID PARENT DEV ROOT MOUNTPOINT OPTIONS [TAGS...] - FSTYPE SOURCE SUPEROPTIONS
    char Root[1024], MountPoint[1024], FsType[64], SuperOptions[1024];
    const char* pSeparator = strstr(Line, " - ");
    if (pSeparator == nullptr || sscanf(Line, "%*s %*s %*s %1023s %1023s", Root, MountPoint) != 2 ||
        sscanf(pSeparator, " - %63s %*s %1023s", FsType, SuperOptions) != 2)
      continue;
    const bool Version2 = strcmp(FsType, "cgroup2") == 0;
    const bool Version1 = strcmp(FsType, "cgroup") == 0 && strstr(SuperOptions, "memory") != nullptr;
    if (!Version1 && !Version2) continue;
    // This process's group in that hierarchy: the line of /proc/self/cgroup
    // with an empty controller list (v2) or with "memory" among them (v1).
    FILE* pGroups = fopen("/proc/self/cgroup", "r");
    if (pGroups == nullptr) continue;
    char Group[4096];
    while (fgets(Group, sizeof Group, pGroups) != nullptr) {
      char* pControllers = strchr(Group, ':');
      char* pPath = pControllers == nullptr ? nullptr : strchr(pControllers + 1, ':');
      if (pPath == nullptr) continue;
      *pPath++ = '\0';
      pPath[strcspn(pPath, "\n")] = '\0';
      const std::string Controllers = pControllers + 1;
      bool Matches = Version2 ? Controllers.empty() : ("," + Controllers + ",").find(",memory,") != std::string::npos;
      if (!Matches) continue;
      // The mount shows the hierarchy from Root down: the group's path below it.
      std::string Path = pPath, MountRoot = strcmp(Root, "/") == 0 ? "" : Root;
      if (Path.compare(0, MountRoot.size(), MountRoot) == 0) Path.erase(0, MountRoot.size());
      if (Path == "/") Path.clear();
      ConsiderControlGroups(pLimit, MountPoint, Path, Version2);
    }
    fclose(pGroups);
  }
  fclose(pMounts);
}

// A resource limit of this process against what it uses of it already.
void ConsiderResourceLimit(TightestLimit* pLimit, int Resource, const char* pUseLine, const char* pName) {
  rlimit Limit;
  if (getrlimit(Resource, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return;
  const double Used = ReadKilobyteLine("/proc/self/status", pUseLine);
  Consider(pLimit, static_cast<double>(Limit.rlim_cur) - (Used > 0 ? Used : 0), pName, false);
}
}  // namespace

double AllocatorBytes(double Bytes) {
  constexpr int kRunBlocks = 24;
  constexpr double kHeaderBytes = 64;
  return Bytes + kRunBlocks * (static_cast<double>(sysconf(_SC_PAGESIZE)) + kHeaderBytes) +
         static_cast<double>(kHugePageBytes);
}

bool FitsInMemory(const MemoryNeed& Need, MemoryShortfall* pShortfall) {
  TightestLimit Shared, Own;
  double Available = ReadKilobyteLine("/proc/meminfo", "MemAvailable");
  if (Available < 0) Available = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  Consider(&Shared, Available, "available on this machine", true);
  ConsiderOwnControlGroups(&Shared);
  ConsiderResourceLimit(&Own, RLIMIT_AS, "VmSize", "left under the address-space limit");
  ConsiderResourceLimit(&Own, RLIMIT_DATA, "VmData", "left under the data-size limit");

  const bool SharedFits = Need.HostBytes <= kUsableShare * Shared.Left;
  const bool OwnFits = Need.ProcBytes <= kUsableShare * Own.Left;
  if (SharedFits && OwnFits) return true;
  // Where both fail, the one that the need exceeds by the larger factor binds.
  const bool OwnBinds = !OwnFits && (SharedFits || Need.ProcBytes * Shared.Left > Need.HostBytes * Own.Left);
  const TightestLimit& Binding = OwnBinds ? Own : Shared;
  pShortfall->NeededBytes = OwnBinds ? Need.ProcBytes : Need.HostBytes;
  pShortfall->LeftBytes = Binding.Left;
  pShortfall->UsableBytes = kUsableShare * Binding.Left;
  snprintf(pShortfall->LimitName, sizeof pShortfall->LimitName, "%s", Binding.Name.c_str());
  pShortfall->HostProcesses = OwnBinds ? 1 : Need.HostProcesses;
  if (gethostname(pShortfall->HostName, sizeof pShortfall->HostName) != 0) pShortfall->HostName[0] = '\0';
  pShortfall->HostName[sizeof pShortfall->HostName - 1] = '\0';
  return false;
}
