// The installed programs: `cmake --install` into a prefix of the test's own,
// the programs run from there, and the Debian package that CPack builds.
#include <gtest/gtest.h>

#include <string>

#include "Launcher.h"
#include "ProgramRunner.h"
#include "TestSupport.h"

namespace {

// The files below Directory, one "./path" per line, sorted.
std::string FilesBelow(const std::string& Directory) {
  return RunProgram({"sh", "-c", "cd \"$0\" && find . -type f | sort", Directory}, "").Output;
}

TEST(InstallTest, InstallsBothProgramsAndNothingElseAndTheyRun) {
  ScratchDirectory Prefix;
  ProgramRun Install = RunProgram({"cmake", "--install", BUILD_DIR, "--prefix", Prefix.Path}, "", 60);
  ASSERT_EQ(Install.ExitStatus, 0) << Install.Output << Install.Errors;
  EXPECT_EQ(FilesBelow(Prefix.Path), "./bin/singlegauss\n./bin/stripegauss\n");

  // A drawn system of order 4 is singular now and then (status 2).
  ProgramRun Serial = RunProgram({Prefix.Path + "/bin/singlegauss"}, "4\n", 30);
  EXPECT_TRUE(Serial.ExitStatus == 0 || Serial.ExitStatus == 2) << Serial.Errors;
  EXPECT_NE(Serial.Output.find("Initial Matrix"), std::string::npos) << Serial.Output;
  ProgramRun Parallel = RunProgram(LaunchCommand(2, {Prefix.Path + "/bin/stripegauss"}), "4\n", 60);
  EXPECT_TRUE(Parallel.ExitStatus == 0 || Parallel.ExitStatus == 2) << Parallel.Errors;
  EXPECT_NE(Parallel.Output.find(" ProcRank = 1 "), std::string::npos) << Parallel.Output;
}

TEST(InstallTest, DebianPackageHoldsBothProgramsAndNeedsItsMpi) {
  ScratchDirectory Packages;
  ProgramRun Pack = RunProgram({"sh", "-c", "cd \"$0\" && cpack -G DEB -B \"$1\"", BUILD_DIR, Packages.Path}, "", 120);
  ASSERT_EQ(Pack.ExitStatus, 0) << Pack.Output << Pack.Errors;
  std::string Package =
      RunProgram({"sh", "-c", "ls \"$0\"/gauss-solvers-" + std::string(MpiName) + "_*.deb", Packages.Path}, "").Output;
  ASSERT_FALSE(Package.empty()) << Pack.Output;
  Package.pop_back();
  ProgramRun Contents = RunProgram({"sh", "-c", "dpkg-deb -c \"$0\" | awk '$1 !~ /^d/ {print $NF}'", Package}, "");
  EXPECT_EQ(Contents.Output, "./usr/bin/singlegauss\n./usr/bin/stripegauss\n") << Contents.Errors;
  const std::string Depends = RunProgram({"dpkg-deb", "-f", Package, "Depends"}, "").Output;
  const bool IsOpenMpi = std::string(MpiName) == "openmpi";
  for (const char* pNeeded : {IsOpenMpi ? "openmpi-bin" : "mpich", IsOpenMpi ? "libopenmpi3" : "libmpich12", "libc6"})
    EXPECT_NE(Depends.find(pNeeded), std::string::npos) << pNeeded << " missing from " << Depends;
}

}  // namespace
