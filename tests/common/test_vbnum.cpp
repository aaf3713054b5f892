/*
 * Checks the numeric helpers in common/vbnum.h against tables of inputs and expected results. The
 * areas covered are pattern formatting of doubles, floats and currency; the decimal text forms;
 * the lenient leading-number reader and the strict whole-text parsers; and rounding conversions to
 * 16- and 32-bit integers and to float. It also covers currency fixed-point arithmetic, the
 * empty-propagating Num type with its QVariant conversions, and the trim helpers. Each row runs
 * under SCOPED_TRACE so a failure names its input. Errors are checked as the exception types the
 * helpers throw: std::invalid_argument, OverflowError, TypeMismatchError and DivisionByZeroError.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/vbnum.h"

using namespace zv::vb;

namespace {

// Shared non-finite inputs for the formatting, conversion and overflow tables below.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The value is first read through its fifteen significant digits, and that form is then rounded
// half away from zero. For 2.675, the stored binary value lies just below the half, but its
// 15-digit form 2.67500000000000 is an exact half, so "0.00" gives 2.68. A negative value that
// rounds to zero loses its sign, so -0.001 and -0.0 both give "0.00".
TEST(VbFormat, RoundsTheFifteenDigitFormHalfAwayFromZero) {
    struct Case {
        double x;
        const char* pattern;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {2.675, "0.00", "2.68"},  // binary 2.67499999…
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {0.285, "0.00", "0.29"},
        {1.115, "0.00", "1.12"},
        {-0.5, "0", "-1"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0.00"},
        {-0.0, "0.00", "0.00"},
        {0, "0.000", "0.000"},
        {0, "0", "0"},
        {1234567.8915, "0.000", "1234567.892"},
        {1e20, "0.00", "100000000000000000000.00"},
        {-1e20, "0", "-100000000000000000000"},
        // Digits beyond the fifteenth never count.
        {1234567890123.4567, "0.000", "1234567890123.460"},
        {123456789.123456789, "0.000000", "123456789.123457"},
        {999999.9999996, "0.000000", "1000000.000000"},
        {9.9995, "0.000", "10.000"},
        {-9.5, "0", "-10"},
        {0.0005, "0.000", "0.001"},
        {0.00049, "0.000", "0.000"},
        {0.00005, "0.0000", "0.0001"},
        {0.000004, "0.00", "0.00"},
        {0.45, "0", "0"},
        {123.456, "0.0", "123.5"},
        {1.0 / 3, "0.000000", "0.333333"},
        {0.1 + 0.2, "0.00000", "0.30000"},
        {42, "0.0000", "42.0000"},
        {-0.06, "0.0", "-0.1"},
    };
    // Each row must give exactly the expected text; a pattern outside the supported set would
    // throw instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.pattern);
        EXPECT_EQ(format(c.x, c.pattern), c.expected);
    }
}

// A float is read through seven significant digits instead of fifteen. 16777215 reads as
// 1.677722E+07, so "0" gives 16777220. 2.675f reads as 2.675000 and rounds up to 2.68.
TEST(VbFormat, SingleRoundsAtSevenDigits) {
    struct Case {
        float x;
        const char* pattern;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {1.1f, "0.000000", "1.100000"}, {2.675f, "0.00", "2.68"}, {1234.5678f, "0.000", "1234.568"},
        {16777215.0f, "0", "16777220"}, {-0.5f, "0", "-1"},       {-0.0001f, "0.00", "0.00"},
        {0.0f, "0.0", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.pattern);
        EXPECT_EQ(formatSingle(c.x, c.pattern), c.expected);
    }
}

// Together with the accepted patterns above, these refusals show the supported shape: a single 0,
// optionally followed by a point and one to six zeros. Seven places, a lone point, grouping,
// percent, '#', leading blanks and trailing letters all throw. Infinities and NaN throw whatever
// the pattern.
TEST(VbFormat, RefusesOtherPatternsAndNonFiniteValues) {
    for (const char* pattern : {"", "0.", "00", "#.00", "0,00", "0.00%", "0.0000000", " 0.00", "0.0a"}) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(format(1.5, pattern), std::invalid_argument);
    }
    for (double x : {kInf, -kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(format(x, "0.00"), std::invalid_argument);
    }
}

// decimalText keeps at most fifteen significant digits and drops the zero before the point. It
// switches to E notation from 1E+15 upward and below 1E-04, with at least two exponent digits. str
// puts a space before a non-negative value, and cstr keeps the leading zero. The choice of form
// follows rounding: 999999999999999.9 becomes 1E+15 and so takes the exponent form. Negative zero
// prints as "0".
TEST(VbDecimalText, DoubleForms) {
    struct Case {
        double x;
        const char* decimal;
        const char* str;
        const char* cstr;
    };
    const std::vector<Case> cases = {
        {0.05, ".05", " .05", "0.05"},
        {-0.5, "-.5", "-.5", "-0.5"},
        {550.5, "550.5", " 550.5", "550.5"},
        {70, "70", " 70", "70"},
        {-1234.5, "-1234.5", "-1234.5", "-1234.5"},
        {0, "0", " 0", "0"},
        {-0.0, "0", " 0", "0"},
        {1e16, "1E+16", " 1E+16", "1E+16"},
        {1.5e16, "1.5E+16", " 1.5E+16", "1.5E+16"},
        {1e15, "1E+15", " 1E+15", "1E+15"},
        {999999999999999, "999999999999999", " 999999999999999", "999999999999999"},
        {999999999999999.9, "1E+15", " 1E+15", "1E+15"},  // decided after rounding
        {123456789012345678.0, "1.23456789012346E+17", " 1.23456789012346E+17", "1.23456789012346E+17"},
        {1e-5, "1E-05", " 1E-05", "1E-05"},
        {0.0001, ".0001", " .0001", "0.0001"},
        {0.000123, ".000123", " .000123", "0.000123"},
        {-1.25e-7, "-1.25E-07", "-1.25E-07", "-1.25E-07"},
        {1e100, "1E+100", " 1E+100", "1E+100"},
        {1e-300, "1E-300", " 1E-300", "1E-300"},
        {0.1 + 0.2, ".3", " .3", "0.3"},
        {1.0 / 3, ".333333333333333", " .333333333333333", "0.333333333333333"},
        {2.675, "2.675", " 2.675", "2.675"},
        {kInf, "1.#INF", " 1.#INF", "1.#INF"},
        {-kInf, "-1.#INF", "-1.#INF", "-1.#INF"},
        {kNaN, "-1.#IND", "-1.#IND", "-1.#IND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(decimalText(c.x), c.decimal);
        EXPECT_EQ(str(c.x), c.str);
        EXPECT_EQ(cstr(c.x), c.cstr);
    }
}

// Single forms use seven significant digits. 12345678 needs eight digits, so it becomes
// 1.234568E+07. 0.0001f is stored a hair below 1E-04, but it rounds to seven digits first and so
// stays in plain form.
TEST(VbDecimalText, SingleForms) {
    struct Case {
        float x;
        const char* decimal;
        const char* str;
        const char* cstr;
    };
    const std::vector<Case> cases = {
        {1.1f, "1.1", " 1.1", "1.1"},
        {0.1f, ".1", " .1", "0.1"},
        {-0.05f, "-.05", "-.05", "-0.05"},
        {1234567.0f, "1234567", " 1234567", "1234567"},
        {12345678.0f, "1.234568E+07", " 1.234568E+07", "1.234568E+07"},
        {3.402823e38f, "3.402823E+38", " 3.402823E+38", "3.402823E+38"},
        {1e-5f, "1E-05", " 1E-05", "1E-05"},
        {0.0001f, ".0001", " .0001", "0.0001"},  // 9.99999974…E-05 before rounding
        {0.0f, "0", " 0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(decimalTextSingle(c.x), c.decimal);
        EXPECT_EQ(strSingle(c.x), c.str);
        EXPECT_EQ(cstrSingle(c.x), c.cstr);
    }
}

// val reads the leading number and stops at the first character that cannot continue it. Spaces,
// tabs and line feeds are skipped even between digits, so " 1 2" reads 12. A sign, point or
// exponent with no digits after it reads 0 or ends the number: "1e" gives 1 and "--5" gives 0. D
// works as an exponent letter, like E. A value too small for a double reads 0.
TEST(VbVal, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    // The &H and &O rows show the width rule. Up to four hex digits give a 16-bit signed value, so
    // &HFFFF is -1 and &H8000 is -32768. A fifth digit, or a trailing &, widens the value to 32
    // bits: &HFFFF& is 65535 and &H10000 is 65536. Leading zeros do not add width, so
    // &H0000000000001 is 1. &O8 reads 0 because 8 is no octal digit.
    const std::vector<Case> cases = {
        {"12abc", 12},
        {" 1 2", 12},
        {"\t-\n4 5", -45},
        {".5", .5},
        {"5.", 5},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"--5", 0},
        {"+5", 5},
        {"1e2", 100},
        {"1E-2", 0.01},
        {"1d2", 100},
        {"1 e 2", 100},
        {"1e", 1},
        {"1e+", 1},
        {"1e2.5", 100},
        {"-3.5x", -3.5},
        {"1.2.3", 1.2},
        {"1,000", 1},
        {"1\r2", 1},  // a carriage return is not a blank
        {"1\xe3\x80\x80"
         "2",
         1},  // nor is an ideographic space
        {"0.1", 0.1},
        {"2.675", 2.675},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0.000000000000000000000000000001e30", 1},
        {"1.7976931348623157e308", DBL_MAX},
        {"1e-400", 0},
        {"&H1F", 31},
        {"&h1f", 31},
        {"& H 1F", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&HFFFF&", 65535},
        {"&H10000", 65536},
        {"&H7FFFFFFF", 2147483647},
        {"&HFFFFFFFF", -1},
        {"&H0000000000001", 1},
        {"&H1Fxyz", 31},
        {"&O17", 15},
        {"&o777", 511},
        {"&O8", 0},
        {"&H", 0},
        {"&HZ", 0},
        {"&", 0},
        {"&X1", 0},
    };
    // Every row goes through QString::fromUtf8 so the multi-byte blank rows reach val as single
    // characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(val(QString::fromUtf8(c.text)), c.expected);
    }
}

// Too large a value throws instead of reading as infinity. &H100000000 needs 33 bits, and
// &O40000000000 is 2^32.
TEST(VbVal, OverflowIsAnError) {
    for (const char* text : {"1e400", "-1e309", "&H100000000", "&O40000000000"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(val(text), OverflowError);
    }
}

// The whole text must be one number, with blanks allowed only around it; carriage return and line
// feed count as blanks here. D works as an exponent letter. Unlike val, "1e400" is accepted and
// stored as infinity, while &H forms, inner blanks and trailing letters make the call return
// false.
TEST(VbParseNumber, AcceptsOnlyAWholeNumberText) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const std::vector<Case> cases = {
        {" 12 ", true, 12},
        {"\t1.5\r\n", true, 1.5},
        {"-.5", true, -.5},
        {"+5.", true, 5},
        {"1e3", true, 1000},
        {"1D3", true, 1000},
        {"2.5E-1", true, 0.25},
        {"0.1", true, 0.1},
        {"-0", true, 0},
        {"1e400", true, kInf},
        {"", false, 0},
        {"   ", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"1,000", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"e5", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1e", false, 0},
        {"&H1F", false, 0},
        {"\xe3\x80\x80"
         "1",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The -99 starting value makes a passing row prove the out-parameter was written.
        double value = -99;
        EXPECT_EQ(parseNumber(QString::fromUtf8(c.text), &value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Both conversions round halves to even: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0.
// 0.49999999999999994 is the largest double below 0.5 and must not round up.
TEST(VbCInt, RoundsHalvesToEven) {
    struct Case {
        double x;
        qint16 cint;
        qint32 clng;
    };
    const std::vector<Case> cases = {
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-2.5, -2, -2},
        {-3.5, -4, -4},
        {0.5, 0, 0},
        {-0.5, 0, 0},
        {1.5, 2, 2},
        {2.4999999, 2, 2},
        {2.5000001, 3, 3},
        {0.49999999999999994, 0, 0},
        {32767.4, 32767, 32767},
        {-32768.5, -32768, -32768},
        {-7, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(cint(c.x), c.cint);
        EXPECT_EQ(clng(c.x), c.clng);
    }
}

// The range is checked after rounding. 32767.5 rounds to even 32768 and overflows. -32768.5 rounds
// to even -32768 and fits, as the table above shows. -32768.6 rounds to -32769 and overflows. NaN
// throws too.
TEST(VbCInt, OverflowsOutsideTheRange) {
    for (double x : {32767.5, 32768.0, -32768.6, -32769.0, -32769.5, 1e10, kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(cint(x), OverflowError);
    }
    struct Case {
        double x;
        qint32 expected;
    };
    // The same rule holds at 32 bits: 2147483646.5 rounds down to even, and -2147483648.5 rounds
    // to -2147483648, the lowest value that fits.
    const std::vector<Case> inRange = {
        {32768, 32768},
        {2147483647.4, 2147483647},
        {2147483646.5, 2147483646},
        {-2147483648.5, -2147483647 - 1},
    };
    for (const Case& c : inRange) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(clng(c.x), c.expected);
    }
    for (double x : {2147483647.5, 2147483648.0, -2147483648.6, -2147483649.0, kInf, -kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(clng(x), OverflowError);
    }
}

// Text goes through the strict whole-text parse, then rounds half to even. " 2.5 " gives 2 and
// "3.5" gives 4. Text that is not wholly a number throws TypeMismatchError, including empty text
// and &H forms. A number out of range throws OverflowError instead.
TEST(VbCInt, ConvertsTextStrictly) {
    struct Case {
        const char* text;
        qint32 expected;
    };
    const std::vector<Case> cases = {{" 2.5 ", 2}, {"3.5", 4}, {"1e2", 100}, {"-7", -7}, {"40000", 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clng(QString(c.text)), c.expected);
        // 40000 only fits the 32-bit conversion, so the 16-bit one is checked only for rows within
        // 32767.
        if (c.expected <= 32767) {
            EXPECT_EQ(cint(QString(c.text)), c.expected);
        }
    }
    for (const char* text : {"", "abc", "12abc", "1,000", "&H1F"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(cint(QString(text)), TypeMismatchError);
        EXPECT_THROW(clng(QString(text)), TypeMismatchError);
    }
    EXPECT_THROW(cint(QString("40000")), OverflowError);
    EXPECT_THROW(clng(QString("1e400")), OverflowError);
}

// Values that are already whole come back unchanged, even 2^52 + 1 and 1e300. Halves go to the
// even neighbour in both signs: -1.5 gives -2 and 6.5 gives 6, while 6.51 still rounds up to 7.
TEST(VbCInt, RoundHalfEvenKeepsWholeAndLargeValues) {
    struct Case {
        double x;
        double expected;
    };
    const std::vector<Case> cases = {
        {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1
        {1e300, 1e300},
        {-1.5, -2},
        {6.5, 6},
        {6.51, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(roundHalfEven(c.x), c.expected);
    }
}

// wholeWithin drops the fraction and clamps into the bounds: 7.9 gives 7, 1e20 and infinity give
// 100, and -0.5, minus infinity and NaN give the low end 0. exactWhole gives a value only when x
// is already whole and inside the range; otherwise it gives nullopt.
TEST(VbWholeNumbers, AValueFromAFileIsRangeCheckedBeforeItConverts) {
    struct Case {
        double x;
        int within;                // wholeWithin(x, 0, 100)
        std::optional<int> exact;  // exactWhole(x, -32768, 32767)
    };
    const std::vector<Case> cases = {
        {7, 7, 7},
        {7.9, 7, std::nullopt},
        {-0.5, 0, std::nullopt},
        {-40000, 0, std::nullopt},
        {32767, 100, 32767},
        {-32768, 0, -32768},
        {32768, 100, std::nullopt},
        {1e7, 100, std::nullopt},
        {2147483647.0, 100, std::nullopt},
        {3e9, 100, std::nullopt},
        {1e20, 100, std::nullopt},
        {kInf, 100, std::nullopt},
        {-kInf, 0, std::nullopt},
        {kNaN, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(wholeWithin(c.x, 0, 100), c.within);
        EXPECT_EQ(exactWhole(c.x, -32768, 32767), c.exact);
    }
}

// isSingleText is stricter than parseNumber. It allows spaces only around the text, so a tab
// fails, and it refuses the D exponent. A value beyond float range fails instead of becoming
// infinity, while one too small becomes 0. 16777217 has no float of its own and becomes 16777216.
TEST(VbSingleText, ChecksATextBox) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // nextafter gives the smallest float greater than 1, which is 1 + 2^-23.
    const float justAboveOne = std::nextafter(1.0f, 2.0f);
    const std::vector<Case> cases = {
        {"1.5", true, 1.5f},
        {"  -2  ", true, -2.0f},
        {".5", true, 0.5f},
        {"5.", true, 5.0f},
        {"+3", true, 3.0f},
        {"1e3", true, 1000.0f},
        {"1E-3", true, 0.001f},
        {"0.1", true, 0.1f},
        {"16777217", true, 16777216.0f},
        {"3.402823E38", true, 3.402823e38f},
        {"-3.402823E38", true, -3.402823e38f},
        {"1E-50", true, 0.0f},
        // Just above the halfway point between 1 and the next float: rounded once, not via double.
        {"1.0000000596046448", true, justAboveOne},
        {"3.402824E38", false, 0},
        {"1E39", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"1,000", false, 0},
        {"abc", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"\t1", false, 0},
        {"1 2", false, 0},
        {"1d2", false, 0},
        {"1e", false, 0},
        {".", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float value = -99;
        EXPECT_EQ(isSingleText(c.text, &value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// toSingle rounds to the nearest float. 3.4028234663852886e38 is FLT_MAX widened to double and
// maps back to it, and 1e-50 becomes 0. Values past float range, and NaN, throw OverflowError.
// widenSingle keeps the float's exact binary value, so 0.1f widens to 0.10000000149011612 and not
// to 0.1.
TEST(VbSingle, RoundsToFloatAndOverflows) {
    struct Case {
        double x;
        float expected;
    };
    const std::vector<Case> cases = {
        {0.1, 0.1f},
        {16777217.0, 16777216.0f},
        {3.4028234663852886e38, FLT_MAX},
        {1e-50, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(toSingle(c.x), c.expected);
    }
    for (double x : {1e39, -1e39, kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(toSingle(x), OverflowError);
    }
    EXPECT_EQ(widenSingle(0.1f), 0.10000000149011612);
}

// A currency is a signed 64-bit count of 0.0001. The count is the exact binary value times 10000,
// rounded half to even: 0.03125 gives 312.5, which rounds to 312, and 0.09375 gives 937.5, which
// rounds to 938. 922337203685478 needs a count past the qint64 maximum and throws.
// -922337203685477.625 rounds to a count below the qint64 minimum and throws too.
TEST(VbCurrency, FromDoubleRoundsTheExactBinaryValueHalvesToEven) {
    struct Case {
        double x;
        qint64 raw;
    };
    // Decimal literals such as 0.00015 are binary values a little off the half: they round to the
    // side they lie on. Only a binary value that is an exact half (n/32) goes to the even count.
    const std::vector<Case> cases = {
        {0.00005, 1},
        {0.00015, 1},
        {0.00025, 3},
        {-0.00015, -1},
        {0.03125, 312},
        {0.09375, 938},
        {-0.03125, -312},
        {0.000051, 1},
        {1.23456, 12346},
        {2.675, 26750},
        {1.00005, 10001},
        {12345.67895, 123456789},
        // 15 significant digits read 899.372250000000, which would round to even: 899.3722.
        {899.372250000000122, 8993723},
        {0.1 + 0.2, 3000},
        {1e-300, 0},
        {0, 0},
        {-0.0, 0},
        {-7.5, -75000},
        {922337203685477.0, 9223372036854770000},
        {-922337203685477.5, -9223372036854775000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Currency::fromDouble(c.x).raw(), c.raw);
    }
    for (double x : {922337203685478.0, -922337203685477.625, 1e16, -1e16, 1e300, kInf, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(Currency::fromDouble(x), OverflowError);
    }
}

// Sums work on the counts, so 0.1 + 0.2 is exactly 3000 and converts back to the double 0.3. An
// overflowing += throws and leaves its left side as it was. 0 minus the qint64 minimum overflows
// because its negation does not fit.
TEST(VbCurrency, ArithmeticAndConversionBack) {
    EXPECT_EQ((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toDouble(), 0.3);
    EXPECT_EQ((Currency::fromDouble(1) - Currency::fromDouble(2.5)).toDouble(), -1.5);
    EXPECT_EQ(Currency::fromRaw(1).toDouble(), 0.0001);
    EXPECT_EQ(Currency::fromRaw(-123456).toDouble(), -12.3456);

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    Currency top = Currency::fromRaw(max);
    EXPECT_THROW(top += Currency::fromRaw(1), OverflowError);
    EXPECT_EQ(top.raw(), max);  // unchanged after the failure
    EXPECT_THROW(Currency::fromRaw(min) - Currency::fromRaw(1), OverflowError);
    EXPECT_THROW(Currency::fromRaw(min) + Currency::fromRaw(-1), OverflowError);
    EXPECT_THROW(Currency::fromRaw(0) - Currency::fromRaw(min), OverflowError);
    EXPECT_EQ((Currency::fromRaw(max) - Currency::fromRaw(max)).raw(), 0);
}

// A currency is formatted from its own count of 0.0001, exactly: no double between, whose fifteen
// digits would read 123456789012.4996 as 123456789012.500.
TEST(VbCurrency, FormatRoundsItsOwnDecimalsHalfAwayFromZero) {
    struct Case {
        qint64 raw;
        const char* pattern;
        const char* expected;
    };
    // Raw 12345 is 1.2345, so "0.00" gives 1.23, while 12350 is 1.2350 and rounds up to 1.24. The
    // qint64 maximum is 922337203685477.5807, so "0" gives ...478. The minimum rounds away from
    // zero to -...478 and prints exactly with "0.0000".
    const std::vector<Case> cases = {
        {1234567890124996, "0", "123456789012"},
        {72423154219394990, "0", "7242315421939"},
        {1234567890125000, "0", "123456789013"},
        {-1234567890124996, "0", "-123456789012"},
        // Halves away from zero, not to even as the currency itself rounds.
        {5000, "0", "1"},
        {15000, "0", "2"},
        {25000, "0", "3"},
        {-25000, "0", "-3"},
        {4999, "0", "0"},
        // No minus sign on a zero result.
        {-4999, "0", "0"},
        {0, "0", "0"},
        {std::numeric_limits<qint64>::max(), "0", "922337203685478"},
        {std::numeric_limits<qint64>::min(), "0", "-922337203685478"},
        {12345, "0.00", "1.23"},
        {12350, "0.00", "1.24"},
        {-12355, "0.000", "-1.236"},
        {-1, "0.0000", "-0.0001"},
        {1, "0.000000", "0.000100"},
        {std::numeric_limits<qint64>::min(), "0.0000", "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.raw) + ' ' + c.pattern);
        EXPECT_EQ(format(Currency::fromRaw(c.raw), QString::fromLatin1(c.pattern)).toStdString(), c.expected);
    }
    // Grouping patterns are refused for currency as they are for doubles.
    EXPECT_THROW(format(Currency::fromRaw(1), QStringLiteral("#,##0")), std::invalid_argument);
}

// Num is either empty or holds a double. Any arithmetic with an empty side gives empty before any
// division check, so empty / 0 raises nothing. Negating empty gives empty, and an empty Num reads
// 0 through value(). Plain numbers mix in on either side. Adding empty with += makes the left side
// empty.
TEST(VbNum, EmptyOperandGivesEmpty) {
    using Op = std::function<Num(const Num&, const Num&)>;
    const std::vector<std::pair<const char*, Op>> ops = {
        {"+", [](const Num& a, const Num& b) { return a + b; }},
        {"-", [](const Num& a, const Num& b) { return a - b; }},
        {"*", [](const Num& a, const Num& b) { return a * b; }},
        {"/", [](const Num& a, const Num& b) { return a / b; }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(op(Num(), Num(2)).isEmpty());
        EXPECT_TRUE(op(Num(2), Num()).isEmpty());
        EXPECT_TRUE(op(Num(), Num()).isEmpty());
        EXPECT_TRUE(op(Num(), Num(0)).isEmpty());  // no division error with an empty side
        EXPECT_FALSE(op(Num(2), Num(2)).isEmpty());
    }
    EXPECT_TRUE((-Num()).isEmpty());
    EXPECT_EQ(Num().value(), 0);
    EXPECT_EQ((Num(6) / 4).value(), 1.5);
    EXPECT_EQ((3 - Num(1)).value(), 2);
    Num sum = 1;
    sum += Num();
    EXPECT_TRUE(sum.isEmpty());
}

// Every comparison with an empty side is false, != included, and so is comparing empty with empty
// or with 0.
TEST(VbNum, ComparisonsWithAnEmptySideAreFalse) {
    struct Case {
        Num a, b;
        bool eq, ne, lt, le, gt, ge;
    };
    const std::vector<Case> cases = {
        {1, 2, false, true, true, true, false, false},
        {2, 2, true, false, false, true, false, true},
        {3, 2, false, true, false, false, true, true},
        {Num(), 2, false, false, false, false, false, false},
        {2, Num(), false, false, false, false, false, false},
        {Num(), Num(), false, false, false, false, false, false},
        {Num(), 0, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.a.isEmpty() ? "empty" : decimalText(c.a.value()).toStdString()) << " vs "
                     << (c.b.isEmpty() ? "empty" : decimalText(c.b.value()).toStdString()));
        EXPECT_EQ(c.a == c.b, c.eq);
        EXPECT_EQ(c.a != c.b, c.ne);
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a <= c.b, c.le);
        EXPECT_EQ(c.a > c.b, c.gt);
        EXPECT_EQ(c.a >= c.b, c.ge);
    }
}

// 1/0 and 0/0 raise different errors: DivisionByZeroError and OverflowError. A result that leaves
// double range raises OverflowError.
TEST(VbNum, ArithmeticErrorsAsInVb) {
    EXPECT_THROW(Num(1) / Num(0), DivisionByZeroError);
    EXPECT_THROW(Num(0) / Num(0), OverflowError);
    EXPECT_THROW(Num(1e308) * 10, OverflowError);
    EXPECT_THROW(Num(-1e308) - 1e308, OverflowError);
}

// Invalid and typed-null variants give empty. true reads as -1. Text converts only when it is
// wholly a number within range, so "12abc" and "1e400" give empty, as do dates and byte arrays.
// isNumber looks at the held type: a typed-null double counts, while numeric text does not. nz(v,
// 9) gives 9 exactly where fromVariant gives empty.
TEST(VbNum, FromAndToVariant) {
    struct Case {
        const char* name;
        QVariant v;
        bool empty;
        double value;
        bool number;  // held as a number, whatever its value
    };
    const std::vector<Case> cases = {
        {"invalid", QVariant(), true, 0, false},
        {"null double", QVariant(QMetaType::fromType<double>()), true, 0, true},
        {"null int", QVariant(QMetaType::fromType<int>()), true, 0, true},
        {"double", QVariant(2.5), false, 2.5, true},
        {"int", QVariant(7), false, 7, true},
        {"long long", QVariant(qlonglong(-5)), false, -5, true},
        {"true", QVariant(true), false, -1, true},
        {"numeric text", QVariant(QStringLiteral(" 1.5 ")), false, 1.5, false},
        {"text", QVariant(QStringLiteral("abc")), true, 0, false},
        {"empty text", QVariant(QString("")), true, 0, false},
        {"text after a number", QVariant(QStringLiteral("12abc")), true, 0, false},
        {"text too large", QVariant(QStringLiteral("1e400")), true, 0, false},
        {"date", QVariant(QDate(2024, 1, 1)), true, 0, false},
        {"blob", QVariant(QByteArray("1")), true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Num n = Num::fromVariant(c.v);
        EXPECT_EQ(n.isEmpty(), c.empty);
        EXPECT_EQ(n.value(), c.value);
        EXPECT_EQ(nz(c.v, 9), c.empty ? 9 : c.value);
        EXPECT_EQ(isNumber(c.v), c.number);
    }

    // An empty Num converts to a null variant still typed as double, and that reads back as empty.
    const QVariant null = Num().toVariant();
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.typeId(), QMetaType::Double);
    EXPECT_TRUE(Num::fromVariant(null).isEmpty());
    EXPECT_EQ(Num(2.5).toVariant(), QVariant(2.5));
}

// Only empty takes the fallback, which is 0 unless given; a held 0 stays 0.
TEST(VbNz, CountsEmptyAsGiven) {
    EXPECT_EQ(nz(Num()), 0);
    EXPECT_EQ(nz(Num(), 1), 1);
    EXPECT_EQ(nz(Num(3), 1), 3);
    EXPECT_EQ(nz(Num(0), 1), 0);

    struct Case {
        const char* name;
        QVariant v;
        const char* text;
    };
    // nzText gives "" for invalid and null variants and passes text through. Doubles print without
    // a trailing ".0", a float prints by its own shortest digits (1.1), and true prints as "True".
    const std::vector<Case> cases = {
        {"invalid", QVariant(), ""},
        {"null double", QVariant(QMetaType::fromType<double>()), ""},
        {"text", QVariant(QStringLiteral("abc")), "abc"},
        {"double", QVariant(0.5), "0.5"},
        {"whole double", QVariant(70.0), "70"},
        {"float", QVariant(1.1f), "1.1"},
        {"int", QVariant(3), "3"},
        {"bool", QVariant(true), "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nzText(c.v), QString::fromUtf8(c.text));
    }
}

// Only the plain space is removed. Tabs and other blanks stay, even at the ends, so " \t " trims
// to "\t".
TEST(VbTrim, RemovesSpacesOnly) {
    struct Case {
        const char* in;
        const char* trim;
        const char* ltrim;
        const char* rtrim;
    };
    const std::vector<Case> cases = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
        {"\xe3\x80\x80"
         "a",
         "\xe3\x80\x80"
         "a",
         "\xe3\x80\x80"
         "a",
         "\xe3\x80\x80"
         "a"},
        {" \t ", "\t", "\t ", " \t"},
        {"   ", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(trim(in), QString::fromUtf8(c.trim));
        EXPECT_EQ(ltrim(in), QString::fromUtf8(c.ltrim));
        EXPECT_EQ(rtrim(in), QString::fromUtf8(c.rtrim));
    }
}
