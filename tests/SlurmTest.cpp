// stripegauss as a Slurm job on a cluster made on this machine: munged and
// slurmctld in the hub namespace, which is also the host the user logs in
// to, and one slurmd on each of two hosts (network namespaces, as in the
// several-hosts test, each with a host name of its own). Each way a cluster
// user starts the program, the README's job script among them, must read the
// order once, on the root, end by itself, and print what a run of the same
// system on one host prints.
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Launcher.h"
#include "NetworkHosts.h"
#include "ProgramRunner.h"
#include "TerminalRunner.h"

namespace {

constexpr int kOrder = 120;
constexpr long kSeed = 4242;  // a nonsingular system of order 120
constexpr int kNodeCount = 2;
constexpr int kTasksPerNode = 4;  // as in the README's job scripts
constexpr int kProcCount = kNodeCount * kTasksPerNode;
const char kPartition[] = "batch";      // the default, where the README's job script runs
constexpr double kStartLimit = 60;      // seconds for the daemons to have every node idle
constexpr double kHostedRunLimit = 60;  // seconds; a run takes one to ten on 2 busy cores
const bool IsOpenMpi = strcmp(MpiName, "openmpi") == 0;

// srun's plugin for this build's MPI: Debian's MPICH talks PMI-1, which
// Slurm's pmi2 plugin serves; Debian's Open MPI needs PMIx.
const std::string SrunMpi = IsOpenMpi ? "--mpi=pmix" : "--mpi=pmi2";

std::string ReadFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// The README's job script for this build's MPI, as it prints it (an indented
// block from "#!/bin/sh" whose last line starts the program), with this
// build's program in place of the installed one that it names; "" if there
// is none.
std::string ReadmeJobScript() {
  const std::string Start = IsOpenMpi ? "mpiexec.openmpi " : "srun --mpi=pmi2 ";
  const std::string Installed = IsOpenMpi ? " stripegauss.openmpi " : " stripegauss.mpich ";
  const std::string Indent = "    ";
  std::string Script;
  for (const std::string& Line : SplitLines(ReadFile(README))) {
    const bool Opens = Line == Indent + "#!/bin/sh";
    if (Opens || Line.compare(0, Indent.size(), Indent) != 0) Script.clear();
    if (!Opens && Script.empty()) continue;
    Script += Line.substr(Indent.size()) + "\n";
    if (Line.compare(Indent.size(), Start.size(), Start) != 0) continue;
    size_t Program = Script.rfind(Installed);
    return Program == std::string::npos ? "" : Script.replace(Program + 1, Installed.size() - 2, STRIPEGAUSS);
  }
  return "";
}

// The first program of Names not found on the search path or in the
// system's program directories, "" if all are there.
std::string MissingProgram(const std::vector<std::string>& Names) {
  const char* pPath = getenv("PATH");
  std::string Directories = std::string(pPath != nullptr ? pPath : "") + ":/usr/sbin:/sbin";
  for (const std::string& Name : Names) {
    bool Found = false;
    size_t Start = 0;
    while (!Found && Start <= Directories.size()) {
      size_t End = Directories.find(':', Start);
      if (End == std::string::npos) End = Directories.size();
      Found = access((Directories.substr(Start, End - Start) + "/" + Name).c_str(), X_OK) == 0;
      Start = End + 1;
    }
    if (!Found) return Name;
  }
  return "";
}

// The cluster: its configuration in the hosts' work directory, which the
// namespaces share with this machine like all of its files; the daemons end
// with the namespaces they run in.
class SlurmCluster {
 public:
  explicit SlurmCluster(const NetworkHosts& Hosts) : Machine(Hosts), Directory(Hosts.WorkDirectory()) {}

