#include "EndingSignals.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {
struct EndingSignal {
  int Number;
  const char* pName;
  const char* pDescription;
};
const EndingSignal kEndingSignals[] = {{SIGHUP, "SIGHUP", "Hangup"},
                                       {SIGINT, "SIGINT", "Interrupt"},
                                       {SIGQUIT, "SIGQUIT", "Quit"},
                                       {SIGTERM, "SIGTERM", "Terminated"}};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Each signal's line, made before the handler may run: a handler may call
// only what is safe in a signal handler, which snprintf is not.
char Lines[kSignalCount][96];
int LineLengths[kSignalCount];
volatile sig_atomic_t ExitsWithStatus = 0;
volatile sig_atomic_t QuietStatus = -1;  // the status decided already, -1 while none is
const termios* volatile pRestoredMode = nullptr;

// The dispositions as the process started, read before any library's
// constructor runs: UCX, below MPICH, takes SIGHUP as it loads, for a
// debugging aid of its own, which would keep a process going under nohup
// after its terminal has closed.
struct sigaction StartingActions[kSignalCount];
void RecordStartingActions(int, char**, char**) {
  for (int i = 0; i < kSignalCount; i++) sigaction(kEndingSignals[i].Number, nullptr, &StartingActions[i]);
}
__attribute__((section(".preinit_array"), used)) void (*const pRecordStartingActions)(int, char**,
                                                                                      char**) = RecordStartingActions;

extern "C" void EndBySignal(int Signal) {
  if (QuietStatus >= 0) _exit(QuietStatus);
  if (pRestoredMode != nullptr) tcsetattr(STDIN_FILENO, TCSANOW, pRestoredMode);
  for (int i = 0; i < kSignalCount; i++)
    if (kEndingSignals[i].Number == Signal && write(STDERR_FILENO, Lines[i], LineLengths[i]) < 0) {
    }
  if (ExitsWithStatus) _exit(128 + Signal);
  // Delivered with its default action once the handler returns.
  signal(Signal, SIG_DFL);
  raise(Signal);
}
}  // namespace

void CatchEndingSignals(const char* pWho, bool ExitWithStatus) {
  sigset_t Ending;
  sigemptyset(&Ending);
  for (const EndingSignal& Signal : kEndingSignals) sigaddset(&Ending, Signal.Number);
  // No handler runs while its line is being made; nor, in the handler, a
  // second signal's, so that the line stays one.
  sigset_t Previous;
  sigprocmask(SIG_BLOCK, &Ending, &Previous);
  struct sigaction Handler = {};
  Handler.sa_handler = EndBySignal;
  Handler.sa_mask = Ending;
  ExitsWithStatus = ExitWithStatus;
  for (int i = 0; i < kSignalCount; i++) {
    const EndingSignal& Signal = kEndingSignals[i];
    if (pWho != nullptr)
      LineLengths[i] =
          snprintf(Lines[i], sizeof Lines[i], "%s ended by signal %s (%s).\n", pWho, Signal.pName, Signal.pDescription);
    else
      LineLengths[i] =
          snprintf(Lines[i], sizeof Lines[i], "Ended by signal %s (%s).\n", Signal.pName, Signal.pDescription);
    const bool Ignored = StartingActions[i].sa_handler == SIG_IGN;
    sigaction(Signal.Number, Ignored ? &StartingActions[i] : &Handler, nullptr);
  }
  sigprocmask(SIG_SETMASK, &Previous, nullptr);
}

void EndQuietlyOnSignal(int Status) { QuietStatus = Status; }

void RestoreTerminalOnEnding(const termios* pMode) { pRestoredMode = pMode; }
