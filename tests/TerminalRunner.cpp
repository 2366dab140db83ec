#include "TerminalRunner.h"

#include "ProgramRunner.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>

bool TerminalRun::ReadAvailable() {
  if (Master < 0) return false;
  fd_set Ready;
  FD_ZERO(&Ready);
  FD_SET(Master, &Ready);
  timeval Pause = {0, 20000};
  // A pause of 20 ms without data also returns true: the result means that reading may go on, not
  // that Output grew.
  if (select(Master + 1, &Ready, nullptr, nullptr, &Pause) <= 0) return true;
  char Buffer[4096];
  ssize_t Count = read(Master, Buffer, sizeof Buffer);
  if (Count <= 0) return false;
  Output.append(Buffer, Count);
  return true;
}

bool TerminalRun::ReadUntil(const std::string& Text, double Seconds) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (Output.find(Text) == std::string::npos) {
    // Once the child has ended, what it wrote is read to its end (a read
    // takes one buffer's worth) before the text is given up.
    const bool Ended = HasEnded(Child);
    const size_t Read = Output.size();
    if (!ReadAvailable() || (Ended && Output.size() == Read) || std::chrono::steady_clock::now() > Deadline)
      return Output.find(Text) != std::string::npos;
  }
  return true;
}

bool TerminalRun::WaitUntilReading(pid_t Reader, double Seconds) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (!IsBlockedReading(Reader, STDIN_FILENO)) {
    if (std::chrono::steady_clock::now() > Deadline || HasEnded(Reader)) return false;
    // Keeps the terminal drained, so that the reader never blocks on output.
    ReadAvailable();
  }
  return true;
}

int TerminalRun::Wait(double Seconds) {
  int Status;
  auto Ended = [&] {
    // A child blocked on a full terminal could not exit, so each poll drains it first.
    ReadAvailable();
    return waitpid(Child, &Status, WNOHANG) != 0;
  };
  if (!PollUntil(Ended, Seconds)) return -1;
  // The process is reaped and its number may be reused, so Close must not signal it.
  Child = -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

void TerminalRun::HangUp() {
  close(Master);
  Master = -1;
}

void TerminalRun::Close() {
  if (Child > 0) {
    // The negative number addresses the whole group, which setsid in StartOnTerminal gave the
    // child's own number.
    kill(-Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    Child = -1;
  }
  // What the child wrote just before it ended may not have been read yet:
  // with no slave side left open, the master reads it and then its end. A
  // descendant that still holds the terminal bounds the wait.
  close(Slave);
  Slave = -1;
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadAvailable() && std::chrono::steady_clock::now() < Deadline) {
  }
  if (Master >= 0) close(Master);
  Master = -1;
}

TerminalRun StartOnTerminal(const std::vector<std::string>& Arguments) {
  TerminalRun Run;
  termios Mode = {};
  cfmakeraw(&Mode);
  Mode.c_iflag |= ICRNL;
  Mode.c_oflag |= OPOST | ONLCR;
  Mode.c_lflag |= ICANON | ECHO | ISIG;
  Mode.c_cc[VINTR] = 3;
  Mode.c_cc[VEOF] = 4;
  Mode.c_cc[VMIN] = 1;
  if (openpty(&Run.Master, &Run.Slave, nullptr, &Mode, nullptr) != 0) abort();
  Run.Child = fork();
  if (Run.Child == 0) {
    close(Run.Master);
    setsid();
    RestoreEndingSignals();
    ioctl(Run.Slave, TIOCSCTTY, 0);
    dup2(Run.Slave, 0);
    dup2(Run.Slave, 1);
    dup2(Run.Slave, 2);
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  return Run;
}

bool IsCookedWithEcho(int Terminal) {
  termios Mode;
  if (tcgetattr(Terminal, &Mode) != 0) return false;
  return (Mode.c_lflag & ICANON) && (Mode.c_lflag & ECHO);
}