  // Starts munged, slurmctld and the slurmds and waits until every node is
  // idle: "" then, else what went wrong.
  std::string Start() {
    std::string Problem = WriteConfiguration();
    if (!Problem.empty()) return Problem;
    Problem = RunCommand({"ip", "netns", "exec", Machine.HubNamespace(), "munged", "-f",
                          "--key-file=" + Directory + "/munge.key", "--socket=" + MungeSocket(),
                          "--pid-file=" + Directory + "/munged.pid", "--log-file=" + Directory + "/munged.log",
                          "--seed-file=" + Directory + "/munged.seed"});
    if (Problem.empty())
      Problem = RunCommand({"ip", "netns", "exec", Machine.HubNamespace(), "slurmctld", "-f", Configuration(), "-i"});
    // Each slurmd, and so every task of its node, with a host name of its
    // own, the node's, and a /dev/shm of its own, as a separate host has:
    // Open MPI names its shared memory after the host name and the job, and
    // in one /dev/shm two nodes of one name meet, as do the nodes of tests
    // side by side.
    for (int i = 0; i < kNodeCount && Problem.empty(); i++)
      Problem = RunCommand({"ip", "netns", "exec", Machine.HostNamespace(i), "unshare", "--uts", "--mount", "sh", "-c",
                            "mount -t tmpfs -o size=256m,mode=1777 shm /dev/shm && hostname \"$0\" && exec slurmd -f "
                            "\"$1\" -N \"$0\"",
                            NodeName(i), Configuration()});
    if (Problem.empty()) Problem = WaitForIdleNodes();
    return Problem.empty() ? CheckHostNames() : Problem;
  }

  // Command run on the login host with the cluster's configuration and the
  // given "NAME=value" entries in its environment.
  std::vector<std::string> OnLoginHost(const std::vector<std::string>& Command,
                                       const std::vector<std::string>& Environment) const {
    std::vector<std::string> Whole = {
        "ip", "netns", "exec", Machine.HubNamespace(), "env", "SLURM_CONF=" + Configuration()};
    Whole.insert(Whole.end(), Environment.begin(), Environment.end());
    Whole.insert(Whole.end(), Command.begin(), Command.end());
    return Whole;
  }

  std::string Configuration() const { return Directory + "/slurm.conf"; }
  // The daemons' logs, for a failure's message.
  std::string Logs() const {
    std::string Text;
    for (const char* Name : {"slurmctld.log", "slurmd-node1.log", "slurmd-node2.log", "munged.log"})
      Text += "--- " + std::string(Name) + ":\n" + ReadFile(Directory + "/" + Name);
    return Text;
  }

 private:
  static std::string NodeName(int i) { return "node" + std::to_string(i + 1); }
  std::string MungeSocket() const { return Directory + "/munge.socket"; }

  std::string WriteConfiguration() const {
    char HostName[HOST_NAME_MAX + 1] = {};
    if (gethostname(HostName, sizeof HostName - 1) != 0) return "no host name";
    // slurmctld runs only where SlurmctldHost names this machine's own name.
    if (char* pDot = strchr(HostName, '.')) *pDot = '\0';

    std::ifstream Random("/dev/urandom", std::ios::binary);
    char Key[128];
    if (!Random.read(Key, sizeof Key)) return "no random key";
    const std::string KeyFile = Directory + "/munge.key";
    if (!(std::ofstream(KeyFile, std::ios::binary).write(Key, sizeof Key)) || chmod(KeyFile.c_str(), 0400) != 0)
      return "cannot write " + KeyFile;

    // Each slurmd has a spool and temporary directory of its own (%n is the
    // node's name): the filesystem is shared, and PMIx makes a directory
    // named after the job step in the temporary one. No cgroups: the
    // processes are tracked by their parents, and the hardware's cores need
    // not match the four that each node offers.
    std::string Nodes;
    for (int i = 0; i < kNodeCount; i++) {
      Nodes += "NodeName=" + NodeName(i) + " NodeAddr=" + Machine.Address(i) +
               " CPUs=" + std::to_string(kTasksPerNode) + " State=UNKNOWN\n";
      for (const char* Kind : {"/spool-", "/tmp-"})
        if (mkdir((Directory + Kind + NodeName(i)).c_str(), 0700) != 0) return "cannot make " + Directory + Kind;
    }
    if (mkdir((Directory + "/state").c_str(), 0700) != 0) return "cannot make " + Directory + "/state";
    std::ofstream(Directory + "/cgroup.conf") << "CgroupPlugin=cgroup/v1\n";
    std::ofstream Configuration(this->Configuration());
    // Open MPI names its session directories, in the /tmp that every node
    // shares, after the host name and the job: the job numbers of tests side
    // by side differ.
    Configuration << "ClusterName=gauss\nFirstJobId=" << getpid() * 8L << "\n"
                  << "SlurmctldHost=" << HostName << "(" << Machine.HubAddress() << ")\n"
                  << "SlurmUser=root\nSlurmdUser=root\n"
                  << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << MungeSocket() << "\n"
                  << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                  << "SelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
                  << "SlurmdParameters=config_overrides\nReturnToService=2\nMpiDefault=none\nMailProg=/bin/true\n"
                  << "JobCompType=jobcomp/none\nAccountingStorageType=accounting_storage/none\n"
                  << "StateSaveLocation=" << Directory << "/state\n"
                  << "SlurmdSpoolDir=" << Directory << "/spool-%n\nTmpFS=" << Directory << "/tmp-%n\n"
                  << "SlurmctldPidFile=" << Directory << "/slurmctld.pid\nSlurmdPidFile=" << Directory
                  << "/slurmd-%n.pid\n"
                  << "SlurmctldLogFile=" << Directory << "/slurmctld.log\nSlurmdLogFile=" << Directory
                  << "/slurmd-%n.log\n"
                  << Nodes << "PartitionName=" << kPartition << " Nodes=ALL Default=YES MaxTime=INFINITE State=UP\n";
    return Configuration ? "" : "cannot write " + this->Configuration();
  }

