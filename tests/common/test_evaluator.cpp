/*
 * Tests zv::Evaluator through its three entry points: tryEval, which returns an optional double
 * and can fill an error text; eval, which throws zv::EvalError; and evalValue, which returns a
 * zv::vb::Num that may be empty. Table rows in Case form go through checkCases. Rows that must
 * succeed are read with tryEval, and rows that must fail are read with eval. Separate tests cover
 * the nesting limit, the length limit MaxLength, how Null and Empty flow through operators and
 * functions, and how tryEval reports a failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/evaluator.h"

namespace {

// One table row: the expression text and what it must give. An empty expected value means the
// expression must fail.
struct Case {
    const char* expression;
    std::optional<double> expected;  // empty: the expression must fail
};

// Lets a table row write kError instead of std::nullopt, so failing rows read as such.
constexpr std::nullopt_t kError = std::nullopt;

// Runs every row against one const evaluator. A failed ASSERT inside it returns from checkCases,
// so the rows after that one are not checked.
void checkCases(std::initializer_list<Case> cases) {
    const zv::Evaluator evaluator;
    for (const Case& c : cases) {
        // Converted from UTF-8 so that rows with non-ASCII text, such as the Chinese name or the
        // full-width semicolon, reach the evaluator as those characters.
        const QString expression = QString::fromUtf8(c.expression);
        // All rows share one test, so the trace puts the failing expression in each failure
        // message.
        SCOPED_TRACE(c.expression);
        if (c.expected) {
            QString error;
            const std::optional<double> value = evaluator.tryEval(expression, &error);
            // Streams the evaluator's own error text, so a row that fails unexpectedly shows why.
            ASSERT_TRUE(value.has_value()) << error.toStdString();
            // EXPECT_DOUBLE_EQ allows a few units in the last place, so rows such as
            // (1.85+0.5)*1.1*8 = 20.68 pass despite binary rounding.
            EXPECT_DOUBLE_EQ(*value, *c.expected);
        } else {
            // Failing rows go through eval rather than tryEval, which also checks that the thrown
            // type is EvalError.
            EXPECT_THROW(evaluator.eval(expression), zv::EvalError);
        }
    }
}

TEST(Evaluator, Expressions) {
    // Worked precedence from the rows: in "7 Mod 4\2", 4\2 = 2 is taken first, then 7 Mod 2 = 1.
    // In "1 & 2 + 3", 2+3 = 5 is taken first, and "15" is then read as 15. In "2.5\1" = 2 and
    // "3.5\1" = 4, the operand is rounded half to even before dividing.
    checkCases({
        // Literals.
        {"12", 12},
        {".5*2", 1},
        {"5.", 5},
        {"1E+16/1E+16", 1},
        {"1e-3", 0.001},
        {"1E-400", 0},
        {"&H1F", 31},
        {"&hff", 255},
        {"&O17", 15},
        {"&HFFFF", -1},  // the bits of a 16-bit Integer
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"True", -1},
        {"false", 0},
        {" 1 +\t2 ", 3},

        // Precedence and associativity.
        {"2*3+4", 10},
        {"10-2-3", 5},
        {"-2^2", -4},
        {"2^3^2", 64},
        {"2^-1", 0.5},
        {"2*-3", -6},
        {"--2", 2},
        {"7\\2", 3},
        {"-7\\2", -3},
        {"10\\3*2", 1},
        {"-7 Mod 3", -1},
        {"7 mod -3", 1},
        {"7 Mod 4\\2", 1},
        {"1+7 Mod 4", 4},
        {"2.5\\1", 2},
        {"3.5\\1", 4},
        {"5.5 Mod 2", 0},
        {"(1+2)*3 = 9", -1},
        {"3 > 2 > 1", 0},  // (3 > 2) > 1 is True > 1
        {"(1.85+0.5)*1.1*8", 20.68},

        // Logic: Not binds below comparisons; numbers combine bit-wise.
        {"Not 0", -1},
        {"Not 1", -2},
        {"Not 2.5", -3},
        {"Not 1 = 2", -1},
        {"1 < 2 And 2 < 3", -1},
        {"6 And 3", 2},
        {"6 Or 3", 7},
        {"6 Xor 3", 5},
        {"1 Or 2 And 0", 1},
        {"True Xor True", 0},
        {"0 Eqv 0", -1},
        {"0 Imp 5", -1},

        // Texts and comparisons.
        {"\"1.5\"+1", 2.5},
        {"\"1\"+\"1\"", 11},
        {"1 & 2 + 3", 15},
        {"\"a\" & 1 & True & .5 = \"a1True0.5\"", -1},
        {"(\"1\" & 2) & 3 & (4 & 5)", 12345},
        {"\" 2 \"*3", 6},
        {"\"&H10\"+0", 16},
        {"\"a\"\"b\" = \"a\" & \"\"\"\" & \"b\"", -1},
        {"\"10\" < \"9\"", -1},
        {"10 < \"9\"", 0},
        {"1 = \"1.0\"", -1},
        {"1 < \"abc\"", -1},
        {"\"a\" <> \"A\"", -1},
        {"2 >= 2 And 1 <= 2", -1},

        // Numbers joined with & read as CStr writes them, with the zero before the point.
        {".5 & \"\" = \"0.5\"", -1},
        {"-.5 & \"\" = \"-0.5\"", -1},
        {"2.50 & \"\" = \"2.5\"", -1},
        {"1/3 & \"\" = \"0.333333333333333\"", -1},
        {"1E16 & \"\" = \"1E+16\"", -1},
        {"0.00001 & \"\" = \"1E-05\"", -1},
        {"0.0001 & \"\" = \"0.0001\"", -1},
        {"True & \"\" = \"True\"", -1},

        // Functions.
        {"Abs(-2)+Int(2.7)+Fix(-2.7)+Round(2.5)", 4},
        {"ABS (-1)", 1},
        {"Int(-2.5)", -3},
        {"Fix(-2.5)", -2},
        {"Round(3.5)", 4},
        {"Round(-2.5)", -2},
        {"Round(2.675, 2)", 2.68},
        {"Round(2.665, 2)", 2.66},
        {"Round(0.125, 2)", 0.12},
        {"Round(9.995, 2)", 10},
        {"Round(1234.5678, 20)", 1234.5678},
        {"Round(0.004, 2)", 0},
        {"Sgn(-3)", -1},
        {"Sgn(0)", 0},
        {"Sqr(16)", 4},
        {"Log(Exp(2))", 2},
        {"Atn(1)*4", 3.141592653589793},
        {"Cos(0)+Sin(0)+Tan(0)", 1},
        {"CInt(2.5)", 2},
        {"CInt(-32768.5)", -32768},
        {"CLng(2147483647.4)", 2147483647},
        {"CSng(1.1)", static_cast<double>(1.1f)},
        {"CDbl(\"1.5\")", 1.5},

        // Errors.
        {"", kError},
        {"   ", kError},
        {"1/0", kError},
        {"0/0", kError},
        {"1\\0", kError},
        {"1 Mod 0.4", kError},  // the divisor rounds to 0
        {"abc", kError},
        {"x", kError},
        {"单价*2", kError},
        {"CreateObject(1)", kError},
        {"Eval(1)", kError},
        {"Execute(1)", kError},
        {"{1}", kError},
        {"1+", kError},
        {"(1", kError},
        {"1)", kError},
        {"()", kError},
        {"1 2", kError},
        {"1,2", kError},
        {"1 = = 1", kError},
        {"Mod 1", kError},
        {"1E", kError},
        {"1E400", kError},
        {"&H100000000", kError},
        {"\"abc", kError},
        {"\"abc\"", kError},
        {"\"\"", kError},
        {"\"abc\"+1", kError},
        {"1E308*10", kError},
        {"10^400", kError},
        {"(-8)^(1/3)", kError},
        {"3000000000\\2", kError},
        {"Not 3000000000", kError},
        {"Abs", kError},
        {"Abs 1", kError},
        {"Abs()", kError},
        {"Abs(1,2)", kError},
        {"Round(1,2,3)", kError},
        {"Round(1,)", kError},
        {"Round(1,-1)", kError},
        {"Sqr(-1)", kError},
        {"Log(0)", kError},
        {"Exp(1000)", kError},
        {"CInt(32768)", kError},
        {"CLng(2147483648)", kError},
        {"CSng(1E39)", kError},
        {"1；2", kError},
    });
}

TEST(Evaluator, NestingIsLimitedWithoutExhaustingTheStack) {
    const zv::Evaluator evaluator;
    // Builds depth opening tokens, then "1", then depth closing parentheses. For example, depth 2
    // with "Abs(" gives "Abs(Abs(1))".
    const auto nested = [](int depth, const char* open) {
        QString text;
        for (int i = 0; i < depth; ++i) text += QLatin1String(open);
        text += QLatin1String("1");
        for (int i = 0; i < depth; ++i) text += QLatin1Char(')');
        return text;
    };
    // 150 levels must still evaluate, through parentheses and through function calls alike.
    EXPECT_EQ(evaluator.tryEval(nested(150, "(")), 1.0);
    EXPECT_EQ(evaluator.tryEval(nested(150, "Abs(")), 1.0);
    // Deep nesting within the length limit is refused by the nesting limit.
    EXPECT_THROW(evaluator.eval(nested(1000, "(")), zv::EvalError);
    // 700 levels of "Abs(" make 700*4 + 1 + 700 = 3501 characters; 1000 parentheses make 2001.
    EXPECT_THROW(evaluator.eval(nested(700, "Abs(")), zv::EvalError);
    // Runs of signs and Not are not nesting: they are read in a loop.
    EXPECT_EQ(evaluator.tryEval(QString(zv::Evaluator::MaxLength - 2, QLatin1Char('-')) + QLatin1String("1")),
              1.0);
    // 1023 copies of "Not " on 0: Not 0 is -1 and Not -1 is 0, so an odd count ends at -1.
    EXPECT_EQ(evaluator.tryEval(QString(QLatin1String("Not ")).repeated(1023) + QLatin1String("0")), -1.0);
}

TEST(Evaluator, FormulasLongerThanTheLimitAreRefusedBeforeTheyAreRead) {
    const zv::Evaluator evaluator;
    // "0&0&…&1" joins a text of zeros ending in 1, which reads as 1.
    const auto joined = [](qsizetype length) {
        const qsizetype parts = (length - 1) / 2;
        return QString(QLatin1String("0&")).repeated(parts) + QLatin1String("1") +
               QString(length - 1 - 2 * parts, QLatin1Char(' '));
    };
    // A formula exactly MaxLength long is accepted and evaluated.
    EXPECT_EQ(evaluator.tryEval(joined(zv::Evaluator::MaxLength)), 1.0);
    QString error;
    // One character more is refused, and tryEval must fill in a non-empty reason.
    EXPECT_FALSE(evaluator.tryEval(joined(zv::Evaluator::MaxLength + 1), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // A megabyte from a damaged file fails like a syntax error, before any of it is read.
    EXPECT_THROW(evaluator.eval(joined(1 << 20)), zv::EvalError);
    // A megabyte of opening parentheses must fail through the length limit before any nesting is
    // reached.
    EXPECT_THROW(evaluator.eval(QString(1 << 20, QLatin1Char('('))), zv::EvalError);
}

TEST(Evaluator, NullPassesThroughAndEmptyIsZeroOrTheEmptyText) {
    const zv::Evaluator evaluator;
    // Case holds only an optional double, so this marker value tells the loop that a row expects
    // an empty Num.
    constexpr double kNullResult = -12345.678;  // stands for a Null result in the table
    const Case cases[] = {
        // Null passes through arithmetic, comparisons, Not and the functions that keep it.
        {"Null", kNullResult},
        {"null", kNullResult},
        {"Null+1", kNullResult},
        {"1-Null", kNullResult},
        {"2*Null", kNullResult},
        {"Null/0", kNullResult},
        {"Null\\2", kNullResult},
        {"5 Mod Null", kNullResult},
        {"Null^0", kNullResult},
        {"-Null", kNullResult},
        {"Abs(Null)", kNullResult},
        {"Int(Null)+1", kNullResult},
        {"Fix(Null)", kNullResult},
        {"Round(Null, 2)", kNullResult},
        {"Null=Null", kNullResult},
        {"Null<>1", kNullResult},
        {"Not Null", kNullResult},
        {"Null And True", kNullResult},
        {"Null Or False", kNullResult},
        {"Null Xor True", kNullResult},
        {"Null & Null", kNullResult},
        {"Empty+Null", kNullResult},
        // Joined, Null is the empty text; a side that decides a logical operator alone decides it.
        {"Null & 5", 5},
        {"1 & Null & 2", 12},
        {"False And Null", 0},
        {"0 And Null", 0},
        {"True Or Null", -1},
        {"False Imp Null", -1},
        {"Null Imp True", -1},
        // Empty is 0, or the empty text beside a text.
        {"Empty", 0},
        {"Empty+2", 2},
        {"Empty+Empty", 0},
        {"Empty+\"3\"", 3},
        {"Empty*5", 0},
        {"Empty/2", 0},
        {"-Empty", 0},
        {"Empty & 7", 7},
        {"Empty=0", -1},
        {"Empty=\"\"", -1},
        {"Empty<\"a\"", -1},
        {"Empty=Empty", -1},
        {"Not Empty", -1},
        // Where a number is needed, Null is an error; Empty divides like 0.
        {"Sgn(Null)", kError},
        {"Sqr(Null)", kError},
        {"CInt(Null)", kError},
        {"CDbl(Null)", kError},
        {"Round(1.5, Null)", kError},
        {"Null(1)", kError},
        {"2/Empty", kError},
        {"Empty/Empty", kError},
    };
    // Each row takes one of three branches: an error row, a Null row (marked by kNullResult), or a
    // value row.
    for (const Case& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        SCOPED_TRACE(c.expression);
        if (!c.expected) {
            // Error rows are checked through evalValue, so an error here is thrown even where Null
            // alone would pass.
            EXPECT_THROW(evaluator.evalValue(expression), zv::EvalError);
        } else if (*c.expected == kNullResult) {
            // A Null result is an empty Num from evalValue, while eval and tryEval, which need a
            // number, refuse it.
            EXPECT_TRUE(evaluator.evalValue(expression).isEmpty());
            // A caller that needs a number gets an error, not a 0.
            EXPECT_THROW(evaluator.eval(expression), zv::EvalError);
            EXPECT_FALSE(evaluator.tryEval(expression).has_value());
        } else {
            // A value row must give a non-empty Num through evalValue, and the same double through
            // eval.
            const zv::vb::Num value = evaluator.evalValue(expression);
            ASSERT_FALSE(value.isEmpty());
            EXPECT_DOUBLE_EQ(value.value(), *c.expected);
            // Exact comparison suits these rows, whose expected values are all small whole
            // numbers.
            EXPECT_EQ(evaluator.eval(expression), *c.expected);
        }
    }
}

TEST(Evaluator, TryEvalReportsTheReasonInsteadOfThrowing) {
    const zv::Evaluator evaluator;
    QString error;
    const std::optional<double> value = evaluator.tryEval(QStringLiteral("(1.85+0.5)*8"), &error);
    ASSERT_TRUE(value.has_value());
    EXPECT_DOUBLE_EQ(*value, 18.8);
    // The error was empty before the call, so this only checks that a success leaves it empty.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(evaluator.tryEval(QStringLiteral("abc"), &error).has_value());
    // The reason names the unknown word the expression held.
    EXPECT_TRUE(error.contains(QLatin1String("abc")));
    // Called without an error pointer, a failure still comes back as an empty optional, not as an
    // exception.
    EXPECT_FALSE(evaluator.tryEval(QStringLiteral("1/0")).has_value());
}

}  // namespace
