#include "RandomReplies.h"

#include <climits>
#include <cstdio>
#include <random>

namespace {
const char Accepted[] = "; the size must be a whole number from 0 to 46340.\n";

bool IsBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\v' || Character == '\f' ||
         Character == '\r';
}

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }
}  // namespace

ReplyVerdict JudgeReply(const std::string& Reply) {
  ReplyVerdict Verdict;
  size_t i = 0;
  while (i < Reply.size() && IsBlank(Reply[i])) i++;
  if (i == Reply.size()) {
    Verdict.Message = std::string("Error: no size was given (end of input)") + Accepted;
    return Verdict;
  }
  bool Negative = Reply[i] == '-';
  if (Reply[i] == '-' || Reply[i] == '+') i++;
  if (i == Reply.size() || !IsDigit(Reply[i])) {
    Verdict.Message = std::string("Error: the reply is not a number") + Accepted;
    return Verdict;
  }
  // Magnitude up to LLONG_MAX + 1, the magnitude of LLONG_MIN.
  const unsigned long long Limit = static_cast<unsigned long long>(LLONG_MAX) + (Negative ? 1 : 0);
  unsigned long long Magnitude = 0;
  for (; i < Reply.size() && IsDigit(Reply[i]); i++) {
    unsigned Digit = static_cast<unsigned>(Reply[i] - '0');
    Magnitude = (Magnitude > (Limit - Digit) / 10) ? Limit : Magnitude * 10 + Digit;
  }
  if (Negative && Magnitude > 0) {
    Verdict.Message = "Error: " + (Magnitude == Limit ? std::to_string(LLONG_MIN) : "-" + std::to_string(Magnitude)) +
                      " is negative" + Accepted;
  } else if (Magnitude > 46340) {
    Verdict.Message = "Error: " + std::to_string(Magnitude) +
                      " is too large (the matrix would not fit in an int count)" + Accepted;
  } else {
    Verdict.Order = static_cast<int>(Magnitude);
  }
  return Verdict;
}

namespace {
std::string DrawReply(std::mt19937& Random, int MaxRunOrder) {
  auto Draw = [&Random](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
  auto Pick = [&](const std::vector<std::string>& Choices) { return Choices[Draw(0, Choices.size() - 1)]; };
  auto Digits = [&](int Count, bool LeadingNonZero) {
    std::string Text;
    for (int i = 0; i < Count; i++) Text += static_cast<char>('0' + Draw(i == 0 && LeadingNonZero ? 1 : 0, 9));
    return Text;
  };
  auto Blanks = [&]() {
    std::string Text;
    for (int i = Draw(0, 3); i > 0; i--) Text += Pick({" ", "\t", "\n", "\v", "\f", "\r"});
    return Text;
  };
  const std::vector<std::string> Signs = {"", "", "+", "-", "+-", "--", "-+", "+ ", "- "};
  const std::vector<std::string> Tails = {"", "\n", "\n", " junk\n", "abc", ".5\n", "e3", "\x01", "\n42\n", "-1\n"};
  std::string Reply;
  switch (Draw(0, 5)) {
    case 0:  // random bytes
      for (int i = Draw(0, 12); i > 0; i--) Reply += static_cast<char>(Draw(0, 255));
      break;
    case 1:  // a number with a sign
      Reply = Blanks() + Pick(Signs) + Digits(Draw(1, 6), false) + Pick(Tails);
      break;
    case 2:  // blanks and junk
      for (int i = Draw(0, 10); i > 0; i--) Reply += Draw(0, 1) ? Blanks() : std::string(1, static_cast<char>(Draw(33, 126)));
      break;
    case 3:  // beyond int, and beyond long long
      Reply = Blanks() + Pick({"", "+", "-"}) + Digits(Draw(10, 25), true) + Pick(Tails);
      break;
    case 4:  // a valid order, maybe with leading zeros
      Reply = Blanks() + Pick({"", "+", "-0", "00"}) + std::to_string(Draw(0, MaxRunOrder)) + Pick(Tails);
      break;
    default:  // the edges of the data model and of the integer types
      Reply = Blanks() + Pick({"46341", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
                               "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                               "-9223372036854775809", "-0", "+0", "-1", "00000000000000000000000000000007"}) +
              Pick(Tails);
  }
  return Reply;
}
}  // namespace

std::vector<std::string> RandomReplies(unsigned Seed, int Count, int MaxRunOrder) {
  std::mt19937 Random(Seed);
  std::vector<std::string> Replies;
  while (static_cast<int>(Replies.size()) < Count) {
    std::string Reply = DrawReply(Random, MaxRunOrder);
    if (JudgeReply(Reply).Order <= MaxRunOrder) Replies.push_back(Reply);
  }
  return Replies;
}

std::string ReplyRunProblem(const ProgramRun& Run, const ReplyVerdict& Verdict, const std::string& Dialogue,
                            bool Solved) {
  if (Run.TimedOut) return "it did not end within its time limit";
  bool Expected;
  if (Verdict.Order < 0) {
    Expected = Run.ExitStatus == 1 && Run.Output == Dialogue && Run.Errors == Verdict.Message;
  } else if (Run.ExitStatus == 2) {
    Expected = Run.Errors.rfind("Error: the system is singular: ", 0) == 0;
  } else {
    Expected = Run.ExitStatus == 0 && Run.Errors.empty() && Solved;
  }
  if (Expected) return "";
  return "expected " +
         (Verdict.Order < 0 ? "the message " + QuotedReply(Verdict.Message)
                            : "a solution of order " + std::to_string(Verdict.Order)) +
         "; status " + std::to_string(Run.ExitStatus) + ", signal " + std::to_string(Run.Signal) + ", standard error " +
         QuotedReply(Run.Errors.substr(0, 300)) + ", standard output " + QuotedReply(Run.Output.substr(0, 300));
}

std::string QuotedReply(const std::string& Reply) {
  std::string Text = "\"";
  for (unsigned char Character : Reply) {
    char Escaped[8];
    if (Character == '\\' || Character == '"') {
      snprintf(Escaped, sizeof Escaped, "\\%c", Character);
    } else if (Character >= 32 && Character < 127) {
      snprintf(Escaped, sizeof Escaped, "%c", Character);
    } else {
      snprintf(Escaped, sizeof Escaped, "\\x%02x", Character);
    }
    Text += Escaped;
  }
  return Text + "\"";
}
