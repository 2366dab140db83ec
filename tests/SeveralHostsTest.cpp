// stripegauss on three hosts made on this machine: network namespaces with
// addresses of their own on one bridge, the processes started by the
// launcher from a host file through its rsh agent, here a script that enters
// the namespace named by the address instead of logging in. Through Open
// MPI's launcher the run must end by itself and print what a run of the same
// system on one host prints; the MPICH build, which does not always end such
// a run, must refuse it every time, before it allocates, and end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Launcher.h"
#include "NetworkHosts.h"
#include "ProgramRunner.h"
#include "TestSupport.h"

namespace {

constexpr int kOrder = 120;
constexpr long kSeed = 4242;            // a nonsingular system of order 120
constexpr double kHostedRunLimit = 60;  // seconds; the run itself takes one or two

const bool IsMpich = strcmp(MpiName, "mpich") == 0;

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
    HostList += Machine.Address(i) + (IsMpich ? ":1\n" : " slots=1\n");
  }
  Script += "esac\necho \"no host $host\" >&2\nexit 1\n";
  const std::string LauncherScript = Machine.WorkDirectory() + "/enter-host",
                    HostFile = Machine.WorkDirectory() + "/hosts";
  std::ofstream(LauncherScript) << Script;
  std::ofstream(HostFile) << HostList;
  if (chmod(LauncherScript.c_str(), 0755) != 0) return {"", ""};
  return {LauncherScript, HostFile};
}

// Three hosts with the launcher files written; a machine without root or
// network namespaces skips the tests.
class SeveralHostsTest : public testing::Test {
 protected:
  NetworkHosts Machine{3};
  std::pair<std::string, std::string> Files;  // the launcher script and the host file

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    std::string Problem = Machine.AddHub();
    if (!Problem.empty()) GTEST_SKIP() << "no network namespaces here: " << Problem;
    ASSERT_EQ(Machine.Build(), "");
    Files = WriteLauncherFiles(Machine);
    ASSERT_NE(Files.first, "") << "could not write the launcher files";
  }
};

TEST_F(SeveralHostsTest, MpichRefusesThreeHostsEveryTime) {
  if (!IsMpich) GTEST_SKIP() << "the Open MPI build runs on several hosts";
  // Hydra's proxies reach the launcher over eth0, started through the script.
  const std::vector<std::string> Command = {"ip",         "netns",
                                            "exec",       Machine.HostNamespace(0),
                                            "env",        "TMPDIR=" + TemporaryDirectory(Machine, 0),
                                            LauncherPath, "-f",
                                            Files.second, "-launcher",
                                            "rsh",        "-launcher-exec",
                                            Files.first,  "-iface",
                                            "eth0",       "-n",
                                            "3",          STRIPEGAUSS};
  for (int Run = 0; Run < 10; Run++) {
    SCOPED_TRACE("run " + std::to_string(Run + 1));
    ProgramRun Hosted = RunProgram(Command, "5\n", kHostedRunLimit);
    ASSERT_FALSE(Hosted.TimedOut) << "the run did not end within " << kHostedRunLimit
                                  << " seconds; standard error: " << Hosted.Errors
                                  << "; standard output: " << Hosted.Output;
    EXPECT_EQ(Hosted.ExitStatus, 1) << "signal " << Hosted.Signal;
    EXPECT_EQ(Hosted.Errors,
              "Error: this run has processes on more than one host, where this build's MPI (MPICH) does not always "
              "end it; across hosts use the Open MPI build (cmake -DGAUSS_MPI=openmpi) and mpiexec.openmpi.\n");
    EXPECT_EQ(Hosted.Output, std::string(kParallelBanner) + kParallelPrompt);
  }
}

TEST_F(SeveralHostsTest, ThreeHostsPrintWhatOneHostPrints) {
  if (IsMpich) GTEST_SKIP() << "the MPICH build refuses several hosts";
  const auto& [LauncherScript, HostFile] = Files;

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
  EXPECT_EQ(WithoutLauncherWarnings(Hosted.Errors), "");
  // The root's host sent at least the stripes of the other two, 80 rows.
  EXPECT_GE(Sent, 8L * kOrder * (kOrder - kOrder / 3)) << "the stripes did not travel over the bridge";
  RecordProperty("BytesSentByTheRootsHost", std::to_string(Sent));
}

}  // namespace
