/*
 * Checks the random lower triangular systems against a replay of the same rand() stream, then
 * their range, granularity and dependence on the seed, and that order 0 leaves memory alone. The
 * replay shares rand()'s global state with the generator, so it can start only once the system is
 * built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Fixtures.h"
#include "TestSystem.h"

// The generator seeds itself with clock(), which the clock fake answers with
// the seed that TestSystem names.
static double Draw() { return (rand() / kRandPerDraw) / 1000.0; }

TEST(FillRandomSystem, DrawsInRowOrderWithTheRightHandSideFirst) {
  for (int Size : {1, 3}) {
    const System Given = TestSystem(Size, 4711);

    srand(4711);
    for (int i = 0; i < Size; i++) {
      // Row i takes i + 2 draws, b(i) and then A(i,0) to A(i,i), so order 3 takes 2 + 3 + 4 = 9;
      // the zeros above the diagonal take none.
      EXPECT_EQ(Given.Vector[i], Draw()) << "b(" << i << ")";
      for (int j = 0; j <= i; j++) EXPECT_EQ(Given.Matrix[i * Size + j], Draw()) << "A(" << i << "," << j << ")";
      for (int j = i + 1; j < Size; j++) EXPECT_EQ(Given.Matrix[i * Size + j], 0.0) << "A(" << i << "," << j << ")";
    }
  }
}

TEST(FillRandomSystem, ValuesAreThousandthsWithinRangeAndTheSeedFixesTheSystem) {
  const int Size = 60;
  const System First = TestSystem(Size, 99);
  const System Second = TestSystem(Size, 99);
  EXPECT_EQ(First.Matrix, Second.Matrix);
  EXPECT_EQ(First.Vector, Second.Vector);

  std::vector<double> Values = First.Matrix;
  Values.insert(Values.end(), First.Vector.begin(), First.Vector.end());
  double Largest = 0;
  for (double Value : Values) {
    ASSERT_GE(Value, 0.0);
    ASSERT_LE(Value, 32.767);
    // Rounding absorbs the error of the multiplication, and dividing the whole number by 1000.0
    // again gives the identical double, so exact comparison works.
    ASSERT_EQ(Value, std::round(Value * 1000.0) / 1000.0) << "not a whole number of thousandths";
    if (Value > Largest) Largest = Value;
  }
  // The draws use the whole 15-bit range, not only its low part.
  EXPECT_GT(Largest, 30.0);

  EXPECT_NE(TestSystem(Size, 100).Vector, First.Vector);
}

TEST(FillRandomSystem, SizeZeroWritesNothing) {
  double Sentinel = -7.0;
  // Both pointers name the one sentinel, so a write through either shows.
  FillRandomSystem(&Sentinel, &Sentinel, 0);
  EXPECT_EQ(Sentinel, -7.0);
}
