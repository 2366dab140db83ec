#include "Launch.h"

#include <mpi.h>
#include <unistd.h>
#include <cstdlib>

#include "ErrorMessages.h"

namespace {
// The variables in which a launcher tells each process the number of
// processes and its rank.
struct LauncherVariables {
  const char* pCount;
  const char* pRank;
};
// MPICH's launcher and Slurm's pmi2 plugin; Open MPI's launcher (and
// Slurm's pmix plugin, which sets no count); srun.
const LauncherVariables kPmi = {"PMI_SIZE", "PMI_RANK"};
const LauncherVariables kOpenMpi = {"OMPI_COMM_WORLD_SIZE", "OMPI_COMM_WORLD_RANK"};
const LauncherVariables kSrun = {"SLURM_STEP_NUM_TASKS", "SLURM_PROCID"};

#ifdef MPICH_VERSION
const char kBuildMpi[] = "MPICH";
const char kBuildLaunchers[] = "mpiexec.mpich (or srun --mpi=pmi2)";
bool IsOwnLauncher() { return getenv(kPmi.pCount) != nullptr; }
const LauncherVariables& kOtherMpi = kOpenMpi;
#else
const char kBuildMpi[] = "Open MPI";
const char kBuildLaunchers[] = "mpiexec.openmpi (or srun --mpi=pmix)";
bool IsOwnLauncher() { return getenv(kOpenMpi.pCount) != nullptr || getenv("PMIX_RANK") != nullptr; }
const LauncherVariables& kOtherMpi = kPmi;
#endif

// Open MPI's launcher ends the other processes once one has ended with a
// non-zero status, and would end the one that is to speak before it has
// spoken were the others to end first: they wait for that instead, a while.
constexpr unsigned kSecondsToBeEnded = 10;

int CountOf(const LauncherVariables& Launcher) {
  const char* pCount = getenv(Launcher.pCount);
  return pCount != nullptr ? atoi(pCount) : 0;
}
}  // namespace

bool IsStartedByItsLauncher() {
  if (IsOwnLauncher()) return true;
  const LauncherVariables& Launcher = CountOf(kOtherMpi) > 0 ? kOtherMpi : kSrun;
  const int LaunchedCount = CountOf(Launcher);
  if (LaunchedCount <= 1) return true;
  const char* pRank = getenv(Launcher.pRank);
  if (pRank == nullptr || atoi(pRank) == 0)
    ReportForeignLauncher(kBuildMpi, kBuildLaunchers, LaunchedCount);
  else if (&Launcher == &kOpenMpi)
    sleep(kSecondsToBeEnded);
  return false;
}
