#ifndef GAUSS_BROKEN_OUTPUT_H
#define GAUSS_BROKEN_OUTPUT_H

#include <string>
#include <vector>

// A way to break a program's standard output before it starts, as bash
// commands run ahead of it, with the cause that the program must name.
struct BrokenOutput {
  const char* pName;
  std::string Setup;       // bash commands; "$1" is a scratch directory
  std::string Cause;       // strerror's text for the failure
  bool OwnMountNamespace;  // Setup mounts, so it runs under unshare -m (root only)
  bool HarmsMpi;           // Setup also breaks MPI's own files
};

void PrintTo(const BrokenOutput& Case, std::ostream* pStream);

// /dev/full, a closed descriptor, a pipe whose reader has gone with SIGPIPE
// ignored, a file size limit of 64 KiB, and a file system of 64 KiB that
// fills up.
extern const std::vector<BrokenOutput> BrokenOutputs;

// The command that runs Setup in a bash (under unshare -m where the case
// mounts) and then Script, in which "$0" is Program and "$1" Directory, and
// "$2" on Extra.
std::vector<std::string> WithBrokenOutput(const BrokenOutput& Case, const std::string& Script,
                                          const std::string& Program, const std::string& Directory,
                                          const std::string& Extra = "");

// The message with which a program reports the failed write.
std::string OutputFailureMessage(const BrokenOutput& Case);

#endif
