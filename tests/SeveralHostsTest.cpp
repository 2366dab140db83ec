// stripegauss on three hosts made on this machine: network namespaces with
// addresses of their own on one bridge, the processes started by Open MPI's
// launcher from a host file through its rsh agent, here a script that enters
// the namespace named by the address instead of logging in. The run must end
// by itself and print what a run of the same system on one host prints.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Launcher.h"
#include "ProgramRunner.h"

namespace {

constexpr int Order = 120;
constexpr long Seed = 4242;  // a nonsingular system of order 120
constexpr double HostedRunLimit = 60;  // seconds; the run itself takes one or two
const char* const HostNames[] = {"a", "b", "c"};

// Runs a set-up command; "" on success, else what it said.
std::string RunCommand(const std::vector<std::string>& Arguments) {
  ProgramRun Run = RunProgram(Arguments, "", 30);
  if (Run.ExitStatus == 0) return "";
  std::string Command;
  for (const std::string& Argument : Arguments) Command += Argument + " ";
  return Command + "failed: " + Run.Errors;
}

// Three hosts, each a network namespace with the address 10.77.0.(i + 1) on
// its eth0, joined by a bridge in a fourth namespace, so that nothing is
// added to this machine's own network. The names carry this process's id,
// so that runs side by side do not meet. The destructor removes all of it,
// whatever happened.
class Hosts {
 public:
  Hosts() : Prefix("gauss" + std::to_string(getpid())), Hub(Prefix + "hub") {
    char Directory[] = "/tmp/gauss-hosts-XXXXXX";
    if (mkdtemp(Directory) != nullptr) WorkDirectory = Directory;
  }

  ~Hosts() {
    for (const std::string& Name : Namespaces) {
      // Whatever still runs in a host goes before the host does.
      ProgramRun Pids = RunProgram({"ip", "netns", "pids", Name}, "", 10);
      for (const std::string& Pid : SplitLines(Pids.Output)) kill(atoi(Pid.c_str()), SIGKILL);
      RunProgram({"ip", "netns", "delete", Name}, "", 10);
    }
    if (!WorkDirectory.empty()) RunProgram({"rm", "-rf", WorkDirectory}, "", 10);
  }

  // The first namespace, made apart so that a machine that cannot make one
  // is told from one that fails later: "" on success.
  std::string AddHub() {
    std::string Problem = RunCommand({"ip", "netns", "add", Hub});
    if (Problem.empty()) Namespaces.push_back(Hub);
    return Problem;
  }

  // The three hosts, the bridge, the launcher script and the host file.
  std::string Build() {
    if (WorkDirectory.empty()) return "no temporary directory";
    std::string Problem = RunCommand({"ip", "-n", Hub, "link", "add", "br0", "type", "bridge"});
    if (Problem.empty()) Problem = RunCommand({"ip", "-n", Hub, "link", "set", "br0", "up"});
    std::string Script = "#!/bin/sh\n# Called as rsh is: the host, then the command line.\nhost=$1\nshift\ncase $host in\n";
    std::string HostList;
    for (int i = 0; i < 3 && Problem.empty(); i++) {
      const std::string Host = HostNamespace(i), Link = "v" + std::to_string(getpid()) + HostNames[i];
      Namespaces.push_back(Host);
      for (const std::vector<std::string>& Command : std::vector<std::vector<std::string>>{
               {"ip", "netns", "add", Host},
               {"ip", "link", "add", Link, "netns", Hub, "type", "veth", "peer", "name", "eth0", "netns", Host},
               {"ip", "-n", Hub, "link", "set", Link, "master", "br0", "up"},
               {"ip", "-n", Host, "addr", "add", Address(i) + "/24", "dev", "eth0"},
               {"ip", "-n", Host, "link", "set", "eth0", "up"},
               {"ip", "-n", Host, "link", "set", "lo", "up"}}) {
        if (Problem.empty()) Problem = RunCommand(Command);
      }
      // Each host has a temporary directory of its own, as separate machines
      // do: the daemons keep files there whose names are the same on each.
      if (mkdir(TemporaryDirectory(i).c_str(), 0700) != 0) return "cannot make " + TemporaryDirectory(i);
      Script += "  " + Address(i) + ") exec ip netns exec " + Host + " env TMPDIR=" + TemporaryDirectory(i) +
                " sh -c \"$*\" ;;\n";
      HostList += Address(i) + " slots=1\n";
    }
    Script += "esac\necho \"no host $host\" >&2\nexit 1\n";
    if (!Problem.empty()) return Problem;
    std::ofstream(LauncherScript()) << Script;
    std::ofstream(HostFile()) << HostList;
    chmod(LauncherScript().c_str(), 0755);
    return "";
  }

