/*
 * Makes a cgroup below the one this process is in, writes a memory limit into it and builds the
 * shell command that runs a program there. The v1 memory hierarchy is tried first and v2 only if
 * that gives no group; when neither does, the result carries both reasons. A group's directory is
 * what RemoveMemoryGroup and InMemoryGroup work from.
 */
#include "MemoryGroup.h"

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

namespace {
// This process's group path for the v1 memory controller, or for v2.
std::string OwnGroupPath(bool Version2) {
  std::ifstream Groups("/proc/self/cgroup");
  std::string Line;
  while (std::getline(Groups, Line)) {
    const size_t First = Line.find(':'), Second = Line.find(':', First + 1);
    if (First == std::string::npos || Second == std::string::npos) continue;
    const std::string Controllers = Line.substr(First + 1, Second - First - 1);
    // A line reads id:controllers:path, and v2's has no controllers: "0::/user" gives "/user". The
    // added commas make the match cover a whole name, as in ",cpu,memory,".
    if (Version2 ? Controllers.empty() : ("," + Controllers + ",").find(",memory,") != std::string::npos)
      return Line.substr(Second + 1);
  }
  return "";
}

bool WriteValue(const std::string& Path, const std::string& Value) {
  std::ofstream File(Path);
  File << Value;
  File.close();
  return !File.fail();
}

MemoryGroup TryHierarchy(const std::string& Mount, bool Version2, long long LimitBytes) {
  MemoryGroup Group;
  struct stat Status;
  const std::string Own = OwnGroupPath(Version2);
  if (Own.empty() || stat(Mount.c_str(), &Status) != 0) {
    Group.Reason = "no memory hierarchy at " + Mount;
    return Group;
  }
  static int Made = 0;
  // The root path "/" is dropped, as it would double the slash. The process id and the counter
  // keep names apart between processes and between calls.
  const std::string Directory =
      Mount + (Own == "/" ? "" : Own) + "/gauss-test-" + std::to_string(getpid()) + "-" + std::to_string(Made++);
  if (mkdir(Directory.c_str(), 0755) != 0) {
    Group.Reason = "cannot make a group in " + Mount + Own;
    return Group;
  }
  if (!WriteValue(Directory + (Version2 ? "/memory.max" : "/memory.limit_in_bytes"), std::to_string(LimitBytes))) {
    // Without a limit the group is of no use, and the caller gets no path by which to remove it.
    rmdir(Directory.c_str());
    Group.Reason = "cannot limit the memory of a group in " + Mount + Own;
    return Group;
  }
  Group.Directory = Directory;
  return Group;
}
}  // namespace

MemoryGroup CreateMemoryGroup(long long LimitBytes) {
  MemoryGroup Version1 = TryHierarchy("/sys/fs/cgroup/memory", false, LimitBytes);
  if (!Version1.Directory.empty()) return Version1;
  MemoryGroup Version2 = TryHierarchy("/sys/fs/cgroup", true, LimitBytes);
  if (!Version2.Directory.empty()) return Version2;
  Version2.Reason = Version1.Reason + "; " + Version2.Reason;
  return Version2;
}

void RemoveMemoryGroup(const MemoryGroup& Group) {
  if (!Group.Directory.empty()) rmdir(Group.Directory.c_str());
}

std::vector<std::string> InMemoryGroup(const MemoryGroup& Group, const std::vector<std::string>& Arguments) {
  // The operand after the script becomes $0, here the group's directory, and the rest "$@". The
  // shell moves itself into the group and then turns into the program, which is thus limited from
  // its start; if the move fails, nothing is run.
  std::vector<std::string> Command = {"sh", "-c", "echo $$ > \"$0/cgroup.procs\" && exec \"$@\"", Group.Directory};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return Command;
}
