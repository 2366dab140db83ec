// The programs of a build that picks its tile kernel as it starts, through
// every kernel: natively the widest that this processor has, and under
// Debian's qemu-user as processors without AVX (Nehalem) and without AVX-512
// (max, which has AVX2). Each kernel keeps its contract, and the programs
// print the same bits as they do natively; so does singlegauss built for
// another architecture, aarch64, by Debian's cross compiler, under qemu-user.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

#include "Launcher.h"
#include "ProgramRunner.h"
#include "TestSupport.h"

namespace {

constexpr double kRunTimeLimit = 300;  // seconds; emulated runs are some ten times slower
constexpr const char* kQemu = "/usr/bin/qemu-x86_64";

struct KernelCase {
  const char* pName;
  const char* pQemuCpu;  // nullptr: natively
};

void PrintTo(const KernelCase& Case, std::ostream* pStream) { *pStream << Case.pName; }

const KernelCase kNative = {"native", nullptr};

// The kernel that a run of Case should pick.
std::string ExpectedKernel(const KernelCase& Case) {
  if (Case.pQemuCpu != nullptr) return std::string(Case.pQemuCpu) == "max" ? "AVX2" : "portable";
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return "AVX-512";
  return __builtin_cpu_supports("avx2") ? "AVX2" : "portable";
}

// Arguments on the processor of Case, with clock() pinned (in the guest
// under qemu, so that the emulator keeps its own).
std::vector<std::string> CommandOf(const KernelCase& Case, const std::vector<std::string>& Arguments) {
  std::vector<std::string> Command = {"env", "LD_PRELOAD=" FAKE_CLOCK_LIBRARY};
  if (Case.pQemuCpu != nullptr) Command = {kQemu, "-cpu", Case.pQemuCpu, "-E", "LD_PRELOAD=" FAKE_CLOCK_LIBRARY};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return Command;
}

// The output without its line of the time taken, which differs from run to run.
std::string WithoutTime(const std::string& Output) {
  std::string Kept;
  for (const std::string& Line : SplitLines(Output))
    if (Line.rfind(" Time", 0) != 0) Kept += Line + "\n";
  return Kept;
}

// Orders that leave a part of a tile, of a block and of a group; the systems
// of some seeds are singular, which the runs must agree on too.
struct SystemCase {
  int Order;
  long Seed;
};
const SystemCase kSystems[] = {{1, 3}, {7, 11}, {130, 5}, {517, 7}};

ProgramRun RunSingleGauss(const KernelCase& Case, const SystemCase& System) {
  return RunProgram(CommandOf(Case, {SINGLEGAUSS}), std::to_string(System.Order) + "\n", kRunTimeLimit,
                    {"GAUSS_CLOCK=" + std::to_string(System.Seed)});
}

// Both MPIs copy large messages between processes with a system call that
// qemu-user lacks (process_vm_readv). Open MPI falls back on another way
// only when told to; UCX, below MPICH, falls back on its TCP transport, over
// which MPICH 4.0 does not always finish MPI_Finalize (see README.md): under
// load one process waited at the launcher while the other spun for good,
// 1 run in 5. Kept to shared memory, it carries the large messages in
// copies of its own.
ProgramRun RunStripeGauss(const KernelCase& Case, const SystemCase& System) {
  std::vector<std::pair<std::string, std::string>> Environment = {{"GAUSS_CLOCK", std::to_string(System.Seed)}};
  if (Case.pQemuCpu != nullptr) {
    Environment.push_back({"OMPI_MCA_btl_vader_single_copy_mechanism", "none"});
    Environment.push_back({"UCX_TLS", "self,sm"});
  }
  return RunProgram(LaunchCommand(2, CommandOf(Case, {STRIPEGAUSS}), Environment), std::to_string(System.Order) + "\n",
                    kRunTimeLimit);
}

void ExpectSameRun(const ProgramRun& Run, const ProgramRun& Native, const SystemCase& System) {
  ASSERT_FALSE(Run.TimedOut) << "order " << System.Order << ": " << Run.Output.size() << " bytes printed, "
                             << Run.Errors;
  EXPECT_EQ(Run.ExitStatus, Native.ExitStatus) << "order " << System.Order << ": " << Run.Errors;
  EXPECT_EQ(Run.Errors, Native.Errors) << "order " << System.Order;
  EXPECT_TRUE(WithoutTime(Run.Output) == WithoutTime(Native.Output))
      << "order " << System.Order << ": the output differs from the native run's";
}

class TileKernels : public testing::TestWithParam<KernelCase> {
 protected:
  void SetUp() override {
    if (GetParam().pQemuCpu != nullptr && access(kQemu, X_OK) != 0)
      GTEST_SKIP() << kQemu << " is missing (Debian's qemu-user, which scripts/setup.sh installs for the tests)";
  }
};

TEST_P(TileKernels, PicksTheWidestKernelOfTheProcessor) {
  ProgramRun Run = RunProgram(CommandOf(GetParam(), {TILE_KERNEL_NAME}), "", kRunTimeLimit);
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Errors;
  EXPECT_EQ(Run.Output, ExpectedKernel(GetParam()) + "\n");
}

TEST_P(TileKernels, KernelKeepsItsContract) {
  ProgramRun Run =
      RunProgram(CommandOf(GetParam(), {ENGINE_TESTS, "--gtest_filter=UpdateTrailingTile.*"}), "", kRunTimeLimit);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Output << Run.Errors;
}

TEST_P(TileKernels, SingleGaussPrintsTheNativeBits) {
  for (const SystemCase& System : kSystems)
    ExpectSameRun(RunSingleGauss(GetParam(), System), RunSingleGauss(kNative, System), System);
}

TEST_P(TileKernels, StripeGaussPrintsTheNativeBits) {
  for (const SystemCase& System : kSystems)
    ExpectSameRun(RunStripeGauss(GetParam(), System), RunStripeGauss(kNative, System), System);
}

// The standard variables of a cross build for aarch64 with Debian's cross
// compiler; no MPI for aarch64 is installed, so the build is singlegauss's
// alone, which configuring says.
constexpr const char* kCrossCompiler = "/usr/bin/aarch64-linux-gnu-g++";
constexpr const char* kQemuAarch64 = "/usr/bin/qemu-aarch64";
constexpr const char* kAarch64Libraries = "/usr/aarch64-linux-gnu";  // the cross C library, for qemu
constexpr double kCrossBuildLimit = 900;                             // seconds

TEST(OtherArchitecture, SingleGaussForAarch64PrintsTheNativeBits) {
  if (access(kCrossCompiler, X_OK) != 0)
    GTEST_SKIP() << kCrossCompiler << " is missing (Debian's g++-aarch64-linux-gnu, which scripts/setup.sh installs "
                 << "for the tests on other architectures than aarch64)";
  if (access(kQemuAarch64, X_OK) != 0)
    GTEST_SKIP() << kQemuAarch64 << " is missing (Debian's qemu-user, which scripts/setup.sh installs for the tests)";
  ScratchDirectory Build;
  ProgramRun Configured = RunProgram(
      {"cmake", "-S", SOURCE_DIR, "-B", Build.Path, "-DCMAKE_SYSTEM_NAME=Linux", "-DCMAKE_SYSTEM_PROCESSOR=aarch64",
       "-DCMAKE_C_COMPILER=/usr/bin/aarch64-linux-gnu-gcc", std::string("-DCMAKE_CXX_COMPILER=") + kCrossCompiler},
      "", kCrossBuildLimit);
  ASSERT_EQ(Configured.ExitStatus, 0) << Configured.Output << Configured.Errors;
  EXPECT_NE(Configured.Errors.find("building singlegauss alone, without stripegauss"), std::string::npos)
      << Configured.Errors;
  ProgramRun Built = RunProgram(
      {"cmake", "--build", Build.Path, "-j", "2", "--target", "singlegauss", "gauss_fake_clock"}, "", kCrossBuildLimit);
  ASSERT_EQ(Built.ExitStatus, 0) << Built.Output << Built.Errors;
  const std::vector<std::string> Emulated = {kQemuAarch64,
                                             "-L",
                                             kAarch64Libraries,
                                             "-E",
                                             "LD_PRELOAD=" + Build.Path + "/tests/libgauss_fake_clock.so",
                                             Build.Path + "/serial/singlegauss"};
  for (const SystemCase& System : kSystems) {
    ProgramRun Run = RunProgram(Emulated, std::to_string(System.Order) + "\n", kRunTimeLimit,
                                {"GAUSS_CLOCK=" + std::to_string(System.Seed)});
    ExpectSameRun(Run, RunSingleGauss(kNative, System), System);
  }
}

INSTANTIATE_TEST_SUITE_P(Processors, TileKernels,
                         testing::Values(kNative, KernelCase{"Nehalem", "Nehalem"}, KernelCase{"max", "max"}),
                         [](const testing::TestParamInfo<KernelCase>& Info) { return Info.param.pName; });

}  // namespace
