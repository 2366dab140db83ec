#include "TerminalRunner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

bool TerminalRun::ReadUntil(const std::string& Text, double Seconds) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (Output.find(Text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    fd_set Ready;
    FD_ZERO(&Ready);
    FD_SET(Master, &Ready);
    timeval Pause = {0, 20000};
    if (select(Master + 1, &Ready, nullptr, nullptr, &Pause) > 0) {
      char Buffer[4096];
      ssize_t Count = read(Master, Buffer, sizeof Buffer);
      if (Count <= 0) return Output.find(Text) != std::string::npos;
      Output.append(Buffer, Count);
    }
  }
  return true;
}

int TerminalRun::Wait(double Seconds) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  int Status;
  while (waitpid(Child, &Status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > Deadline) return -1;
    // Keeps the terminal drained, so that the child never blocks on output.
    ReadUntil("\x01", 0.02);
  }
  Child = -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

void TerminalRun::Close() {
  if (Child > 0) {
    kill(-Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    Child = -1;
  }
  close(Slave);
  close(Master);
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
