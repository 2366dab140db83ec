// The installed programs: `cmake --install` into a prefix of the test's own,
// the programs run from there, and the Debian packages that CPack builds,
// which lintian finds nothing wrong with.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

#include "Launcher.h"
#include "ProgramRunner.h"
#include "TestSupport.h"

namespace {

// The files below Directory, one "./path" (a link "./path -> target") per
// line, sorted.
std::string FilesBelow(const std::string& Directory) {
  return RunProgram({"sh", "-c", "cd \"$0\" && find . -type f -printf '%p\\n' -o -type l -printf '%p -> %l\\n' | sort",
                     Directory},
                    "")
      .Output;
}

// What a flavour's files are called: stripegauss.mpich, gauss-solvers-mpich.
std::string Flavoured(const std::string& Name) { return Name + MpiName; }

TEST(InstallTest, InstallsBothProgramsAndNothingElseAndTheyRun) {
  ScratchDirectory Prefix;
  ProgramRun Install = RunProgram({"cmake", "--install", BUILD_DIR, "--prefix", Prefix.Path}, "", 60);
  ASSERT_EQ(Install.ExitStatus, 0) << Install.Output << Install.Errors;
  const std::string Doc = "./share/doc/" + Flavoured("gauss-solvers-"), Page = Flavoured("stripegauss.") + ".1.gz";
  EXPECT_EQ(FilesBelow(Prefix.Path),
            "./bin/singlegauss\n./bin/stripegauss -> " + Flavoured("stripegauss.") + "\n./bin/" +
                Flavoured("stripegauss.") + "\n" + Doc + "/changelog.gz\n" + Doc +
                "/copyright\n./share/doc/gauss-solvers-serial/changelog.gz\n"
                "./share/doc/gauss-solvers-serial/copyright\n./share/man/man1/singlegauss.1.gz\n"
                "./share/man/man1/stripegauss.1.gz -> " +
                Page + "\n./share/man/man1/" + Page + "\n");

  // A drawn system of order 4 is singular now and then (status 2).
  ProgramRun Serial = RunProgram({Prefix.Path + "/bin/singlegauss"}, "4\n", 30);
  EXPECT_TRUE(Serial.ExitStatus == 0 || Serial.ExitStatus == 2) << Serial.Errors;
  EXPECT_NE(Serial.Output.find("Initial Matrix"), std::string::npos) << Serial.Output;
  ProgramRun Parallel = RunProgram(LaunchCommand(2, {Prefix.Path + "/bin/stripegauss"}), "4\n", 60);
  EXPECT_TRUE(Parallel.ExitStatus == 0 || Parallel.ExitStatus == 2) << Parallel.Errors;
  EXPECT_NE(Parallel.Output.find(" ProcRank = 1 "), std::string::npos) << Parallel.Output;
}

// The path of the one package below Directory whose name starts with Name.
std::string PackageIn(const std::string& Directory, const std::string& Name) {
  std::string Package = RunProgram({"sh", "-c", "ls \"$0\"/\"$1\"_*.deb", Directory, Name}, "").Output;
  if (!Package.empty()) Package.pop_back();
  return Package;
}

// The files (not directories) of Package, one per line.
std::string ContentsOf(const std::string& Package) {
  return RunProgram({"sh", "-c", "dpkg-deb -c \"$0\" | awk '$1 !~ /^d/ {print $NF}'", Package}, "").Output;
}

// singlegauss in gauss-solvers-serial, which either flavour's build makes
// alike; stripegauss.mpich (.openmpi) in the flavour's package, which the
// other flavour's can stand beside, the plain name its alternative.
TEST(InstallTest, DebianPackagesInstallSideBySideAndNeedTheirMpi) {
  ScratchDirectory Packages;
  ProgramRun Pack = RunProgram({"sh", "-c", "cd \"$0\" && cpack -G DEB -B \"$1\"", BUILD_DIR, Packages.Path}, "", 120);
  ASSERT_EQ(Pack.ExitStatus, 0) << Pack.Output << Pack.Errors;
  const std::string Serial = PackageIn(Packages.Path, "gauss-solvers-serial");
  const std::string Parallel = PackageIn(Packages.Path, Flavoured("gauss-solvers-"));
  ASSERT_FALSE(Serial.empty() || Parallel.empty()) << Pack.Output;

  EXPECT_EQ(ContentsOf(Serial),
            "./usr/bin/singlegauss\n./usr/share/doc/gauss-solvers-serial/changelog.gz\n"
            "./usr/share/doc/gauss-solvers-serial/copyright\n./usr/share/man/man1/singlegauss.1.gz\n");
  const std::string Doc = "./usr/share/doc/" + Flavoured("gauss-solvers-");
  EXPECT_EQ(ContentsOf(Parallel), "./usr/bin/" + Flavoured("stripegauss.") + "\n" + Doc + "/changelog.gz\n" + Doc +
                                      "/copyright\n./usr/share/man/man1/" + Flavoured("stripegauss.") + ".1.gz\n");
  const std::string Alternative =
      RunProgram({"sh", "-c", "dpkg-deb -I \"$0\" postinst | tr -s ' \\\\\\n' ' '", Parallel}, "").Output;
  EXPECT_NE(Alternative.find("update-alternatives --install /usr/bin/stripegauss stripegauss /usr/bin/" +
                             Flavoured("stripegauss.")),
            std::string::npos)
      << Alternative;

  const bool IsOpenMpi = std::string(MpiName) == "openmpi";
  const std::string Depends = RunProgram({"dpkg-deb", "-f", Parallel, "Depends"}, "").Output;
  for (const char* pNeeded : {IsOpenMpi ? "openmpi-bin" : "mpich", IsOpenMpi ? "libopenmpi3" : "libmpich12", "libc6",
                              "gauss-solvers-serial (="})
    EXPECT_NE(Depends.find(pNeeded), std::string::npos) << pNeeded << " missing from " << Depends;

  if (access("/usr/bin/lintian", X_OK) != 0) GTEST_SKIP() << "no lintian (scripts/setup.sh installs it for the tests)";
  std::vector<std::string> Command = {"lintian", "--no-cfg", "--fail-on", "error,warning"};
#ifndef GAUSS_SANITIZED
  // Its pedantic tags and notes too, hardening among them, which the
  // sanitizers' build goes without.
  Command.insert(Command.end(), {"--pedantic", "--display-info"});
#endif
  Command.insert(Command.end(), {Serial, Parallel});
  ProgramRun Lint = RunProgram(Command, "", 600);
  EXPECT_EQ(Lint.ExitStatus, 0) << Lint.Output << Lint.Errors;
  EXPECT_EQ(Lint.Output.find(": "), std::string::npos) << Lint.Output;
}

}  // namespace
