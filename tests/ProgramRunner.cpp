/*
 * Runs child programs on pipes and inspects processes through /proc. StartProgram forks a child,
 * SendInput feeds and closes its input, ReadOutputUntil can take early output, and FinishProgram
 * drains both streams and reaps the child; RunProgram chains the start, the input and the finish.
 * StartedProgram carries the descriptors from call to call. The process queries parse text fetched
 * by ReadProcessFile, and PollUntil does the waiting for conditions.
 */
#include "ProgramRunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

void RestoreEndingSignals() {
  // An ignored signal stays ignored across exec, so this has to come before execvp.
  for (int Signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) signal(Signal, SIG_DFL);
}

StartedProgram StartProgram(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment) {
  int InPipe[2], OutPipe[2], ErrPipe[2];
  if (pipe(InPipe) != 0 || pipe(OutPipe) != 0 || pipe(ErrPipe) != 0) abort();
  pid_t Child = fork();
  if (Child == 0) {
    // Parent and child both set the group: whichever runs first, it exists before the exec and
    // before the parent signals -Child.
    setpgid(0, 0);
    RestoreEndingSignals();
    dup2(InPipe[0], STDIN_FILENO);
    dup2(OutPipe[1], STDOUT_FILENO);
    dup2(ErrPipe[1], STDERR_FILENO);
    // A copy of InPipe[1] left open in the child would keep its standard input from ever reaching
    // end of file.
    for (int Fd : {InPipe[0], InPipe[1], OutPipe[0], OutPipe[1], ErrPipe[0], ErrPipe[1]}) close(Fd);
    // putenv keeps the pointer it is given, hence the copy.
    for (const std::string& Entry : Environment) putenv(strdup(Entry.c_str()));
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    execvp(Argv[0], Argv.data());
    // Reached only when execvp fails. 127 is the shell's status for a command not found; _exit
    // skips the exit handlers and stdio buffers inherited from the parent.
    _exit(127);
  }
  setpgid(Child, Child);
  // While the parent held a writing end of the output pipes, FinishProgram would never read their
  // end of file.
  close(InPipe[0]);
  close(OutPipe[1]);
  close(ErrPipe[1]);
  // A write to a child that has closed its input now fails with EPIPE instead of ending this
  // process; the setting is process-wide and stays.
  signal(SIGPIPE, SIG_IGN);
  return {Child, InPipe[1], OutPipe[0], ErrPipe[0]};
}

void SendInput(StartedProgram& Started, const std::string& Input) {
  // Makes a repeated call harmless, which FinishProgram relies on.
  if (Started.InputPipe < 0) return;
  // A program that stops reading early leaves the rest unsent.
  if (!Input.empty() && write(Started.InputPipe, Input.data(), Input.size()) < 0) {
  }
  close(Started.InputPipe);
  Started.InputPipe = -1;
}

bool ReadOutputUntil(StartedProgram& Started, std::string* pOutput, const std::string& Text, double Seconds) {
  return PollUntil(
      [&] {
        pollfd Readable = {Started.OutputPipe, POLLIN, 0};
        char Buffer[4096];
        // The zero timeout keeps read from blocking, so PollUntil can keep to its deadline. Bytes
        // taken here will be absent from FinishProgram's Run.Output.
        ssize_t Count = poll(&Readable, 1, 0) > 0 ? read(Started.OutputPipe, Buffer, sizeof Buffer) : 0;
        if (Count > 0) pOutput->append(Buffer, static_cast<size_t>(Count));
        // Searching all the text so far finds a Text split between two reads.
        return pOutput->find(Text) != std::string::npos;
      },
      Seconds);
}

