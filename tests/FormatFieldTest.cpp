// FormatField against printf itself: a table of edge cases with their
// neighbours, every generator value, and tens of millions of random doubles.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatField.h"

namespace {
std::string Printed(double Value) {
  char Text[kFieldCapacity + 1];
  int Length = snprintf(Text, sizeof Text, "%7.4f ", Value);
  return std::string(Text, Length);
}

std::string Formatted(double Value) {
  char Text[kFieldCapacity];
  char* pEnd = FormatField(Text, Value);
  return std::string(Text, pEnd - Text);
}

double FromBits(uint64_t Bits) {
  double Value;
  memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

// Counts the values whose field differs from printf's and reports the first few.
int CountMismatches(const std::vector<double>& Values) {
  int Mismatches = 0;
  for (double Value : Values) {
    std::string Expected = Printed(Value);
    std::string Actual = Formatted(Value);
    if (Actual != Expected && ++Mismatches <= 5)
      ADD_FAILURE() << "value " << std::hexfloat << Value << ": \"" << Actual << "\" instead of \"" << Expected << "\"";
  }
  return Mismatches;
}

// Value and the doubles up to Steps ulps on either side.
void AddWithNeighbours(std::vector<double>& Values, double Value, int Steps) {
  Values.push_back(Value);
  double Below = Value, Above = Value;
  for (int s = 0; s < Steps; s++) {
    Below = std::nextafter(Below, -INFINITY);
    Above = std::nextafter(Above, INFINITY);
    Values.push_back(Below);
    Values.push_back(Above);
  }
}

// Random doubles are checked in batches so that a failure names its batch
// and memory stays small.
template <typename Draw>
void CheckRandom(uint64_t Seed, int Count, Draw NextValue) {
  std::mt19937_64 Random(Seed);
  std::vector<double> Values;
  const int BatchSize = 1 << 16;
  int Mismatches = 0;
  for (int Done = 0; Done < Count; Done += BatchSize) {
    Values.clear();
    for (int i = 0; i < BatchSize && Done + i < Count; i++) NextValue(Random, Values);
    Mismatches += CountMismatches(Values);
  }
  EXPECT_EQ(Mismatches, 0);
}

const double Infinity = std::numeric_limits<double>::infinity();
const double QuietNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(FormatField, PrintsTheDocumentedFields) {
  struct Case {
    double Value;
    const char* pText;
  };
  const Case Cases[] = {
      {0.0, " 0.0000 "},      {-0.0, "-0.0000 "},      {32.767, "32.7670 "},
      {-0.25, "-0.2500 "},    {123.45, "123.4500 "},   {-10.0, "-10.0000 "},
      {9.99995, "10.0000 "},  {1.0 / 32, " 0.0312 "},  {3.0 / 32, " 0.0938 "},
      {-0.00001, "-0.0000 "}, {Infinity, "    inf "},  {-Infinity, "   -inf "},
      {QuietNaN, "    nan "}, {-QuietNaN, "   -nan "}, {1e16, "10000000000000000.0000 "},
  };
  for (const Case& Item : Cases) {
    EXPECT_EQ(Formatted(Item.Value), Item.pText) << std::hexfloat << Item.Value;
    EXPECT_EQ(Printed(Item.Value), Item.pText) << std::hexfloat << Item.Value;
  }
}

TEST(FormatField, WritesWithinFieldCapacity) {
  for (double Value : {0.0, -9999.99995, 12345.678, -9007199254740991.0, 1e300, -DBL_MAX, -QuietNaN}) {
    char Text[kFieldCapacity + 64];
    memset(Text, '#', sizeof Text);
    char* pEnd = FormatField(Text, Value);
    EXPECT_EQ(std::string(Text, pEnd), Printed(Value));
    EXPECT_EQ(std::string(Text + kFieldCapacity, 64), std::string(64, '#')) << std::hexfloat << Value;
  }
}

TEST(FormatField, MatchesPrintfOnEdgeCases) {
  std::vector<double> Boundaries = {
      0.0,
      DBL_MIN,
      DBL_TRUE_MIN,
      2 * DBL_TRUE_MIN,
      DBL_MAX,
      // Half a unit of the fourth decimal, where zero ends, and around it.
      5e-5,
      0.00015,
      0.00025,
      4.9999e-5,
      1e-4,
      1e-5,
      // Exact ties (odd multiples of 1/32) and carries into the integer part.
      1.0 / 32,
      3.0 / 32,
      31.0 / 32,
      0.96875,
      1.03125,
      99.96875,
      1e6 + 1.0 / 32,
      0.99995,
      9.99995,
      99.99995,
      999.99995,
      9999.99995,
      32.767,
      32.7675,
      0.5,
      1.5,
      2.5,
      // Where the field widens: 100 and more, -10 and less.
      99.9999,
      99.99994999,
      100.0,
      9.9999,
      10.0,
      // Binary exponents where the integer arithmetic changes form.
      std::ldexp(1.0, -15),
      std::ldexp(1.0, -14),
      std::ldexp(1.0, -13),
      std::ldexp(1.0, -12),
      std::ldexp(1.0, -11),
      std::ldexp(1.0, -10),
      std::ldexp(1.0, 48),
      std::ldexp(1.0, 49),
      std::ldexp(1.0, 50),
      std::ldexp(1.0, 51),
      std::ldexp(1.0, 52),
      std::ldexp(1.0, 53),
      std::ldexp(1.0, 54),
      std::ldexp(1.0, 63),
      std::ldexp(1.0, 64),
      std::ldexp(1.0, 1023),
      9007199254740991.0,
      9007199254740993.0,
      1e15,
      9.007199254740992e11,
      1.8446744073709552e19,
  };
  for (int Power = -20; Power <= 308; Power++) Boundaries.push_back(std::pow(10.0, Power));
  std::vector<double> Values;
  for (double Boundary : Boundaries) {
    AddWithNeighbours(Values, Boundary, 3);
    AddWithNeighbours(Values, -Boundary, 3);
  }
  for (double Special : {Infinity, -Infinity, QuietNaN, -QuietNaN, std::numeric_limits<double>::signaling_NaN()})
    Values.push_back(Special);
  for (uint64_t Bits : {0x7FF0000000000001ull, 0xFFF0000000000001ull, 0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull,
                        0xFFF8000000000000ull, 0x000FFFFFFFFFFFFFull, 0x800FFFFFFFFFFFFFull})
    Values.push_back(FromBits(Bits));
  EXPECT_EQ(CountMismatches(Values), 0);
}

TEST(FormatField, MatchesPrintfOnEveryGeneratorValue) {
  std::vector<double> Values;
  for (int Draw = 0; Draw <= 32767; Draw++) {
    Values.push_back(Draw / 1000.0);
    Values.push_back(-Draw / 1000.0);
  }
  EXPECT_EQ(CountMismatches(Values), 0);
}

TEST(FormatField, MatchesPrintfOnEverySmallTie) {
  // Every odd multiple of 1/32 below 2^15 ends in an exact tie at the fifth decimal.
  std::vector<double> Values;
  for (int Numerator = 1; Numerator < (1 << 20); Numerator += 2) {
    Values.push_back(Numerator / 32.0);
    Values.push_back(-Numerator / 32.0);
  }
  EXPECT_EQ(CountMismatches(Values), 0);
}

TEST(FormatField, MatchesPrintfOnRandomBitPatterns) {
  // Every sign, exponent and significand, NaN payloads and denormals included.
  CheckRandom(1, 400000,
              [](std::mt19937_64& Random, std::vector<double>& Values) { Values.push_back(FromBits(Random())); });
}

TEST(FormatField, MatchesPrintfOnRandomDenormals) {
  CheckRandom(2, 200000, [](std::mt19937_64& Random, std::vector<double>& Values) {
    Values.push_back(FromBits(Random() & 0x800FFFFFFFFFFFFFull));
  });
}

TEST(FormatField, MatchesPrintfOnRandomMagnitudes) {
  // Random significands at every binary exponent from 2^-70 to 2^56, where
  // the integer arithmetic works.
  CheckRandom(3, 5000000, [](std::mt19937_64& Random, std::vector<double>& Values) {
    double Value = std::ldexp(static_cast<double>(Random() >> 11), static_cast<int>(Random() % 127) - 123);
    Values.push_back(Random() & 1 ? -Value : Value);
  });
}

TEST(FormatField, MatchesPrintfBesideRandomRoundingBoundaries) {
  // The double nearest to (q + 0.5) / 10^4, for q of every decimal length,
  // and the doubles two ulps around it.
  CheckRandom(4, 1500000, [](std::mt19937_64& Random, std::vector<double>& Values) {
    const uint64_t Digits = Random() % 20 + 1;
    uint64_t Limit = 1;
    for (uint64_t d = 0; d < Digits && Limit < (uint64_t{1} << 60); d++) Limit *= 10;
    double Boundary = (static_cast<double>(Random() % Limit) + 0.5) / 1e4;
    if (Random() & 1) Boundary = -Boundary;
    AddWithNeighbours(Values, Boundary, 2);
  });
}

TEST(FormatField, MatchesPrintfOnRandomTies) {
  // n / 32 with n odd is an exact tie at the fifth decimal; up to 2^53.
  CheckRandom(5, 3000000, [](std::mt19937_64& Random, std::vector<double>& Values) {
    const int Bits = static_cast<int>(Random() % 53) + 1;
    const uint64_t Numerator = ((Random() >> (64 - Bits)) | 1);
    const double Value = static_cast<double>(Numerator) / 32.0;
    Values.push_back(Random() & 1 ? -Value : Value);
  });
}

TEST(FormatField, MatchesPrintfOnRandomSolutionLikeValues) {
  // Sums and quotients of generator values, as elimination produces them.
  CheckRandom(6, 4000000, [](std::mt19937_64& Random, std::vector<double>& Values) {
    const double First = static_cast<double>(Random() % 32768) / 1000.0;
    const double Second = static_cast<double>(Random() % 32767 + 1) / 1000.0;
    Values.push_back(First / Second);
    Values.push_back(First - Second * (First / Second) * 0.75);
  });
}
