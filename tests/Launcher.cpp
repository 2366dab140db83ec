#include "Launcher.h"

#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ProgramRunner.h"

const char MpiName[] = GAUSS_MPI;
const char LauncherPath[] = MPIEXEC;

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

// The launcher at Path, Open MPI's or MPICH's, with what every run needs.
static std::vector<std::string> LauncherCommandOf(const std::string& Path, bool OpenMpi) {
  std::vector<std::string> Command = {Path};
  if (OpenMpi) {
    // Open MPI's progress thread resolves its first call lazily while the
    // main thread may still be loading and unloading components; once a
    // launch died of it, a segmentation fault in the dynamic loader
    // (do_lookup_x under _dl_fixup) before the prompt. Bound at load, no call
    // enters the resolver. Only the launcher and what it starts here get it:
    // Slurm's controller failed to load a plugin with every symbol bound at
    // load, and srun and the daemons load plugins too.
    Command.insert(Command.begin(), {"/usr/bin/env", "LD_BIND_NOW=1"});
    // Open MPI refuses more processes than cores unless told, and refuses
    // root unless told; -q keeps its notices about a process that ended with
    // a non-zero status off standard error, where MPICH's launcher prints
    // none; shared memory alone carries a run on one host. A process that
    // waits for another gives up its core: on a busy machine, spinning
    // slowed a run of order 150 on 5 processes from 1 second to 20 and more.
    Command.insert(Command.end(), {"--oversubscribe", "-q", "--mca", "pml", "ob1", "--mca", "btl", "self,vader",
                                   "--mca", "mpi_yield_when_idle", "1"});
    if (geteuid() == 0) Command.push_back("--allow-run-as-root");
  }
  return Command;
}

std::vector<std::string> LauncherCommand() { return LauncherCommandOf(LauncherPath, IsOpenMpi); }

std::vector<std::string> OtherLauncherCommand() {
  const std::string Path = IsOpenMpi ? "/usr/bin/mpiexec.mpich" : "/usr/bin/mpiexec.openmpi";
  if (access(Path.c_str(), X_OK) != 0) return {};
  return LauncherCommandOf(Path, !IsOpenMpi);
}

std::string ForeignLauncherMessage(int ProcCount) {
  const std::string Mpi = IsOpenMpi ? "Open MPI" : "MPICH";
  return "Error: this is stripegauss's " + Mpi + " build, started by a launcher that does not speak " + Mpi + ": its " +
         std::to_string(ProcCount) + " processes would each run alone; start it with " +
         (IsOpenMpi ? "mpiexec.openmpi (or srun --mpi=pmix)" : "mpiexec.mpich (or srun --mpi=pmi2)") + ".\n";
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

std::string WithoutLauncherWarnings(const std::string& Errors) {
  std::string Kept;
  size_t Start = 0;
  while (Start < Errors.size()) {
    size_t End = Errors.find('\n', Start);
    End = End == std::string::npos ? Errors.size() : End + 1;
    const std::string Line = Errors.substr(Start, End - Start);
    const bool EventWarning = Line.rfind("[warn] Epoll ", 0) == 0 && Line.find(" failed") != std::string::npos;
    const bool ProcessGroupWarning =
        Line.find("] plm:rsh: Warning: setpgid(") != std::string::npos &&
        Line.find(" failed in parent with errno=Permission denied(13)") != std::string::npos;
    if (!EventWarning && !ProcessGroupWarning) Kept += Line;
    Start = End;
  }
  return Kept;
}

std::vector<pid_t> RanksOf(pid_t Launcher, const std::string& Program, int ProcCount, double Seconds) {
  char ProgramPath[PATH_MAX];
  if (realpath(Program.c_str(), ProgramPath) == nullptr) return {};
  std::vector<pid_t> Ranks;
  auto AllFound = [&] {
    Ranks.assign(ProcCount, -1);
    int Found = 0;
    for (pid_t Process : DescendantsOf(Launcher)) {
      char Executable[PATH_MAX];
      ssize_t Length =
          readlink(("/proc/" + std::to_string(Process) + "/exe").c_str(), Executable, sizeof Executable - 1);
      if (Length <= 0) continue;
      Executable[Length] = '\0';
      std::string Rank = EnvironmentValueOf(Process, RankVariable());
      if (strcmp(Executable, ProgramPath) != 0 || Rank.empty()) continue;
      int Index = atoi(Rank.c_str());
      if (Index >= 0 && Index < ProcCount && Ranks[Index] == -1) {
        Ranks[Index] = Process;
        Found++;
      }
    }
    return Found == ProcCount;
  };
  if (PollUntil(AllFound, Seconds)) return Ranks;
  return {};
}
