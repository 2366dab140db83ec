#ifndef GAUSS_LAUNCH_H
#define GAUSS_LAUNCH_H

// Whether this process's run is the one its launcher meant. A launcher of
// another MPI than the build's, or srun without an MPI plugin, starts each
// process as a run of one of its own, all of them roots that wait for
// input, some for good; or the MPI library refuses the start on every
// process at length. Where that is so, the process that the launcher ranked
// first says so in one line on standard error, and these return false.

// Before MPI starts: srun's tasks with no MPI plugin's word among them.
bool IsStartedForMpi();

// Once MPI has started (it reads ProcCount): a run of one process where the
// launcher started several. No collective.
bool IsLaunchedRun();

#endif