  // Asks the controller for the nodes' states until all are idle.
  std::string WaitForIdleNodes() const {
    std::string Seen;
    auto AllIdle = [&] {
      ProgramRun States = RunProgram(OnLoginHost({"sinfo", "-h", "-N", "-o", "%T"}, {}), "", 20);
      int Idle = 0;
      for (const std::string& State : SplitLines(States.Output)) Idle += State == "idle";
      Seen = States.Output + States.Errors;
      return Idle == kNodeCount;
    };
    if (PollUntil(AllIdle, kStartLimit)) return "";
    return "the nodes did not become idle within " + std::to_string(static_cast<int>(kStartLimit)) +
           " seconds; sinfo said: " + Seen;
  }

  // A task on each node says its host name: each node's own name, "" then.
  std::string CheckHostNames() const {
    ProgramRun Names = RunProgram(
        OnLoginHost({"srun", "-N", std::to_string(kNodeCount), "--ntasks-per-node=1", "-l", "hostname"}, {}), "", 20);
    std::vector<std::string> Lines = SplitLines(Names.Output);
    std::sort(Lines.begin(), Lines.end());
    std::string Expected;
    for (int i = 0; i < kNodeCount; i++) Expected += std::to_string(i) + ": " + NodeName(i) + "\n";
    std::string Seen;
    for (const std::string& Line : Lines) Seen += Line + "\n";
    return Seen == Expected ? ""
                            : "the nodes' tasks gave the host names\n" + Seen + Names.Errors + "\nnot\n" + Expected;
  }

