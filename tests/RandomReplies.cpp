/*
 * Makes random replies to a prompt for a size, decides what each must lead to, and compares a
 * finished run with that decision. RandomReplies draws a reply and filters it through JudgeReply,
 * so that replies asking for a long solve are dropped while refused ones stay. ReplyRunProblem
 * takes the same kind of verdict and wants a refusal's text byte for byte. The random generator is
 * handed on from draw to draw, and nothing else changes between calls.
 */
#include "RandomReplies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {
// Ends every refusal message, newline included. 46340 is the largest order whose square fits in a
// 32-bit int: 46340 * 46340 is 2147395600, but 46341 * 46341 is 2147488281, above 2147483647.
const char Accepted[] = "; the size must be a whole number from 0 to 46340.\n";

bool IsBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\v' || Character == '\f' ||
         Character == '\r';
}

// A refused reply as its message quotes it: its first 40 characters, and
// "..." after them if more follow; every byte outside printable ASCII, the
// backslash and the double quote as \xNN.
std::string QuotedText(const std::string& Line) {
  static const char Hex[] = "0123456789abcdef";
  std::string Quoted = "\"";
  // As unsigned char a byte is 0 to 255, which std::isprint requires and which keeps both hex
  // indices within 0 to 15.
  for (unsigned char Character : Line.substr(0, 40)) {
    const bool Plain = std::isprint(Character) && Character != '\\' && Character != '"';
    Quoted += Plain ? std::string(1, Character) : std::string("\\x") + Hex[Character >> 4] + Hex[Character & 15];
  }
  return Quoted + (Line.size() > 40 ? "...\"" : "\"");
}
}  // namespace

ReplyVerdict JudgeReply(const std::string& Reply) {
  ReplyVerdict Verdict;
  size_t i = 0;
  while (i < Reply.size() && IsBlank(Reply[i])) i++;
  if (i == Reply.size()) {
    Verdict.Message = std::string("Error: no size was given (end of input)") + Accepted;
    return Verdict;
  }
  // The reply's line, without the blanks at its end, quoted as typed.
  const size_t LineEnd = std::min(Reply.find('\n', i), Reply.size());
  std::string Line = Reply.substr(i, LineEnd - i);
  while (!Line.empty() && IsBlank(Line.back())) Line.pop_back();
  // Line is not empty, since Reply[i] is not blank, so Line[0] below is valid. Quoting comes
  // before the sign and zeros are passed over, so that a message shows -007 in full.
  const std::string Quoted = QuotedText(Line);
  size_t j = (Line[0] == '-' || Line[0] == '+') ? 1 : 0;
  const bool Negative = Line[0] == '-';
  if (j == Line.size() || Line.find_first_not_of("0123456789", j) != std::string::npos) {
    Verdict.Message = "Error: " + Quoted + " is not a whole number" + Accepted;
    return Verdict;
  }
  while (j + 1 < Line.size() && Line[j] == '0') j++;
  // At least one digit stays: 0007 gives 7, and -00 gives 0, which is accepted. More than five
  // digits now means above 46340, and testing the length first keeps std::stoi to at most 99999,
  // so it cannot overflow.
  const std::string Digits = Line.substr(j);
  if (Negative && Digits != "0") {
    Verdict.Message = "Error: " + Quoted + " is negative" + Accepted;
  } else if (Digits.size() > 5 || std::stoi(Digits) > 46340) {
    Verdict.Message = "Error: " + Quoted + " is too large (the matrix would not fit in an int count)" + Accepted;
  } else {
    Verdict.Order = std::stoi(Digits);
  }
  return Verdict;
}

namespace {
std::string DrawReply(std::mt19937& Random, int kMaxRunOrder) {
  auto Draw = [&Random](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
  auto Pick = [&](const std::vector<std::string>& Choices) { return Choices[Draw(0, Choices.size() - 1)]; };
  auto Digits = [&](int Count, bool LeadingNonZero) {
    std::string Text;
    // A nonzero first digit makes Count the number's true length: ten digits are at least
    // 1000000000, too large in any case.
    for (int i = 0; i < Count; i++) Text += static_cast<char>('0' + Draw(i == 0 && LeadingNonZero ? 1 : 0, 9));
    return Text;
  };
  auto Blanks = [&]() {
    std::string Text;
    for (int i = Draw(0, 3); i > 0; i--) Text += Pick({" ", "\t", "\n", "\v", "\f", "\r"});
    return Text;
  };
  const std::vector<std::string> Signs = {"", "", "+", "-", "+-", "--", "-+", "+ ", "- "};
  // Only the first line with text counts: 7, a newline and 42 is judged as 7, whereas the tail -1
  // joins the digits, and 7-1 is refused.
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
      for (int i = Draw(0, 10); i > 0; i--)
        Reply += Draw(0, 1) ? Blanks() : std::string(1, static_cast<char>(Draw(33, 126)));
      break;
    case 3:  // beyond int, and beyond long long
      Reply = Blanks() + Pick({"", "+", "-"}) + Digits(Draw(10, 25), true) + Pick(Tails);
      break;
    // The prefix -0 turns 12 into -012, refused as negative, but 0 into -00, accepted as order 0.
    case 4:  // a valid order, maybe with leading zeros
      Reply = Blanks() + Pick({"", "+", "-0", "00"}) + std::to_string(Draw(0, kMaxRunOrder)) + Pick(Tails);
      break;
    default:  // the edges of the data model and of the integer types
      Reply = Blanks() +
              Pick({"46341", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
                    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "-0",
                    "+0", "-1", "00000000000000000000000000000007"}) +
              Pick(Tails);
  }
  return Reply;
}
}  // namespace

std::vector<std::string> RandomReplies(unsigned Seed, int Count, int kMaxRunOrder) {
  std::mt19937 Random(Seed);
  std::vector<std::string> Replies;
  // A dropped draw is replaced, so Count replies come back. Refused replies have order -1 and
  // pass; with a limit of 50, a reply of 300 is dropped. kMaxRunOrder must not be negative, being
  // the upper end of a draw from 0.
  while (static_cast<int>(Replies.size()) < Count) {
    std::string Reply = DrawReply(Random, kMaxRunOrder);
    if (JudgeReply(Reply).Order <= kMaxRunOrder) Replies.push_back(Reply);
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
    // Compares the start of the message only; Solved has no say for a singular system.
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

// Unlike QuotedText, this keeps the whole text, and it writes a quote or backslash with a
// backslash before it, not as a hex code.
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
