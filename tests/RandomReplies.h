#ifndef GAUSS_RANDOM_REPLIES_H
#define GAUSS_RANDOM_REPLIES_H

#include <string>
#include <vector>

#include "ProgramRunner.h"

// What a program must do with a reply to its order prompt.
struct ReplyVerdict {
  int Order = -1;       // the order to solve, or -1 for a refused reply
  std::string Message;  // for a refused reply: the whole of standard error
};

// The verdict on Reply by the rules of the prompt, written out here on their
// own: after blanks and empty lines, the reply's line must hold an optional
// sign and decimal digits, then blanks only, and the number must lie from 0
// to 46340; only blanks or nothing is the end of input. A refused reply is
// quoted in its message.
ReplyVerdict JudgeReply(const std::string& Reply);

// Count random replies drawn from a generator seeded with Seed: random
// bytes, numbers with signs, blanks and junk, numbers beyond int and edge
// values, each kind as likely. None is a valid order above kMaxRunOrder, so
// that every accepted run stays short.
std::vector<std::string> RandomReplies(unsigned Seed, int Count, int kMaxRunOrder);

// What is wrong with Run, the run of a reply of Verdict, or "" if nothing.
// A refused reply must end with status 1, having printed Dialogue and
// Verdict.Message only; an accepted one with status 0 and nothing on
// standard error, Solved telling whether its output holds the solution, or
// with status 2 and the message of a singular system.
std::string ReplyRunProblem(const ProgramRun& Run, const ReplyVerdict& Verdict, const std::string& Dialogue,
                            bool Solved);

// Reply in double quotes with C escapes, for a failure message.
std::string QuotedReply(const std::string& Reply);

#endif
