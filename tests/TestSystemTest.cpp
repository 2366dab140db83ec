#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "TestSystem.h"

// The generator seeds itself with clock(); this definition takes the place of
// the C library's in this test program, so each test picks the seed.
static clock_t FakeClock = 0;
extern "C" clock_t clock() noexcept { return FakeClock; }

static double Draw() { return (rand() / (RAND_MAX / 32768 + 1)) / 1000.0; }

TEST(FillRandomSystem, DrawsInRowOrderWithTheRightHandSideFirst) {
  for (int Size : {1, 3}) {
    FakeClock = 4711;
    std::vector<double> Matrix(Size * Size, -1.0), Vector(Size, -1.0);
    FillRandomSystem(Matrix.data(), Vector.data(), Size);

    srand(4711);
    for (int i = 0; i < Size; i++) {
      EXPECT_EQ(Vector[i], Draw()) << "b(" << i << ")";
      for (int j = 0; j <= i; j++) EXPECT_EQ(Matrix[i * Size + j], Draw()) << "A(" << i << "," << j << ")";
      for (int j = i + 1; j < Size; j++) EXPECT_EQ(Matrix[i * Size + j], 0.0) << "A(" << i << "," << j << ")";
    }
  }
}

TEST(FillRandomSystem, ValuesAreThousandthsWithinRangeAndTheSeedFixesTheSystem) {
  const int Size = 60;
  FakeClock = 99;
  std::vector<double> First(Size * Size), FirstVector(Size);
  FillRandomSystem(First.data(), FirstVector.data(), Size);
  std::vector<double> Second(Size * Size), SecondVector(Size);
  FillRandomSystem(Second.data(), SecondVector.data(), Size);
  EXPECT_EQ(First, Second);
  EXPECT_EQ(FirstVector, SecondVector);

  First.insert(First.end(), FirstVector.begin(), FirstVector.end());
  double Largest = 0;
  for (double Value : First) {
    ASSERT_GE(Value, 0.0);
    ASSERT_LE(Value, 32.767);
    ASSERT_EQ(Value, std::round(Value * 1000.0) / 1000.0) << "not a whole number of thousandths";
    if (Value > Largest) Largest = Value;
  }
  // The draws use the whole 15-bit range, not only its low part.
  EXPECT_GT(Largest, 30.0);

  FakeClock = 100;
  FillRandomSystem(Second.data(), SecondVector.data(), Size);
  EXPECT_NE(FirstVector, SecondVector);
}

TEST(FillRandomSystem, SizeZeroWritesNothing) {
  double Sentinel = -7.0;
  FillRandomSystem(&Sentinel, &Sentinel, 0);
  EXPECT_EQ(Sentinel, -7.0);
}