  const NetworkHosts& Machine;
  std::string Directory;
};

// The preloaded clock that makes every run generate the same system.
const std::vector<std::pair<std::string, std::string>> ClockEnvironment = {{"LD_PRELOAD", FAKE_CLOCK_LIBRARY},
                                                                           {"GAUSS_CLOCK", std::to_string(kSeed)}};

// The same system in every process; MPI between the hosts over TCP on their
// eth0, since the libraries would otherwise see one machine and use shared
// memory; Open MPI's launcher refuses root unless told.
std::vector<std::string> RunEnvironment() {
  const std::string Subnet = NetworkHosts::Subnet();
  return {"LD_PRELOAD=" FAKE_CLOCK_LIBRARY, "GAUSS_CLOCK=" + std::to_string(kSeed), "UCX_TLS=tcp,self",
          "UCX_NET_DEVICES=eth0", "OMPI_MCA_pml=ob1", "OMPI_MCA_btl=self,vader,tcp",
          "OMPI_MCA_btl_tcp_if_include=" + Subnet, "OMPI_MCA_oob_tcp_if_include=" + Subnet, "OMPI_ALLOW_RUN_AS_ROOT=1",
          "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
          // Eight processes on two cores: one that waits gives its core up.
          "OMPI_MCA_mpi_yield_when_idle=1"};
}

// This build's launcher inside an allocation, started on the login host.
// The host names here resolve nowhere, so MPICH's launcher is told which
// address, its interface on the bridge, to give its proxies.
std::vector<std::string> LauncherInAllocation() {
  std::vector<std::string> Command = {LauncherPath};
  if (!IsOpenMpi) Command.insert(Command.end(), {"-iface", "br0"});
  for (const auto& [Name, Value] : ClockEnvironment) {
    std::vector<std::string> Options = EnvironmentOptions(Name, Value);
    Command.insert(Command.end(), Options.begin(), Options.end());
  }
  Command.insert(Command.end(), {"-n", std::to_string(kProcCount), STRIPEGAUSS});
  return Command;
}

const std::vector<std::string> Allocation = {"-N", std::to_string(kNodeCount), "-n", std::to_string(kProcCount)};

// One way to start the run: its output, standard error and status.
using Route = ProgramRun (*)(const SlurmCluster& Cluster, const std::string& Directory);

// salloc on the login host; the launcher starts its proxies through srun.
ProgramRun SallocThenLauncher(const SlurmCluster& Cluster, const std::string&) {
  std::vector<std::string> Command = {"salloc", "-Q"};
  Command.insert(Command.end(), Allocation.begin(), Allocation.end());
  std::vector<std::string> Launcher = LauncherInAllocation();
  Command.insert(Command.end(), Launcher.begin(), Launcher.end());
  return RunProgram(Cluster.OnLoginHost(Command, RunEnvironment()), std::to_string(kOrder) + "\n", kHostedRunLimit);
}

// The value of Field ("JobState") in the controller's one-line account of a
// job, "" if it has none.
std::string JobField(const std::string& Account, const std::string& Field) {
  size_t Start = Account.find(" " + Field + "=");
  if (Start == std::string::npos) return "";
  Start += Field.size() + 2;
  return Account.substr(Start, Account.find_first_of(" \n", Start) - Start);
}

// The README's job script, submitted from a directory that holds order.txt;
// it runs on the first node, and its output, standard error with it, is in
// the directory once the controller has the job as ended.
ProgramRun SbatchReadmeJobScript(const SlurmCluster& Cluster, const std::string& Directory) {
  ProgramRun Job;
  const std::string Script = ReadmeJobScript();
  if (Script.empty()) {
    Job.Errors = "README.md has no job script for this build's MPI";
    return Job;
  }
  std::ofstream(Directory + "/order.txt") << kOrder << "\n";
  std::ofstream(Directory + "/job.sh") << Script;
  ProgramRun Submitted = RunProgram(
      Cluster.OnLoginHost({"env", "-C", Directory, "sbatch", "--parsable", "job.sh"}, RunEnvironment()), "", 20);
  if (Submitted.ExitStatus != 0 || Submitted.Output.empty()) return Submitted;
  const std::string Id = SplitLines(Submitted.Output).front();
  // Asked here rather than by sbatch --wait, which looks again after 2, 8
  // and then every 32 seconds.
  std::string Account;
  auto Ended = [&] {
    Account = RunProgram(Cluster.OnLoginHost({"scontrol", "-o", "show", "job", Id}, {}), "", 20).Output;
    const std::string State = JobField(Account, "JobState");
    return !State.empty() && State != "PENDING" && State != "CONFIGURING" && State != "RUNNING" &&
           State != "COMPLETING";
  };
  Job.TimedOut = !PollUntil(Ended, kHostedRunLimit);
  Job.Output = ReadFile(Directory + "/stripegauss-" + Id + ".out");
  if (JobField(Account, "JobState") == "COMPLETED")
    Job.ExitStatus = 0;
  else
    Job.Errors = "the job's account: " + Account;
  return Job;
}

// srun straight into the program: by default it hands its standard input to
// every task; only the root reads it.
ProgramRun SrunToEveryTask(const SlurmCluster& Cluster, const std::string&) {
  std::vector<std::string> Command = {"srun", SrunMpi};
  Command.insert(Command.end(), Allocation.begin(), Allocation.end());
  Command.push_back(STRIPEGAUSS);
  return RunProgram(Cluster.OnLoginHost(Command, RunEnvironment()), std::to_string(kOrder) + "\n", kHostedRunLimit);
}

// srun with standard input for the root only, /dev/null for the others.
ProgramRun SrunToTheRoot(const SlurmCluster& Cluster, const std::string&) {
  std::vector<std::string> Command = {"srun", SrunMpi, "--input=0"};
  Command.insert(Command.end(), Allocation.begin(), Allocation.end());
  Command.push_back(STRIPEGAUSS);
  return RunProgram(Cluster.OnLoginHost(Command, RunEnvironment()), std::to_string(kOrder) + "\n", kHostedRunLimit);
}

struct RouteCase {
  const char* Name;
  Route Start;
};

const RouteCase Routes[] = {{"SallocThenLauncher", SallocThenLauncher},
                            {"SbatchReadmeJobScript", SbatchReadmeJobScript},
                            {"SrunToEveryTask", SrunToEveryTask},
                            {"SrunToTheRoot", SrunToTheRoot}};

// Root, namespaces and the Slurm packages, or why the test cannot run.
std::string MissingPrerequisite(NetworkHosts& Machine) {
  if (geteuid() != 0) return "network namespaces and Slurm's daemons need root";
  if (!IsOpenMpi)
    return "MPICH 4.0 over UCX's TCP transport does not always end MPI_Finalize across hosts (see README.md); the "
           "Open MPI build runs these tests";
  std::string Program =
      MissingProgram({"munged", "slurmctld", "slurmd", "sinfo", "salloc", "sbatch", "srun", "scontrol", "unshare"});
  if (!Program.empty()) return Program + " is not installed (scripts/setup.sh installs Slurm and munge)";
  std::string Problem = Machine.AddHub();
  return Problem.empty() ? "" : "no network namespaces here: " + Problem;
}

// The same system's run on this machine alone.
ProgramRun RunOnOneHost() {
  return RunProgram(LaunchCommand(kProcCount, {STRIPEGAUSS}, ClockEnvironment), std::to_string(kOrder) + "\n", 60);
}

void PrintTo(const RouteCase& Case, std::ostream* pStream) { *pStream << Case.Name; }

// A cluster of its own for each test: its hosts built and its daemons
// started, every node idle; skipped where it cannot be had.
class SlurmJobTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string Missing = MissingPrerequisite(Machine);
    if (!Missing.empty()) GTEST_SKIP() << Missing;
    ASSERT_EQ(Machine.Build(), "");
    std::string Problem = Cluster.Start();
    ASSERT_EQ(Problem, "") << Cluster.Logs();
  }

  NetworkHosts Machine{kNodeCount};
  SlurmCluster Cluster{Machine};
};

