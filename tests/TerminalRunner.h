#ifndef GAUSS_TERMINAL_RUNNER_H
#define GAUSS_TERMINAL_RUNNER_H

#include <sys/types.h>
#include <string>
#include <vector>

// A child on a pseudo-terminal, read through the master side.
struct TerminalRun {
  pid_t Child = -1;
  int Master = -1;
  int Slave = -1;  // kept open, so that the terminal's mode can be read after the child
  std::string Output;

  // Reads until Text has appeared, the child has ended or Seconds have
  // passed.
  bool ReadUntil(const std::string& Text, double Seconds);

  // Reads the terminal until Reader (the child or one of its descendants) is
  // blocked reading its standard input; false if it ends first or Seconds
  // pass.
  bool WaitUntilReading(pid_t Reader, double Seconds);

  // Exit status, or 128 + signal; -1 if it is still running after Seconds.
  int Wait(double Seconds);

  // Closes the master side, as a terminal window that is closed does: the
  // kernel hangs up the terminal, and its session's leader gets SIGHUP.
  void HangUp();

  // Ends the child's process group if it still runs and closes the terminal,
  // having read what is left on it.
  void Close();

 private:
  // Appends what the terminal has within a short pause; false at its end.
  // Nothing to read once the master side is closed.
  bool ReadAvailable();
};

// Starts Arguments[0] as the leader of a new session whose controlling
// terminal is a new pseudo-terminal in its usual cooked mode with echo, the
// ending signals at their default actions (RestoreEndingSignals).
TerminalRun StartOnTerminal(const std::vector<std::string>& Arguments);

// True when the terminal is in cooked mode with echo.
bool IsCookedWithEcho(int Terminal);

#endif
