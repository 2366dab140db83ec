/*
 * Helpers shared by tests: expected texts, a temporary directory that lives as long as its object,
 * and a search for the largest problem order that a memory limit admits. The search gets its runs
 * from the caller's function and reports by text, where an empty string means success.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "FormatField.h"

const char kSerialDialogue[] = "Serial Gauss algorithm for solving linear systems\n\nEnter size: ";
const char kParallelBanner[] = " Parallel Gauss algorithm for solving linear systems\n";
const char kParallelPrompt[] = "\nEnter the size of the matrix and the vector: ";

std::string FieldsText(const double* pValues, int Count) {
  std::string Text;
  char Field[kFieldCapacity];
  for (int i = 0; i < Count; i++) Text.append(Field, FormatField(Field, pValues[i]));
  return Text;
}

ScratchDirectory::ScratchDirectory() {
  const char* pTemporary = getenv("TMPDIR");
  std::string Template = std::string(pTemporary != nullptr ? pTemporary : "/tmp") + "/gauss-test-XXXXXX";
  // mkdtemp replaces the X characters in place. If it fails, Path stays empty and the destructor
  // removes nothing.
  if (mkdtemp(&Template[0]) != nullptr) Path = Template;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code Ignored;
  // The error_code overload reports a failure without throwing, which a destructor must not do.
  if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
}

void PrintTo(const InterruptCase& Case, std::ostream* pStream) { *pStream << Case.pName; }

// Bisects between an order that must be accepted and one that must be refused.
std::string ProblemAtTheMemoryBoundary(const std::function<ProgramRun(int)>& RunOrder, int Low, int High) {
  const std::regex Figures("needs ([0-9]+) MiB.*, more than the ([0-9]+) MiB that may be used");
  std::string Problem;
  // Whether the order was accepted; sets Problem on any other end.
  auto Accepts = [&](int Order) {
    ProgramRun Run = RunOrder(Order);
    std::smatch Match;
    if (!Run.TimedOut && Run.ExitStatus == 0 && Run.Errors.empty()) return true;
    // A refusal counts only if its own figures justify it: needing 512 MiB with 512 usable is a
    // problem.
    if (!Run.TimedOut && Run.ExitStatus == 1 && std::regex_search(Run.Errors, Match, Figures) &&
        std::stoll(Match[1]) > std::stoll(Match[2]))
      return false;
    Problem = "order " + std::to_string(Order) + (Run.TimedOut ? " did not end" : "") + ": status " +
              std::to_string(Run.ExitStatus) + ", signal " + std::to_string(Run.Signal) +
              ", standard error: " + Run.Errors;
    return false;
  };
  if (!Accepts(Low)) return Problem.empty() ? "order " + std::to_string(Low) + " was refused" : Problem;
  if (Accepts(High)) return "order " + std::to_string(High) + " was accepted";
  // Low stays accepted and High refused. From 100 and 108 the first probe is 104; if accepted, the
  // next is 106.
  while (Problem.empty() && High - Low > 1) {
    const int Middle = Low + (High - Low) / 2;
    (Accepts(Middle) ? Low : High) = Middle;
  }
  // What is left under a limit may differ from run to run (the MPI
  // library's own mappings), so these may be refused too.
  for (int Order = Low - 1; Problem.empty() && Order >= Low - 3; Order--) Accepts(Order);
  return Problem;
}
