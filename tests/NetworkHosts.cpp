/*
 * Builds a small network from namespaces, veth pairs and a bridge by running ip commands, and
 * compares a run's output with that of a local run. AddHub has to succeed before Build, whose
 * commands act inside the hub. Both return an empty string on success, and the first failure keeps
 * Build's later commands from running. The names gathered on the way are what the destructor works
 * through, so a half-built network is taken down too.
 */
#include "NetworkHosts.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Launcher.h"

// Hub can be made from Prefix because the class declares Prefix first: members are initialised in
// the order of declaration. If mkdtemp fails, Directory stays empty, which Build reports.
NetworkHosts::NetworkHosts(int HostCount)
    : Count(HostCount), Prefix("gauss" + std::to_string(getpid())), Hub(Prefix + "hub") {
  char Template[] = "/tmp/gauss-hosts-XXXXXX";
  if (mkdtemp(Template) != nullptr) Directory = Template;
}

NetworkHosts::~NetworkHosts() {
  for (const std::string& Name : Namespaces) {
    // Whatever still runs in a host goes before the host does.
    ProgramRun Pids = RunProgram({"ip", "netns", "pids", Name}, "", 10);
    for (const std::string& Pid : SplitLines(Pids.Output)) kill(atoi(Pid.c_str()), SIGKILL);
    // A process still inside would keep the namespace alive after its name is gone, which is why
    // the kills come first.
    RunProgram({"ip", "netns", "delete", Name}, "", 10);
  }
  if (!Directory.empty()) RunProgram({"rm", "-rf", Directory}, "", 10);
}

std::string NetworkHosts::AddHub() {
  std::string Problem = RunCommand({"ip", "netns", "add", Hub});
  if (Problem.empty()) Namespaces.push_back(Hub);
  return Problem;
}

std::string NetworkHosts::Build() {
  if (Directory.empty()) return "no temporary directory";
  std::string Problem;
  for (const std::vector<std::string>& Command :
       std::vector<std::vector<std::string>>{{"ip", "-n", Hub, "link", "add", "br0", "type", "bridge"},
                                             {"ip", "-n", Hub, "addr", "add", HubAddress() + "/24", "dev", "br0"},
                                             {"ip", "-n", Hub, "link", "set", "br0", "up"},
                                             {"ip", "-n", Hub, "link", "set", "lo", "up"}}) {
    if (Problem.empty()) Problem = RunCommand(Command);
  }
  for (int i = 0; i < Count && Problem.empty(); i++) {
    // Linux allows 15 characters in an interface name, and this short form stays within them:
    // process 4242 and host 1 give "v4242b".
    const std::string Host = HostNamespace(i), Link = "v" + std::to_string(getpid()) + static_cast<char>('a' + i);
    // Noted before the commands run, so that the destructor also covers a host whose set-up stops
    // halfway. Deleting a name that was never made merely fails, and that result is not looked at.
    Namespaces.push_back(Host);
    // The order matters: the namespace must exist before the veth pair puts its eth0 end there,
    // and eth0 before it gets an address.
    for (const std::vector<std::string>& Command : std::vector<std::vector<std::string>>{
             {"ip", "netns", "add", Host},
             {"ip", "link", "add", Link, "netns", Hub, "type", "veth", "peer", "name", "eth0", "netns", Host},
             {"ip", "-n", Hub, "link", "set", Link, "master", "br0", "up"},
             {"ip", "-n", Host, "addr", "add", Address(i) + "/24", "dev", "eth0"},
             {"ip", "-n", Host, "link", "set", "eth0", "up"},
             {"ip", "-n", Host, "link", "set", "lo", "up"}}) {
      if (Problem.empty()) Problem = RunCommand(Command);
    }
  }
  return Problem;
}

std::string NetworkHosts::HostNamespace(int i) const { return Prefix + static_cast<char>('a' + i); }

long NetworkHosts::SentBytes(int i) const {
  // ip netns exec gives the command a /sys of that namespace, so this eth0 is the host's own.
  // Output that does not start with a number counts as 0.
  ProgramRun Run =
      RunProgram({"ip", "netns", "exec", HostNamespace(i), "cat", "/sys/class/net/eth0/statistics/tx_bytes"}, "", 10);
  return atol(Run.Output.c_str());
}

std::string RunCommand(const std::vector<std::string>& Arguments, double TimeoutSeconds) {
  ProgramRun Run = RunProgram(Arguments, "", TimeoutSeconds);
  if (Run.ExitStatus == 0) return "";
  std::string Command;
  for (const std::string& Argument : Arguments) Command += Argument + " ";
  return Command + "failed: " + Run.Output + Run.Errors;
}

namespace {
// The output up to the time figure, which alone may differ between runs.
std::string UpToTheTime(const std::string& Output) {
  size_t Time = Output.find(" Time of execution: ");
  return Time == std::string::npos ? Output : Output.substr(0, Time);
}
}  // namespace

// A failed ASSERT returns from this function only; the calling test goes on with the failure
// recorded. The local run is checked first, since it is the reference.
void ExpectOutputOfOneHost(const ProgramRun& Hosted, const ProgramRun& Local, double Limit) {
  ASSERT_EQ(Local.ExitStatus, 0) << Local.Errors;
  ASSERT_NE(Local.Output.find(" Result Vector: "), std::string::npos);

  size_t TimeLine = Hosted.Output.find(" Time of execution: ");
  // A newline after the time figure means that the last line came out whole, which tells a run
  // that hung on its way out from one that stalled earlier.
  bool Whole = TimeLine != std::string::npos && Hosted.Output.find('\n', TimeLine) != std::string::npos;
  ASSERT_FALSE(Hosted.TimedOut) << "the run did not end within " << Limit << " seconds"
                                << (Whole ? ", after it had printed everything" : "")
                                << "; standard error: " << Hosted.Errors << "\nend of standard output: "
                                << Hosted.Output.substr(Hosted.Output.size() > 1000 ? Hosted.Output.size() - 1000 : 0);
  EXPECT_EQ(Hosted.ExitStatus, 0) << Hosted.Errors;
  ASSERT_NE(Hosted.Output.find(" Result Vector: "), std::string::npos) << Hosted.Output.substr(0, 2000);
  std::vector<std::string> HostedLines = SplitLines(UpToTheTime(Hosted.Output));
  std::vector<std::string> LocalLines = SplitLines(UpToTheTime(Local.Output));
  EXPECT_EQ(HostedLines.size(), LocalLines.size());
  // The line counts may differ here, as that check does not stop the function, so both bound the
  // loop. It ends at the first differing line.
  for (size_t i = 0; i < HostedLines.size() && i < LocalLines.size(); i++) {
    ASSERT_EQ(HostedLines[i], LocalLines[i]) << "line " << i + 1;
  }
}
