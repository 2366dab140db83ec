#include "BrokenOutput.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

void PrintTo(const BrokenOutput& Case, std::ostream* pStream) { *pStream << Case.pName; }

const std::vector<BrokenOutput> BrokenOutputs = {
    {"DevFull", "exec > /dev/full;", "No space left on device", false, false},
    {"Closed", "exec >&-;", "Bad file descriptor", false, false},
    // The reader ends at once; the output is far more than the pipe holds.
    {"ReaderGone", "trap '' PIPE; exec > >(exec true);", "Broken pipe", false, false},
    // ulimit -f counts blocks of 1024 bytes; the program ignores SIGXFSZ
    // itself. MPI's shared-memory files would be cut too.
    {"FileSizeLimit", "ulimit -f 64; exec > \"$1/out\";", "File too large", false, true},
    {"FullFileSystem",
     "mkdir \"$1/small\" && mount -t tmpfs -o size=64k gauss-full \"$1/small\" && exec > \"$1/small/out\";",
     "No space left on device", true, false},
};

std::vector<std::string> WithBrokenOutput(const BrokenOutput& Case, const std::string& Script,
                                          const std::string& Program, const std::string& Directory,
                                          const std::string& Extra) {
  std::vector<std::string> Command;
  // The private mount namespace keeps the case's mount out of the rest of the system.
  if (Case.OwnMountNamespace) Command = {"unshare", "-m"};
  // Only Setup and Script are parsed as shell code. The three arguments after them become "$0",
  // "$1" and "$2", so Extra is passed even when it is empty.
  Command.insert(Command.end(), {"bash", "-c", Case.Setup + " " + Script, Program, Directory, Extra});
  return Command;
}

std::string OutputFailureMessage(const BrokenOutput& Case) {
  return "Error: standard output: " + Case.Cause + "; the output is incomplete.\n";
}
