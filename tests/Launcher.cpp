#include "Launcher.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

const char MpiName[] = GAUSS_MPI;

namespace {
const bool IsOpenMpi = strcmp(MpiName, "openmpi") == 0;

#ifdef GAUSS_SANITIZED
// For the programs started through the launcher, which hands them its
// environment: the preloaded clock comes before the sanitizers' runtime, the
// stacks of allocations are unwound in full so that the suppressions can name
// the MPI library's own leaks, and every other leak is reported.
const bool SanitizerOptionsSet =
    setenv("ASAN_OPTIONS", "abort_on_error=1:verify_asan_link_order=0:detect_leaks=1:fast_unwind_on_malloc=0", 1) ==
        0 &&
    setenv("LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS ":print_suppressions=0", 1) == 0;
#endif
}  // namespace

std::string RankVariable() { return IsOpenMpi ? "OMPI_COMM_WORLD_RANK" : "PMI_RANK"; }

std::vector<std::string> LauncherCommand() {
  std::vector<std::string> Command = {MPIEXEC};
  if (IsOpenMpi) {
    // Open MPI refuses more processes than cores unless told, and refuses
    // root unless told; -q keeps its notices about a process that ended with
    // a non-zero status off standard error, where MPICH's launcher prints
    // none; shared memory alone carries a run on one host.
    Command.insert(Command.end(), {"--oversubscribe", "-q", "--mca", "pml", "ob1", "--mca", "btl", "self,vader"});
    if (geteuid() == 0) Command.push_back("--allow-run-as-root");
  }
  return Command;
}

std::vector<std::string> EnvironmentOptions(const std::string& Name, const std::string& Value) {
  if (IsOpenMpi) return {"-x", Name + "=" + Value};
  return {"-genv", Name, Value};
}

std::vector<std::string> LaunchCommand(int ProcCount, const std::vector<std::string>& ProgramArguments,
                                       const std::vector<std::pair<std::string, std::string>>& Environment) {
  std::vector<std::string> Command = LauncherCommand();
  for (const auto& Entry : Environment) {
    std::vector<std::string> Options = EnvironmentOptions(Entry.first, Entry.second);
    Command.insert(Command.end(), Options.begin(), Options.end());
  }
  Command.insert(Command.end(), {"-n", std::to_string(ProcCount)});
  Command.insert(Command.end(), ProgramArguments.begin(), ProgramArguments.end());
  return Command;
}
