#ifndef GAUSS_MEMORY_GROUP_H
#define GAUSS_MEMORY_GROUP_H

#include <string>
#include <vector>

// A memory control group of a test's own, made below this process's group
// (cgroup v1 or v2), so that a run inside it meets a limit of a group that it
// does not sit in at the top.
struct MemoryGroup {
  std::string Directory;  // empty when none could be made
  std::string Reason;     // why not
};

// Makes a group limited to LimitBytes; needs write access to the hierarchy.
MemoryGroup CreateMemoryGroup(long long LimitBytes);

// Removes the group; every process in it must have ended.
void RemoveMemoryGroup(const MemoryGroup& Group);

// The command that runs Arguments inside the group.
std::vector<std::string> InMemoryGroup(const MemoryGroup& Group, const std::vector<std::string>& Arguments);

#endif
