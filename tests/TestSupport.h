#ifndef GAUSS_TEST_SUPPORT_H
#define GAUSS_TEST_SUPPORT_H

// What the tests of the built programs share.

#include <functional>
#include <ostream>
#include <string>

#include "ProgramRunner.h"

// The programs' own texts up to the answer to the prompt.
extern const char kSerialDialogue[];  // singlegauss's banner and prompt
extern const char kParallelBanner[];
extern const char kParallelPrompt[];

// The bound of each wait for something a program shows, in seconds: it comes
// within a fraction of a second on an idle machine.
constexpr double kWaitLimit = 30;

// Count values as the programs print them, one field each.
std::string FieldsText(const double* pValues, int Count);

// A fresh directory under the temporary directory, removed with everything
// in it when the scratch directory goes out of scope.
struct ScratchDirectory {
  std::string Path;
  ScratchDirectory();
  ~ScratchDirectory();
};

// Ctrl-C where a program waits for the user.
struct InterruptCase {
  const char* pName;
  std::string Reply;      // typed before Ctrl-C, if anything
  std::string WaitsFrom;  // the text after which the program waits
};

void PrintTo(const InterruptCase& Case, std::ostream* pStream);

// Runs of a program under a memory limit, RunOrder(Order) each, for orders
// from Low (which must solve) to High (which must be refused): finds the
// largest order that the memory check accepts by bisection and runs the
// three below it too. Every run must solve with status 0, or be refused by
// the check with status 1 and a need that reads larger than what may be
// used; "" when all do, else what the first that did not showed.
std::string ProblemAtTheMemoryBoundary(const std::function<ProgramRun(int)>& RunOrder, int Low, int High);

#endif
