// stripegauss on three hosts made on this machine: network namespaces with
// addresses of their own on one bridge, the processes started by Open MPI's
// launcher from a host file through its rsh agent, here a script that enters
// the namespace named by the address instead of logging in. The run must end
// by itself and print what a run of the same system on one host prints.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "Launcher.h"
#include "NetworkHosts.h"
#include "ProgramRunner.h"

namespace {

constexpr int kOrder = 120;
constexpr long kSeed = 4242;            // a nonsingular system of order 120
constexpr double kHostedRunLimit = 60;  // seconds; the run itself takes one or two

// Host i's temporary directory: each host has one of its own, as separate
// machines do, for the daemons keep files there whose names are the same on
// each.
std::string TemporaryDirectory(const NetworkHosts& Machine, int i) {
  return Machine.WorkDirectory() + "/tmp-" + std::to_string(i);
}

// The launcher script, which is called as rsh is and enters the namespace
// named by the address, and the host file: their paths, or "" if not written.
std::pair<std::string, std::string> WriteLauncherFiles(const NetworkHosts& Machine) {
  std::string Script =
      "#!/bin/sh\n# Called as rsh is: the host, then the command line.\nhost=$1\nshift\ncase $host in\n";
  std::string HostList;
  for (int i = 0; i < Machine.HostCount(); i++) {
    if (mkdir(TemporaryDirectory(Machine, i).c_str(), 0700) != 0) return {"", ""};
    Script += "  " + Machine.Address(i) + ") exec ip netns exec " + Machine.HostNamespace(i) +
              " env TMPDIR=" + TemporaryDirectory(Machine, i) + " sh -c \"$*\" ;;\n";
    HostList += Machine.Address(i) + " slots=1\n";
  }
  Script += "esac\necho \"no host $host\" >&2\nexit 1\n";
  const std::string LauncherScript = Machine.WorkDirectory() + "/enter-host",
                    HostFile = Machine.WorkDirectory() + "/hosts";
  std::ofstream(LauncherScript) << Script;
  std::ofstream(HostFile) << HostList;
  if (chmod(LauncherScript.c_str(), 0755) != 0) return {"", ""};
  return {LauncherScript, HostFile};
}

TEST(SeveralHostsTest, ThreeHostsPrintWhatOneHostPrints) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  NetworkHosts Machine(3);
  std::string Problem = Machine.AddHub();
  if (!Problem.empty()) GTEST_SKIP() << "no network namespaces here: " << Problem;
  Problem = Machine.Build();
  ASSERT_EQ(Problem, "");
  const auto [LauncherScript, HostFile] = WriteLauncherFiles(Machine);
  ASSERT_NE(LauncherScript, "") << "could not write the launcher files";

  // The launcher runs on the first host and starts the others' daemons
  // through the script. Open MPI's own TCP transport on eth0 carries the
  // messages; the daemons do not share their view of the hardware through
  // files at fixed addresses, which breaks when several run on one machine.
  std::vector<std::string> Command = {"ip",
                                      "netns",
                                      "exec",
                                      Machine.HostNamespace(0),
                                      "env",
                                      "TMPDIR=" + TemporaryDirectory(Machine, 0),
                                      LauncherPath,
                                      "--allow-run-as-root",
                                      "-q",
                                      "--hostfile",
                                      HostFile,
                                      "--mca",
                                      "plm_rsh_agent",
                                      LauncherScript,
                                      "--mca",
                                      "pml",
                                      "ob1",
                                      "--mca",
                                      "btl",
                                      "tcp,self",
                                      "--mca",
                                      "btl_tcp_if_include",
                                      "eth0",
                                      "--mca",
                                      "oob_tcp_if_include",
                                      "eth0",
                                      "--mca",
                                      "rtc_hwloc_vmhole",
                                      "none",
                                      "--mca",
                                      "mpi_yield_when_idle",
                                      "1"};
  const std::vector<std::pair<std::string, std::string>> Environment = {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY},
                                                                        {"GAUSS_CLOCK", std::to_string(kSeed)}};
  for (const auto& Entry : Environment) {
    std::vector<std::string> Options = EnvironmentOptions(Entry.first, Entry.second);
    Command.insert(Command.end(), Options.begin(), Options.end());
  }
  Command.insert(Command.end(), {"-n", "3", STRIPEGAUSS});
  long SentBefore = Machine.SentBytes(0);
  ProgramRun Hosted = RunProgram(Command, std::to_string(kOrder) + "\n", kHostedRunLimit);
  long Sent = Machine.SentBytes(0) - SentBefore;

  ProgramRun Local = RunProgram(LaunchCommand(3, {STRIPEGAUSS}, Environment), std::to_string(kOrder) + "\n", 60);
  ExpectOutputOfOneHost(Hosted, Local, kHostedRunLimit);
  EXPECT_EQ(Hosted.Errors, "");
  // The root's host sent at least the stripes of the other two, 80 rows.
  EXPECT_GE(Sent, 8L * kOrder * (kOrder - kOrder / 3)) << "the stripes did not travel over the bridge";
  RecordProperty("BytesSentByTheRootsHost", std::to_string(Sent));
}

}  // namespace