ProgramRun FinishProgram(StartedProgram& Started, double TimeoutSeconds, bool KeepInputOpen) {
  if (!KeepInputOpen) SendInput(Started, "");
  const pid_t Child = Started.Child;
  ProgramRun Run;
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
  pollfd Streams[2] = {{Started.OutputPipe, POLLIN, 0}, {Started.ErrorPipe, POLLIN, 0}};
  std::string* pTargets[2] = {&Run.Output, &Run.Errors};
  int OpenStreams = 2;
  while (OpenStreams > 0) {
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    // Whole milliseconds: 0.4 ms left counts as 0 and ends the run.
    if (Left.count() <= 0) {
      Run.TimedOut = true;
      // The negative id reaches the whole group, including grandchildren that hold the pipes open.
      kill(-Child, SIGKILL);
      break;
    }
    if (poll(Streams, 2, static_cast<int>(Left.count())) < 0 && errno != EINTR) break;
    for (int s = 0; s < 2; s++) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP, and the
      // read returning 0 is what retires the stream. poll skips entries whose fd is -1.
      if (Streams[s].fd < 0 || Streams[s].revents == 0) continue;
      char Buffer[65536];
      ssize_t Count = read(Streams[s].fd, Buffer, sizeof Buffer);
      if (Count > 0) {
        pTargets[s]->append(Buffer, Count);
      } else {
        close(Streams[s].fd);
        Streams[s].fd = -1;
        OpenStreams--;
      }
    }
  }
  for (pollfd& Stream : Streams)
    if (Stream.fd >= 0) close(Stream.fd);
  int Status = 0;
  if (Run.TimedOut) {
    waitpid(Child, &Status, 0);
  } else {
    // Streams closed; give the process the rest of the time limit to exit.
    const double Left = std::chrono::duration<double>(Deadline - std::chrono::steady_clock::now()).count();
    // With WNOHANG, waitpid returns 0 while the child still runs. PollUntil tests once even if
    // Left is already negative.
    if (!PollUntil([&] { return waitpid(Child, &Status, WNOHANG) != 0; }, Left)) {
      Run.TimedOut = true;
      kill(-Child, SIGKILL);
      waitpid(Child, &Status, 0);
    }
  }
  // Does something only after KeepInputOpen; otherwise InputPipe is already -1.
  SendInput(Started, "");
  // After a timeout ExitStatus stays -1 and Signal 0, although SIGKILL was sent.
  if (!Run.TimedOut && WIFEXITED(Status)) Run.ExitStatus = WEXITSTATUS(Status);
  if (!Run.TimedOut && WIFSIGNALED(Status)) Run.Signal = WTERMSIG(Status);
  return Run;
}

ProgramRun RunProgram(const std::vector<std::string>& Arguments, const std::string& Input, double TimeoutSeconds,
                      const std::vector<std::string>& Environment) {
  StartedProgram Started = StartProgram(Arguments, Environment);
  SendInput(Started, Input);
  ProgramRun Run = FinishProgram(Started, TimeoutSeconds);
  // Nothing of the run may outlive it.
  kill(-Started.Child, SIGKILL);
  return Run;
}

std::vector<std::string> IntoHead(int Lines, const std::vector<std::string>& Arguments) {
  // The last "bash" becomes $0, so "$@" is exactly Arguments, with no further word splitting.
  // PIPESTATUS[0] is needed because a pipeline's own status is that of head.
  std::vector<std::string> Command = {"bash", "-c",
                                      "\"$@\" | head -n " + std::to_string(Lines) + "; exit ${PIPESTATUS[0]}", "bash"};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return Command;
}

