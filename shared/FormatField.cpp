#include "FormatField.h"

#include <charconv>
#include <cstdint>
#include <cstring>

// The fields are put together in 64-bit words, written in memory order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "FormatField assumes a little-endian machine");

namespace {
const char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324"
    "25262728293031323334353637383940414243444546474849"
    "50515253545556575859606162636465666768697071727374"
    "75767778798081828384858687888990919293949596979899";

// Fields of 2^53 and more, infinities and NaNs. std::to_chars prints the
// exact decimal value, and "inf", "-inf", "nan", "-nan" as glibc's printf.
char* FormatFieldGeneral(char* pOut, double Value) {
  char Text[kFieldCapacity];
  int Length =
      static_cast<int>(std::to_chars(Text, Text + kFieldCapacity, Value, std::chars_format::fixed, 4).ptr - Text);
  for (int i = Length; i < 7; i++) *pOut++ = ' ';
  memcpy(pOut, Text, Length);
  pOut[Length] = ' ';
  return pOut + Length + 1;
}
}  // namespace

char* FormatField(char* pOut, double Value) {
  uint64_t Bits;
  memcpy(&Bits, &Value, sizeof Bits);
  const bool Negative = (Bits >> 63) != 0;
  const int BiasedExponent = static_cast<int>(Bits >> 52) & 0x7FF;
  uint64_t Significand = Bits & ((uint64_t{1} << 52) - 1);
  if (BiasedExponent > 1075) return FormatFieldGeneral(pOut, Value);

  // |Value| = Significand / 2^Shift exactly, Significand < 2^53.
  int Shift = 1074;
  if (BiasedExponent != 0) {
    Significand |= uint64_t{1} << 52;
    Shift = 1075 - BiasedExponent;
  }
  // Below 2^-15 the value is under half of 0.0001 and prints as 0.0000.
  if (Shift > 67) {
    Significand = 0;
    Shift = 67;
  }
  uint64_t IntPart = Shift < 64 ? Significand >> Shift : 0;
  const uint64_t Fraction = Shift < 64 ? Significand & ((uint64_t{1} << Shift) - 1) : Significand;

  // Decimals = Fraction * 10^4 / 2^Shift = Fraction * 625 / 2^(Shift - 4),
  // where Fraction * 625 < 2^63 cannot overflow; the remainder decides the
  // rounding, ties to even as glibc rounds the exact binary value.
  uint64_t Decimals;
  if (Shift >= 4) {
    const uint64_t Scaled = Fraction * 625;
    const int ScaledShift = Shift - 4;
    const uint64_t Unit = uint64_t{1} << ScaledShift;
    Decimals = Scaled >> ScaledShift;
    const uint64_t TwiceRest = (Scaled & (Unit - 1)) * 2;
    // Bitwise, not ||: the outcome is random, and a branch on it would mostly mispredict.
    Decimals += static_cast<uint64_t>(TwiceRest > Unit) | (static_cast<uint64_t>(TwiceRest == Unit) & Decimals);
    if (Decimals == 10000) {
      Decimals = 0;
      IntPart++;
    }
  } else {
    Decimals = (Fraction * 10000) >> Shift;  // Fraction / 2^Shift has at most 4 decimals
  }

  uint16_t DecimalsHigh, DecimalsLow;
  memcpy(&DecimalsHigh, DigitPairs + 2 * (Decimals / 100), 2);
  memcpy(&DecimalsLow, DigitPairs + 2 * (Decimals % 100), 2);
  // ".dddd " and two spare bytes, in memory order.
  const uint64_t DecimalsText = '.' | uint64_t{DecimalsHigh} << 8 | uint64_t{DecimalsLow} << 24 | uint64_t{' '} << 40;

  if (IntPart < 10000) {
    // Sign, digits and padding are put together without branches, since the
    // sign and the digit count of eliminated values change from field to
    // field: the last DigitCount of four digits, the sign before them, and a
    // blank before " d" to fill the width of 7.
    uint16_t IntHigh, IntLow;
    memcpy(&IntHigh, DigitPairs + 2 * (IntPart / 100), 2);
    memcpy(&IntLow, DigitPairs + 2 * (IntPart % 100), 2);
    const int DigitCount = 1 + (IntPart >= 10) + (IntPart >= 100) + (IntPart >= 1000);
    uint64_t Prefix = (IntHigh | uint64_t{IntLow} << 16) >> (8 * (4 - DigitCount));
    Prefix = Prefix << (8 * Negative) | (uint64_t{'-'} & (0 - uint64_t{Negative}));
    int PrefixLength = DigitCount + Negative;
    const bool Padded = PrefixLength < 2;
    Prefix = Prefix << (8 * Padded) | (uint64_t{' '} & (0 - uint64_t{Padded}));
    PrefixLength += Padded;
    memcpy(pOut, &Prefix, sizeof Prefix);
    memcpy(pOut + PrefixLength, &DecimalsText, sizeof DecimalsText);
    return pOut + PrefixLength + 6;
  }

  // Five digits and more: at least 8 characters before the blank, no padding.
  char Digits[20];
  int DigitCount = 0;
  do {
    Digits[sizeof Digits - 1 - DigitCount++] = static_cast<char>('0' + IntPart % 10);
    IntPart /= 10;
  } while (IntPart != 0);
  if (Negative) *pOut++ = '-';
  memcpy(pOut, Digits + sizeof Digits - DigitCount, DigitCount);
  memcpy(pOut + DigitCount, &DecimalsText, sizeof DecimalsText);
  return pOut + DigitCount + 6;
}
