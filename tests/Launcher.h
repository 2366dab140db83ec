#ifndef GAUSS_LAUNCHER_H
#define GAUSS_LAUNCHER_H

#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

// This build's MPI implementation: "mpich" or "openmpi".
extern const char MpiName[];

// The path of the implementation's own launcher.
extern const char LauncherPath[];

// The environment variable in which the launcher tells each process its rank.
std::string RankVariable();

// The implementation's own launcher (mpiexec.mpich or mpiexec.openmpi) with
// the environment and options that every run on this machine needs.
std::vector<std::string> LauncherCommand();

// The other MPI's launcher, with what every run of its own needs here; empty
// where it is not installed.
std::vector<std::string> OtherLauncherCommand();

// The line with which the first of ProcCount processes of this build that a
// launcher of another MPI started ends the run.
std::string ForeignLauncherMessage(int ProcCount);

// Launcher options that set Name to Value in every process it starts.
std::vector<std::string> EnvironmentOptions(const std::string& Name, const std::string& Value);

// The whole command that starts ProgramArguments on ProcCount processes with
// Environment ({name, value} pairs) set in each.
std::vector<std::string> LaunchCommand(int ProcCount, const std::vector<std::string>& ProgramArguments,
                                       const std::vector<std::pair<std::string, std::string>>& Environment = {});

// Errors, a run's standard error under the launcher, without the warnings
// that Open MPI's launcher adds of its own when the root ends while it still
// forwards input (its event library's "[warn] Epoll ... failed" lines) or
// when a host's daemon has started its program before the launcher could
// give it a process group ("plm:rsh: Warning: setpgid(...) failed in parent
// with errno=Permission denied(13)"): they are not the program's, and come or
// not by the timing.
std::string WithoutLauncherWarnings(const std::string& Errors);

// The processes of Program below Launcher, by rank, once all ProcCount have
// started; empty if they do not within Seconds.
std::vector<pid_t> RanksOf(pid_t Launcher, const std::string& Program, int ProcCount, double Seconds);

#endif
