#ifndef GAUSS_PROGRAM_RUNNER_H
#define GAUSS_PROGRAM_RUNNER_H

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

// What a finished (or killed) child process left behind.
struct ProgramRun {
  std::string Output;     // standard output
  std::string Errors;     // standard error
  int ExitStatus = -1;    // exit status, or -1 if it did not exit normally
  int Signal = 0;         // the signal that ended it, 0 if none
  bool TimedOut = false;  // killed after the time limit
};

// A child started by StartProgram: its process id (also its process group),
// the writing end of its standard input (-1 once closed) and the reading
// ends of its standard output and error.
struct StartedProgram {
  pid_t Child = -1;
  int InputPipe = -1;
  int OutputPipe = -1;
  int ErrorPipe = -1;
};

// In a child about to start a program: the signals that end a run from
// outside get their default actions back, as a shell's command line has
// them, also where the tests run as a background job, which ignores SIGINT
// and SIGQUIT, or under nohup, which ignores SIGHUP.
void RestoreEndingSignals();

// Starts Arguments[0] with the given arguments in a process group of its
// own, a pipe as standard input, the ending signals at their default actions
// and extra "NAME=value" entries in its environment.
StartedProgram StartProgram(const std::vector<std::string>& Arguments,
                            const std::vector<std::string>& Environment = {});

// Writes Input to the program's standard input and closes it.
void SendInput(StartedProgram& Started, const std::string& Input);

// Reads the program's standard output into *pOutput until Text has appeared
// there or Seconds have passed; returns whether it has. FinishProgram then
// collects what follows.
bool ReadOutputUntil(StartedProgram& Started, std::string* pOutput, const std::string& Text, double Seconds);

// Collects the output of a started program until it has ended; its input
// is closed first, if it is still open, or where KeepInputOpen once it has
// ended. A run that outlives TimeoutSeconds is killed, its whole process
// group with it; what is left of the group after a run that ended in time is
// the caller's.
ProgramRun FinishProgram(StartedProgram& Started, double TimeoutSeconds, bool KeepInputOpen = false);

// StartProgram, then FinishProgram; then ends whatever is left of the group.
ProgramRun RunProgram(const std::vector<std::string>& Arguments, const std::string& Input, double TimeoutSeconds = 60,
                      const std::vector<std::string>& Environment = {});

// The command that runs Arguments with its standard output piped into
// "head -n Lines", and exits with the status of Arguments (128 + the signal
// that ended it).
std::vector<std::string> IntoHead(int Lines, const std::vector<std::string>& Arguments);

// The processes below Parent in the process tree, children first.
std::vector<pid_t> DescendantsOf(pid_t Parent);

// True when Process has ended: it is gone, or a zombie that no one reaps.
bool HasEnded(pid_t Process);

// The value of Name in the environment of a running Process, or "" if unset
// or if the process is gone.
std::string EnvironmentValueOf(pid_t Process, const std::string& Name);

// The anonymous memory (heap, not files or shared memory) that Process has
// in use, in bytes; 0 if it is gone.
long AnonymousBytesOf(pid_t Process);

// True when Process is blocked in a read of its file descriptor Fd.
bool IsBlockedReading(pid_t Process, int Fd);

// Looks at Condition every few milliseconds until it holds or Seconds have
// passed; returns whether it held. The one way the tests wait for what they
// can observe (a process's state, a file, a flag), never for a fixed time.
bool PollUntil(const std::function<bool()>& Condition, double Seconds);

// Splits Text at its newlines; a last line without newline is kept.
std::vector<std::string> SplitLines(const std::string& Text);

#endif