  std::string HostNamespace(int i) const { return Prefix + HostNames[i]; }
  static std::string Address(int i) { return "10.77.0." + std::to_string(i + 1); }
  std::string TemporaryDirectory(int i) const { return WorkDirectory + "/tmp-" + HostNames[i]; }
  std::string LauncherScript() const { return WorkDirectory + "/enter-host"; }
  std::string HostFile() const { return WorkDirectory + "/hosts"; }

  // Bytes that host i has sent on its eth0.
  long SentBytes(int i) const {
    ProgramRun Run =
        RunProgram({"ip", "netns", "exec", HostNamespace(i), "cat", "/sys/class/net/eth0/statistics/tx_bytes"}, "", 10);
    return atol(Run.Output.c_str());
  }

 private:
  std::string Prefix;
  std::string Hub;
  std::string WorkDirectory;
  std::vector<std::string> Namespaces;
};

// The output up to the time figure, which alone may differ between runs.
std::string UpToTheTime(const std::string& Output) {
  size_t Time = Output.find(" Time of execution: ");
  return Time == std::string::npos ? Output : Output.substr(0, Time);
}

TEST(SeveralHostsTest, ThreeHostsPrintWhatOneHostPrints) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  Hosts Machine;
  std::string Problem = Machine.AddHub();
  if (!Problem.empty()) GTEST_SKIP() << "no network namespaces here: " << Problem;
  Problem = Machine.Build();
  ASSERT_EQ(Problem, "");

  // The launcher runs on the first host and starts the others' daemons
  // through the script. Open MPI's own TCP transport on eth0 carries the
  // messages; the daemons do not share their view of the hardware through
  // files at fixed addresses, which breaks when several run on one machine.
  std::vector<std::string> Command = {"ip", "netns", "exec", Machine.HostNamespace(0),
                                      "env", "TMPDIR=" + Machine.TemporaryDirectory(0), LauncherPath,
                                      "--allow-run-as-root", "-q", "--hostfile", Machine.HostFile(),
                                      "--mca", "plm_rsh_agent", Machine.LauncherScript(),
                                      "--mca", "pml", "ob1", "--mca", "btl", "tcp,self",
                                      "--mca", "btl_tcp_if_include", "eth0", "--mca", "oob_tcp_if_include", "eth0",
                                      "--mca", "rtc_hwloc_vmhole", "none", "--mca", "mpi_yield_when_idle", "1"};
  const std::vector<std::pair<std::string, std::string>> Environment = {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY},
                                                                        {"GAUSS_CLOCK", std::to_string(Seed)}};
  for (const auto& Entry : Environment) {
    std::vector<std::string> Options = EnvironmentOptions(Entry.first, Entry.second);
    Command.insert(Command.end(), Options.begin(), Options.end());
  }
  Command.insert(Command.end(), {"-n", "3", STRIPEGAUSS});
  long SentBefore = Machine.SentBytes(0);
  ProgramRun Hosted = RunProgram(Command, std::to_string(Order) + "\n", HostedRunLimit);
  long Sent = Machine.SentBytes(0) - SentBefore;

  ProgramRun Local = RunProgram(LaunchCommand(3, {STRIPEGAUSS}, Environment), std::to_string(Order) + "\n", 60);
  ASSERT_EQ(Local.ExitStatus, 0) << Local.Errors;
  ASSERT_NE(Local.Output.find(" Result Vector: "), std::string::npos);

  size_t TimeLine = Hosted.Output.find(" Time of execution: ");
  bool Whole = TimeLine != std::string::npos && Hosted.Output.find('\n', TimeLine) != std::string::npos;
  ASSERT_FALSE(Hosted.TimedOut) << "the run did not end within " << HostedRunLimit << " seconds"
                                << (Whole ? ", after it had printed everything" : "") << "; standard error: "
                                << Hosted.Errors << "\nend of standard output: "
                                << Hosted.Output.substr(Hosted.Output.size() > 1000 ? Hosted.Output.size() - 1000 : 0);
  EXPECT_EQ(Hosted.ExitStatus, 0) << Hosted.Errors;
  EXPECT_EQ(Hosted.Errors, "");
  ASSERT_NE(Hosted.Output.find(" Result Vector: "), std::string::npos) << Hosted.Output.substr(0, 2000);
  std::vector<std::string> HostedLines = SplitLines(UpToTheTime(Hosted.Output));
  std::vector<std::string> LocalLines = SplitLines(UpToTheTime(Local.Output));
  EXPECT_EQ(HostedLines.size(), LocalLines.size());
  for (size_t i = 0; i < HostedLines.size() && i < LocalLines.size(); i++) {
    ASSERT_EQ(HostedLines[i], LocalLines[i]) << "line " << i + 1;
  }
  // The root's host sent at least the stripes of the other two, 80 rows.
  EXPECT_GE(Sent, 8L * Order * (Order - Order / 3)) << "the stripes did not travel over the bridge";
  RecordProperty("BytesSentByTheRootsHost", std::to_string(Sent));
}

}  // namespace
