#ifndef GAUSS_LAUNCH_H
#define GAUSS_LAUNCH_H

// Whether this process's run is the one its launcher meant. A launcher of
// another MPI than the build's (or srun without the MPI's plugin) starts
// each process as a run of one of its own, all of them the roots of their
// runs, which wait for each other's input for good. False there, once the
// process that the launcher ranked first has said so on standard error.
// Reads ProcCount; no collective.
bool IsLaunchedRun();

#endif
