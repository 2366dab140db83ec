#include "OrderInput.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "ErrorMessages.h"

namespace {
// Characters of a refused reply that its message quotes.
constexpr size_t kQuotedLength = 40;

// Blanks within a line, as scanf skips them.
bool IsLineBlank(int Character) {
  return Character == ' ' || Character == '\t' || Character == '\r' || Character == '\v' || Character == '\f';
}

bool IsDigit(int Character) { return Character >= '0' && Character <= '9'; }

// The reply in double quotes, cut to kQuotedLength characters, with every
// byte that a terminal could take for a control sequence written as \xNN.
std::string QuoteReply(const std::string& Reply, bool Cut) {
  std::string Quoted = "\"";
  for (unsigned char Character : Reply) {
    char Escaped[8];
    if (Character >= 32 && Character < 127 && Character != '\\' && Character != '"') {
      Quoted += static_cast<char>(Character);
    } else {
      snprintf(Escaped, sizeof Escaped, "\\x%02x", Character);
      Quoted += Escaped;
    }
  }
  return Quoted + (Cut ? "...\"" : "\"");
}
}  // namespace

int ReadSystemOrder() {
  // Blanks and empty lines before the reply are skipped, as scanf("%d") does.
  int Character;
  do Character = getchar();
  while (Character == '\n' || IsLineBlank(Character));

  // The reply is the rest of its line, read whole: left in the input, its
  // newline would be taken for the key press at the end of the run wherever
  // the input is a pipe, as the root's is under MPICH's launcher even when
  // the user types on a terminal. A whole number with an optional sign, then
  // blanks only.
  std::string Reply;  // its first kQuotedLength characters
  bool Cut = false;   // whether anything but blanks came after those
  enum { kBeforeSign, kAfterSign, kInDigits, kAfterDigits, kNotANumber } Parse = kBeforeSign;
  bool Negative = false;
  long long Magnitude = 0;  // stops growing beyond kMaxOrder
  for (; Character != EOF && Character != '\n'; Character = getchar()) {
    if (Reply.size() < kQuotedLength)
      Reply += static_cast<char>(Character);
    else if (!IsLineBlank(Character))
      Cut = true;
    if (IsDigit(Character) && Parse != kAfterDigits && Parse != kNotANumber) {
      Parse = kInDigits;
      if (Magnitude <= kMaxOrder) Magnitude = Magnitude * 10 + (Character - '0');
    } else if (IsLineBlank(Character) && (Parse == kInDigits || Parse == kAfterDigits)) {
      Parse = kAfterDigits;
    } else if ((Character == '+' || Character == '-') && Parse == kBeforeSign) {
      Parse = kAfterSign;
      Negative = Character == '-';
    } else {
      Parse = kNotANumber;
    }
  }
  if (Character == EOF && ferror(stdin)) {
    ReportUnreadableOrder(errno);
    return -1;
  }
  while (!Cut && !Reply.empty() && IsLineBlank(Reply.back())) Reply.pop_back();
  const std::string Quoted = QuoteReply(Reply, Cut);
  if (Reply.empty()) {
    ReportRefusedOrder("no size was given (end of input)");
  } else if (Parse != kInDigits && Parse != kAfterDigits) {
    ReportRefusedOrder((Quoted + " is not a whole number").c_str());
  } else if (Negative && Magnitude > 0) {
    ReportRefusedOrder((Quoted + " is negative").c_str());
  } else if (Magnitude > kMaxOrder) {
    ReportRefusedOrder((Quoted + " is too large (the matrix would not fit in an int count)").c_str());
  } else {
    return static_cast<int>(Magnitude);
  }
  return -1;
}