class SlurmRouteTest : public SlurmJobTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(SlurmRouteTest, PrintsWhatOneHostPrints) {
  long SentBefore = Machine.SentBytes(0);
  ProgramRun Hosted = GetParam().Start(Cluster, Machine.WorkDirectory());
  long Sent = Machine.SentBytes(0) - SentBefore;
  ExpectOutputOfOneHost(Hosted, RunOnOneHost(), kHostedRunLimit);
  EXPECT_EQ(Hosted.Errors, "");
  // The root's node sent at least the stripes of the processes on the other
  // node.
  EXPECT_GE(Sent, 8L * kOrder * (kOrder / kProcCount) * kTasksPerNode)
      << "the stripes did not travel between the nodes";
  if (HasFailure()) std::printf("%s", Cluster.Logs().c_str());
}

INSTANTIATE_TEST_SUITE_P(Routes, SlurmRouteTest, testing::ValuesIn(Routes),
                         [](const testing::TestParamInfo<RouteCase>& Info) { return std::string(Info.param.Name); });

// The process of this cluster's job with the given task number, -1 if none.
pid_t FindTask(const std::string& Configuration, int Task) {
  char Program[PATH_MAX];
  if (realpath(STRIPEGAUSS, Program) == nullptr) return -1;
  DIR* pProc = opendir("/proc");
  if (pProc == nullptr) return -1;
  pid_t Found = -1;
  while (dirent* pEntry = readdir(pProc)) {
    pid_t Process = atoi(pEntry->d_name);
    char Executable[PATH_MAX];
    ssize_t Length =
        Process > 0 ? readlink(("/proc/" + std::to_string(Process) + "/exe").c_str(), Executable, sizeof Executable - 1)
                    : -1;
    if (Length <= 0) continue;
    Executable[Length] = '\0';
    if (std::string(Executable) == Program && EnvironmentValueOf(Process, "SLURM_CONF") == Configuration &&
        EnvironmentValueOf(Process, "SLURM_PROCID") == std::to_string(Task))
      Found = Process;
  }
  closedir(pProc);
  return Found;
}

