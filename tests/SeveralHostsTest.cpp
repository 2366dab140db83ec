// stripegauss on three hosts made on this machine: network namespaces with
// addresses of their own on one bridge, the processes started by MPICH's
// launcher from a host file through its rsh launcher, here a script that
// enters the namespace named by the address instead of logging in. The run
// must print what a run of the same system on one host prints.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Launcher.h"
#include "NetworkHosts.h"
#include "ProgramRunner.h"

namespace {

constexpr int Order = 120;
constexpr long Seed = 4242;  // a nonsingular system of order 120
constexpr double HostedRunLimit = 20;  // seconds; the run itself takes one or two

// The launcher script, which is called as rsh is and enters the namespace
// named by the address, and the host file: their paths, or "" if not written.
std::pair<std::string, std::string> WriteLauncherFiles(const NetworkHosts& Machine) {
  std::string Script = "#!/bin/sh\n# Called as rsh is: the host, then the command line.\nhost=$1\nshift\ncase $host in\n";
  std::string HostList;
  for (int i = 0; i < Machine.HostCount(); i++) {
    Script += "  " + Machine.Address(i) + ") exec ip netns exec " + Machine.HostNamespace(i) + " sh -c \"$*\" ;;\n";
    HostList += Machine.Address(i) + ":1\n";
  }
  Script += "esac\necho \"no host $host\" >&2\nexit 1\n";
  const std::string LauncherScript = Machine.WorkDirectory() + "/enter-host", HostFile = Machine.WorkDirectory() + "/hosts";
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
  ASSERT_NE(LauncherScript, "") << "could not write the launcher script";

  // The launcher runs on the first host and starts the others' proxies
  // through the script; -iface makes it give them its address on the
  // bridge. UCX would see that the hosts share one machine and use shared
  // memory between them: TCP on eth0 it must be.
  const std::vector<std::pair<std::string, std::string>> Environment = {
      {"LD_PRELOAD", FAKE_CLOCK_LIBRARY}, {"GAUSS_CLOCK", std::to_string(Seed)},
      {"UCX_TLS", "tcp,self"},           {"UCX_NET_DEVICES", "eth0"}};
  std::vector<std::string> Command = LaunchCommand(3, {STRIPEGAUSS}, Environment);
  Command.insert(Command.begin() + 1,
                 {"-f", HostFile, "-launcher", "rsh", "-launcher-exec", LauncherScript, "-iface", "eth0"});
  Command.insert(Command.begin(), {"ip", "netns", "exec", Machine.HostNamespace(0)});
  long SentBefore = Machine.SentBytes(0);
  ProgramRun Hosted = RunProgram(Command, std::to_string(Order) + "\n", HostedRunLimit);
  long Sent = Machine.SentBytes(0) - SentBefore;

  ProgramRun Local = RunProgram(LaunchCommand(3, {STRIPEGAUSS}, {Environment[0], Environment[1]}),
                                std::to_string(Order) + "\n", 60);
  ExpectOutputOfOneHost(Hosted, Local, HostedRunLimit);
  EXPECT_EQ(Hosted.Errors, "");
  // The root's host sent at least the stripes of the other two, 80 rows.
  EXPECT_GE(Sent, 8L * Order * (Order - Order / 3)) << "the stripes did not travel over the bridge";
  RecordProperty("BytesSentByTheRootsHost", std::to_string(Sent));
}

}  // namespace