namespace {
// The text of /proc/<Process>/<Name>. False if it cannot be read: the
// process is gone, or ends while it is read.
bool ReadProcessFile(pid_t Process, const char* pName, std::string* pText) {
  int Fd = open(("/proc/" + std::to_string(Process) + "/" + pName).c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  pText->clear();
  char Buffer[4096];
  ssize_t Count;
  while ((Count = read(Fd, Buffer, sizeof Buffer)) > 0) pText->append(Buffer, static_cast<size_t>(Count));
  close(Fd);
  // A negative Count means a read failed midway, and *pText may be partial.
  return Count == 0;
}

// Fields of /proc/<Process>/stat after the command name: state first, then
// the parent's id. False if the process is gone.
bool ReadProcessState(pid_t Process, char* pState, pid_t* pParent) {
  std::string Text;
  if (!ReadProcessFile(Process, "stat", &Text)) return false;
  // The command name, in parentheses, may itself hold blanks and parentheses.
  size_t NameEnd = Text.rfind(')');
  if (NameEnd == std::string::npos) return false;
  long Parent = 0;
  // For "42 (a) b) S 7", the last parenthesis leaves " S 7": state S, parent 7.
  if (sscanf(Text.c_str() + NameEnd + 1, " %c %ld", pState, &Parent) != 2) return false;
  *pParent = static_cast<pid_t>(Parent);
  return true;
}
}  // namespace

std::vector<pid_t> DescendantsOf(pid_t Parent) {
  std::multimap<pid_t, pid_t> Children;
  DIR* pProc = opendir("/proc");
  if (pProc == nullptr) return {};
  while (dirent* pEntry = readdir(pProc)) {
    char* pEnd;
    long Process = strtol(pEntry->d_name, &pEnd, 10);
    char State;
    pid_t ProcessParent;
    // Drops names that are not numbers, such as "self", and processes that ended since the
    // directory was read.
    if (*pEnd == '\0' && Process > 0 && ReadProcessState(Process, &State, &ProcessParent))
      Children.emplace(ProcessParent, static_cast<pid_t>(Process));
  }
  closedir(pProc);
  std::vector<pid_t> Descendants;
  std::vector<pid_t> Pending = {Parent};
  // Walks down from Parent over that one snapshot; a process is listed before its own descendants.
  while (!Pending.empty()) {
    pid_t Next = Pending.back();
    Pending.pop_back();
    auto Range = Children.equal_range(Next);
    for (auto It = Range.first; It != Range.second; ++It) {
      Descendants.push_back(It->second);
      Pending.push_back(It->second);
    }
  }
  return Descendants;
}

bool HasEnded(pid_t Process) {
  char State;
  pid_t Parent;
  // State is set only when the read succeeded, so that test must come first.
  return !ReadProcessState(Process, &State, &Parent) || State == 'Z' || State == 'X';
}

std::string EnvironmentValueOf(pid_t Process, const std::string& Name) {
  std::string Environment;
  if (!ReadProcessFile(Process, "environ", &Environment)) return "";
  const std::string Prefix = Name + "=";
  // Entries end in a zero byte and are compared from their start only: looking for B in "AB=1",
  // "B=2" passes over the first and returns "2".
  for (size_t Start = 0; Start < Environment.size();) {
    size_t End = Environment.find('\0', Start);
    if (End == std::string::npos) End = Environment.size();
    if (Environment.compare(Start, Prefix.size(), Prefix) == 0)
      return Environment.substr(Start + Prefix.size(), End - Start - Prefix.size());
    Start = End + 1;
  }
  return "";
}

long AnonymousBytesOf(pid_t Process) {
  std::string Status;
  if (!ReadProcessFile(Process, "status", &Status)) return 0;
  // The leading newline ties the match to the start of a line.
  const char Field[] = "\nRssAnon:";
  size_t Line = Status.find(Field);
  // atol stops at the unit: "12 kB" gives 12 * 1024 = 12288.
  return Line == std::string::npos ? 0 : 1024 * atol(Status.c_str() + Line + strlen(Field));
}

bool IsBlockedReading(pid_t Process, int Fd) {
  // "running", or the number of the system call it is blocked in and its
  // arguments.
  std::string Call;
  if (!ReadProcessFile(Process, "syscall", &Call)) return false;
  long Number = -1;
  unsigned long First = 0;
  // "running" fails the number conversion, so it yields false; %lx accepts the 0x prefix of the
  // argument.
  return sscanf(Call.c_str(), "%ld %lx", &Number, &First) == 2 && Number == SYS_read &&
         First == static_cast<unsigned long>(Fd);
}

bool PollUntil(const std::function<bool()>& Condition, double Seconds) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  // Condition is tested before the deadline, so it runs at least once, and not again after it has
  // held.
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    usleep(5000);
  }
  return true;
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a"; empty text gives no lines.
    if (End == std::string::npos) End = Text.size();
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}
