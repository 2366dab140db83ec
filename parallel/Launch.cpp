#include "Launch.h"

#include <mpi.h>
#include <cstdlib>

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
const LauncherVariables kLaunchers[] = {{"PMI_SIZE", "PMI_RANK"},
                                        {"OMPI_COMM_WORLD_SIZE", "OMPI_COMM_WORLD_RANK"},
                                        {"SLURM_STEP_NUM_TASKS", "SLURM_PROCID"}};
}  // namespace

bool IsLaunchedRun() {
  if (ProcCount != 1) return true;
  for (const LauncherVariables& Launcher : kLaunchers) {
    const char* pCount = getenv(Launcher.pCount);
    if (pCount == nullptr) continue;
    const int LaunchedCount = atoi(pCount);
    if (LaunchedCount <= 1) return true;
    const char* pRank = getenv(Launcher.pRank);
    if (pRank == nullptr || atoi(pRank) == 0) ReportForeignLauncher(kBuildMpi, kBuildLaunchers, LaunchedCount);
    return false;
  }
  return true;
}
