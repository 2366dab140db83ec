#ifndef GAUSS_PROGRAM_RUNNER_H
#define GAUSS_PROGRAM_RUNNER_H

#include <string>
#include <vector>

// What a finished (or killed) child process left behind.
struct ProgramRun {
  std::string Output;       // standard output
  std::string Errors;       // standard error
  int ExitStatus = -1;      // exit status, or -1 if it did not exit normally
  bool TimedOut = false;    // killed after the time limit
};

// Runs pArguments[0] with the given arguments, Input on a pipe as standard
// input (closed afterwards), and extra "NAME=value" entries in its
// environment. A run that outlives TimeoutSeconds is killed, its whole
// process group with it.
ProgramRun RunProgram(const std::vector<std::string>& Arguments, const std::string& Input,
                      double TimeoutSeconds = 60, const std::vector<std::string>& Environment = {});

// Splits Text at its newlines; a last line without newline is kept.
std::vector<std::string> SplitLines(const std::string& Text);

#endif