// srun --pty puts the root on the user's terminal and gives the other tasks
// /dev/null: the root reads the order from the terminal and, once the
// others have ended, waits for a key.
TEST_F(SlurmJobTest, SrunPtyWaitsForAKeyOnTheRootOnly) {
  std::vector<std::string> Command = {"srun", SrunMpi, "--pty"};
  Command.insert(Command.end(), Allocation.begin(), Allocation.end());
  Command.push_back(STRIPEGAUSS);
  // The terminal runner takes a path; env finds ip on the search path.
  Command = Cluster.OnLoginHost(Command, RunEnvironment());
  Command.insert(Command.begin(), "/usr/bin/env");
  TerminalRun Run = StartOnTerminal(Command);
  bool Prompted = Run.ReadUntil("vector: ", kHostedRunLimit);
  if (Prompted && write(Run.Master, "120\n", 4) != 4) Prompted = false;
  bool Finished = Prompted && Run.ReadUntil("Time of execution:", kHostedRunLimit);
  if (Finished) {
    Run.Output.erase(0, Run.Output.find("Time of execution:"));
    Finished = Run.ReadUntil("\r\n", kHostedRunLimit);
  }
  ASSERT_TRUE(Finished) << Run.Output.substr(Run.Output.size() > 2000 ? Run.Output.size() - 2000 : 0);

  // The root reads its terminal while the others have ended; the terminal
  // is kept drained meanwhile.
  auto RootReads = [&] { return IsBlockedReading(FindTask(Cluster.Configuration(), 0), STDIN_FILENO); };
  auto OthersEnded = [&] {
    for (int Task = 1; Task < kProcCount; Task++)
      if (FindTask(Cluster.Configuration(), Task) != -1) return false;
    return true;
  };
  PollUntil(
      [&] {
        Run.ReadUntil("\x01", 0.01);
        return RootReads() && OthersEnded();
      },
      20);
  EXPECT_TRUE(RootReads()) << "the root is not waiting for a key";
  for (int Task = 1; Task < kProcCount; Task++)
    EXPECT_EQ(FindTask(Cluster.Configuration(), Task), -1) << "task " << Task << " did not end";
  if (write(Run.Master, "\n", 1) == 1) {
    EXPECT_EQ(Run.Wait(kHostedRunLimit), 0) << "the run did not end after the key";
  }
  Run.Close();
  if (HasFailure()) std::printf("%s", Cluster.Logs().c_str());
}

}  // namespace

namespace {

// srun without this build's MPI plugin, where the site's MpiDefault is none:
// no task learns of the others. Each must end at once with status 1 rather
// than solve the system eight times over or wait, and only task 0 says why.
TEST_F(SlurmJobTest, SrunWithoutThePluginEndsEveryTaskWithOneLine) {
  std::vector<std::string> Command = {"srun", "-Q"};
  Command.insert(Command.end(), Allocation.begin(), Allocation.end());
  Command.push_back(STRIPEGAUSS);
  ProgramRun Run =
      RunProgram(Cluster.OnLoginHost(Command, RunEnvironment()), std::to_string(kOrder) + "\n", kHostedRunLimit);
  ASSERT_FALSE(Run.TimedOut) << "standard output:\n" << Run.Output << "standard error:\n" << Run.Errors;
  EXPECT_EQ(Run.ExitStatus, 1);
  EXPECT_EQ(Run.Output, "");
  // srun's own lines name each node's tasks and their status.
  std::string Errors;
  for (const std::string& Line : SplitLines(Run.Errors))
    if (Line.rfind("srun: error: ", 0) != 0 || Line.find(": Exited with exit code 1") == std::string::npos)
      Errors += Line + "\n";
  EXPECT_EQ(Errors, ForeignLauncherMessage(kProcCount));
}

}  // namespace
