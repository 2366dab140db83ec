// stripegauss's elimination and back substitution, on 1 to 5 processes
// under the MPI launcher, against the literal elimination bit for bit
// (StripeEliminationCheck.cpp): orders at the engine's edges, spread updates
// over several column panels, and columns without a pivot inside blocks and
// groups, with every group length.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Launcher.h"
#include "ProgramRunner.h"

namespace {

struct CheckRun {
  const char* pSuite;
  int ProcCount;
};

void PrintTo(const CheckRun& Check, std::ostream* pOut) { *pOut << Check.pSuite << " on " << Check.ProcCount; }

class StripeElimination : public testing::TestWithParam<CheckRun> {};

TEST_P(StripeElimination, EqualsTheLiteralEliminationBitForBit) {
  const CheckRun& Check = GetParam();
  const ProgramRun Run = RunProgram(LaunchCommand(Check.ProcCount, {STRIPE_ELIMINATION_CHECK, Check.pSuite}), "", 600);
  EXPECT_FALSE(Run.TimedOut);
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Errors;
  EXPECT_NE(Run.Output.find(" solves, the same bits\n"), std::string::npos) << Run.Output << Run.Errors;
}

INSTANTIATE_TEST_SUITE_P(Suites, StripeElimination,
                         testing::Values(CheckRun{"edges", 1}, CheckRun{"edges", 2}, CheckRun{"edges", 3},
                                         CheckRun{"edges", 4}, CheckRun{"edges", 5}, CheckRun{"larger", 2},
                                         CheckRun{"larger", 3}, CheckRun{"singular", 2}, CheckRun{"singular", 3}),
                         [](const testing::TestParamInfo<CheckRun>& Info) {
                           return std::string(Info.param.pSuite) + "On" + std::to_string(Info.param.ProcCount);
                         });

}  // namespace
