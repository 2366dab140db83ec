#include "Launch.h"

#include <mpi.h>
#include <cstdlib>
#include <initializer_list>

#include "ErrorMessages.h"
#include "ParallelState.h"

#ifdef MPICH_VERSION
static const char kBuildMpi[] = "MPICH";
static const char kBuildLaunchers[] = "mpiexec.mpich (or srun --mpi=pmi2)";
#else
static const char kBuildMpi[] = "Open MPI";
static const char kBuildLaunchers[] = "mpiexec.openmpi (or srun --mpi=pmix)";
#endif

namespace {
// The variables in which a launcher tells its processes their number and
// rank: MPICH's launcher (and Slurm's PMI plugins), Open MPI's, srun's. An
// MPI launcher's word comes first: srun also starts those launchers'
// daemons, whose processes inherit its variables.
struct LauncherVariables {
  const char* pCount;
  const char* pRank;
};
const LauncherVariables kMpiLaunchers[] = {{"PMI_SIZE", "PMI_RANK"}, {"OMPI_COMM_WORLD_SIZE", "OMPI_COMM_WORLD_RANK"}};
const LauncherVariables kSrun = {"SLURM_STEP_NUM_TASKS", "SLURM_PROCID"};

// False, after the first of them has said why, where Launcher started this
// process as one of several.
bool IsOneRunOf(const LauncherVariables& Launcher) {
  const char* pCount = getenv(Launcher.pCount);
  const int LaunchedCount = pCount != nullptr ? atoi(pCount) : 0;
  if (LaunchedCount <= 1) return true;
  const char* pRank = getenv(Launcher.pRank);
  if (pRank == nullptr || atoi(pRank) == 0) ReportForeignLauncher(kBuildMpi, kBuildLaunchers, LaunchedCount);
  return false;
}
}  // namespace

bool IsStartedForMpi() {
  // What Slurm's MPI plugins hand the tasks (pmi2's PMI_SIZE, pmix's
  // PMIX_RANK), or an MPI launcher's own.
  for (const char* pName : {"PMI_SIZE", "PMIX_RANK", "OMPI_COMM_WORLD_SIZE"})
    if (getenv(pName) != nullptr) return true;
  return IsOneRunOf(kSrun);
}

bool IsLaunchedRun() {
  if (ProcCount != 1) return true;
  for (const LauncherVariables& Launcher : kMpiLaunchers)
    if (getenv(Launcher.pCount) != nullptr) return IsOneRunOf(Launcher);
  return IsOneRunOf(kSrun);
}
