#ifndef GAUSS_ENDING_SIGNALS_H
#define GAUSS_ENDING_SIGNALS_H

// The signals that end a run from outside (SIGINT, SIGQUIT, SIGTERM and
// SIGHUP, from a terminal, a launcher or kill): each one ends the process
// with one line on standard error that names it, so that no run ends
// unexplained, and with a status that is none of the programs' own (1 to 3).

#include <termios.h>

// From here on each of those signals that was not ignored as the process
// started (SIGHUP under nohup) writes "Ended by signal NAME (description)."
// on standard error, or "Who ended by ..." where pWho is not null (at most
// 40 characters), and ends the process: by the signal itself (the shell's
// status is then 128 + its number), or where ExitWithStatus by exit status
// 128 + its number, which an MPI launcher passes on (MPICH's reports a
// process killed by a signal as the signal's bare number, which would read
// as the program's own status 1, 2 or 3). A signal ignored at the start is
// ignored again, also where a library took it meanwhile. Called again, it
// changes the line.
void CatchEndingSignals(const char* pWho, bool ExitWithStatus);

// From here on an ending signal ends the process without a line and with
// Status, which the run has decided already and said why: Open MPI's launcher
// ends the other processes with SIGTERM once one has ended with a non-zero
// status, while they finish alike.
void EndQuietlyOnSignal(int Status);

// The terminal mode that an ending signal puts back on standard input before
// the process ends; nullptr for none.
void RestoreTerminalOnEnding(const termios* pMode);

#endif
