#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>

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
  if (mkdtemp(&Template[0]) != nullptr) Path = Template;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code Ignored;
  if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
}

void PrintTo(const InterruptCase& Case, std::ostream* pStream) { *pStream << Case.pName; }
