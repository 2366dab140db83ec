#ifndef GAUSS_LAUNCH_H
#define GAUSS_LAUNCH_H

// Whether this process was started by a launcher of the build's MPI, told
// before MPI starts by what the launchers put in the environment. A launcher
// of the other MPI, or srun without the build's MPI plugin, would start each
// process as a run of one of its own, all of them roots that wait for input,
// some for good (or the MPI library refuses each at length). There the
// process that the launcher ranked first says so in one line on standard
// error, and this returns false; a process started with no launcher at all
// runs alone, as meant.
bool IsStartedByItsLauncher();

#endif
