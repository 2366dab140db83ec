#ifndef GAUSS_TEST_SUPPORT_H
#define GAUSS_TEST_SUPPORT_H

// What the tests of the built programs share.

#include <ostream>
#include <string>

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

#endif
