#include "common/evaluator.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "common/vbnum.h"

namespace zv {
namespace {

// Far deeper than any formula a user types; the limit keeps hostile input off the stack.
constexpr int kMaxNesting = 200;

[[noreturn]] void fail(const QString& message) {
    throw EvalError(message.toStdString());
}

[[noreturn]] void failOverflow() {
    fail(QStringLiteral("溢出"));
}
[[noreturn]] void failTypeMismatch() {
    fail(QStringLiteral("类型不匹配"));
}
[[noreturn]] void failBadArgument() {
    fail(QStringLiteral("无效的过程调用或参数"));
}
[[noreturn]] void failSyntax() {
    fail(QStringLiteral("语法错误"));
}
[[noreturn]] void failNull() {
    fail(QStringLiteral("无效使用 Null"));
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

int hexDigit(QChar c) {
    if (isDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// Qt sets the C library's locale from the environment, where strtod may expect a decimal comma;
// formulas always use ".".
double readDecimal(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const double x = strtod_l(text.c_str(), nullptr, cLocale);
    if (std::isinf(x)) failOverflow();
    return x;
}

// End of a decimal number starting at pos (digits, an optional point, an optional exponent), or -1
// when none starts there. An "E" without digits after it is left alone, so "1Eqv 0" still reads.
int scanDecimal(const QString& s, int pos) {
    const int n = s.size();
    int i = pos;
    int digits = 0;
    for (; i < n && isDigit(s[i]); ++i) ++digits;
    if (i < n && s[i] == u'.') {
        for (++i; i < n && isDigit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return -1;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < n && isDigit(s[j])) {
            while (j < n && isDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// "&H1F" and "&O17" at pos: sets *value and returns the end, or -1 when none starts there. As in
// VB the bits are those of an Integer when they fit in 16, else of a Long: &HFFFF is -1.
int scanRadix(const QString& s, int pos, double* value) {
    const int n = s.size();
    if (pos + 2 >= n || s[pos] != u'&') return -1;
    const QChar prefix = s[pos + 1].toUpper();
    const int base = prefix == u'H' ? 16 : prefix == u'O' ? 8 : 0;
    if (base == 0) return -1;
    int i = pos + 2;
    std::uint64_t bits = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0 || d >= base) break;
        bits = bits * base + d;
        if (bits > 0xFFFFFFFFu) failOverflow();
        ++digits;
    }
    if (digits == 0) return -1;
    *value = bits <= 0xFFFFu ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
    return i;
}

// VBScript's reading of text as a number: blanks around, an optional sign, then a decimal or a
// &H/&O number and nothing else.
std::optional<double> readNumericText(const QString& s) {
    const int n = s.size();
    int i = 0;
    while (i < n && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    double value = 0;
    int end = scanRadix(s, i, &value);
    if (end < 0) {
        end = scanDecimal(s, i);
        if (end < 0) return std::nullopt;
        value = readDecimal(s.mid(i, end - i).toStdString());
    }
    i = end;
    while (i < n && isBlank(s[i])) ++i;
    if (i != n) return std::nullopt;
    return negative ? -value : value;
}

// A VBScript value as far as formulas need it: a number, a Boolean (kept apart because it prints
// as "True" and two of them combine to a Boolean, not to bits), a text, Null (no value: it passes
// through arithmetic) or Empty (never given a value: 0 or "" as the other side needs).
struct Value {
    enum class Kind { Number, Boolean, Text, Null, Empty };
    Kind kind = Kind::Number;
    double number = 0;
    bool boolean = false;
    QString text;

    static Value fromNumber(double x) {
        if (!std::isfinite(x)) std::isnan(x) ? failBadArgument() : failOverflow();
        Value v;
        v.number = x;
        return v;
    }
    static Value fromBool(bool b) {
        Value v;
        v.kind = Kind::Boolean;
        v.boolean = b;
        return v;
    }
    static Value fromText(QString s) {
        Value v;
        v.kind = Kind::Text;
        v.text = std::move(s);
        return v;
    }

    static Value null() {
        Value v;
        v.kind = Kind::Null;
        return v;
    }
    static Value empty() {
        Value v;
        v.kind = Kind::Empty;
        return v;
    }

    bool isText() const { return kind == Kind::Text; }
    bool isBoolean() const { return kind == Kind::Boolean; }
    bool isNull() const { return kind == Kind::Null; }
    bool isEmpty() const { return kind == Kind::Empty; }
};

// Where a number is needed: Empty is 0; Null has none (the operators that pass Null on never ask).
double toNumber(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Number:
            return v.number;
        case Value::Kind::Boolean:
            return v.boolean ? -1 : 0;
        case Value::Kind::Empty:
            return 0;
        case Value::Kind::Null:
            failNull();
        case Value::Kind::Text:
            break;
    }
    const std::optional<double> x = readNumericText(v.text);
    if (!x) failTypeMismatch();
    return *x;
}

QString toText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Number:
            return vb::cstr(v.number);  // as VBScript joins a number with &: "0.5"
        case Value::Kind::Boolean:
            return v.boolean ? QStringLiteral("True") : QStringLiteral("False");
        case Value::Kind::Empty:
            return {};
        case Value::Kind::Null:
            failNull();
        case Value::Kind::Text:
            break;
    }
    return v.text;
}

// CInt, CLng and the operands of \, Mod and the bit-wise operators: nearest whole number, halves
// to even (the default rounding mode), overflow outside the range.
double toWhole(double x, double min, double max) {
    const double r = std::nearbyint(x);
    if (r < min || r > max) failOverflow();
    return r;
}

std::int32_t toLong(const Value& v) {
    return static_cast<std::int32_t>(toWhole(toNumber(v), std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
}

// Round(x, digits) on the value's 15-digit decimal form, so that Round(2.675, 2) sees the 2.675 the
// user typed rather than the binary 2.67499999….
double roundDecimal(double x, double digits) {
    if (digits == 0 || x == 0) return std::nearbyint(x);
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
    std::string text(buffer, result.ptr);  // [-]d.dddddddddddddde±xx
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::string mantissa = text.substr(0, 1) + text.substr(2, 14);
    const int exponent = std::stoi(text.substr(text.find('e') + 1));

    const double keep = exponent + 1 + digits;  // significant digits left standing
    if (keep >= 15) return x;
    if (keep < 0) return 0;
    const auto k = static_cast<std::size_t>(keep);
    const char next = mantissa[k];
    const bool tie = next == '5' && mantissa.find_first_not_of('0', k + 1) == std::string::npos;
    const bool lastOdd = k > 0 && (mantissa[k - 1] - '0') % 2 == 1;
    std::string kept = k > 0 ? mantissa.substr(0, k) : std::string("0");
    if (next > '5' || (next == '5' && (!tie || lastOdd))) {
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(0, "1");
        else
            ++kept[i - 1];
    }
    const int scale = exponent + 1 - static_cast<int>(k);
    return readDecimal((negative ? "-" : "") + kept + "e" + std::to_string(scale));
}

double toSingle(double x) {
    try {
        return vb::widenSingle(vb::toSingle(x));
    } catch (const vb::OverflowError&) {
        failOverflow();
    }
}

using Args = std::vector<Value>;

struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    double (*call)(const Args& args);
    bool passesNull = false;  // a Null first argument gives Null, as Abs, Fix, Int and Round do
};

double arg(const Args& args, std::size_t i) {
    return toNumber(args[i]);
}

const Function kFunctions[] = {
    {"Abs", 1, 1, [](const Args& a) { return std::fabs(arg(a, 0)); }, true},
    {"Atn", 1, 1, [](const Args& a) { return std::atan(arg(a, 0)); }},
    {"Cos", 1, 1, [](const Args& a) { return std::cos(arg(a, 0)); }},
    {"Exp", 1, 1, [](const Args& a) { return std::exp(arg(a, 0)); }},
    {"Fix", 1, 1, [](const Args& a) { return std::trunc(arg(a, 0)); }, true},
    {"Int", 1, 1, [](const Args& a) { return std::floor(arg(a, 0)); }, true},
    {"Log", 1, 1,
     [](const Args& a) {
         const double x = arg(a, 0);
         if (x <= 0) failBadArgument();
         return std::log(x);
     }},
    {"Round", 1, 2,
     [](const Args& a) {
         const double x = arg(a, 0);
         const double digits = a.size() > 1 ? toLong(a[1]) : 0;
         if (digits < 0) failBadArgument();
         return roundDecimal(x, digits);
     },
     true},
    {"Sgn", 1, 1,
     [](const Args& a) {
         const double x = arg(a, 0);
         return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
     }},
    {"Sin", 1, 1, [](const Args& a) { return std::sin(arg(a, 0)); }},
    {"Sqr", 1, 1,
     [](const Args& a) {
         const double x = arg(a, 0);
         if (x < 0) failBadArgument();
         return std::sqrt(x);
     }},
    {"Tan", 1, 1, [](const Args& a) { return std::tan(arg(a, 0)); }},
    {"CInt", 1, 1, [](const Args& a) { return toWhole(arg(a, 0), -32768, 32767); }},
    {"CLng", 1, 1, [](const Args& a) { return static_cast<double>(toLong(a[0])); }},
    {"CSng", 1, 1, [](const Args& a) { return toSingle(arg(a, 0)); }},
    {"CDbl", 1, 1, [](const Args& a) { return arg(a, 0); }},
};

const Function* findFunction(const QString& name) {
    for (const Function& f : kFunctions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return &f;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Operators

// Null on either side makes the result Null.
bool eitherNull(const Value& a, const Value& b) {
    return a.isNull() || b.isNull();
}

// One Empty side gives the other side unchanged; two give 0.
Value add(const Value& a, const Value& b) {
    if (eitherNull(a, b)) return Value::null();
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? (b.isEmpty() ? Value::fromNumber(0) : b) : a;
    if (a.isText() && b.isText()) return Value::fromText(a.text + b.text);
    return Value::fromNumber(toNumber(a) + toNumber(b));
}

Value subtract(const Value& a, const Value& b) {
    if (eitherNull(a, b)) return Value::null();
    return Value::fromNumber(toNumber(a) - toNumber(b));
}

Value multiply(const Value& a, const Value& b) {
    if (eitherNull(a, b)) return Value::null();
    return Value::fromNumber(toNumber(a) * toNumber(b));
}

Value divide(const Value& a, const Value& b) {
    if (eitherNull(a, b)) return Value::null();
    const double x = toNumber(a);
    const double y = toNumber(b);
    // VB reports 0/0 as an overflow and only x/0 as a division by zero.
    if (y == 0) x == 0 ? failOverflow() : fail(QStringLiteral("除数为零"));
    return Value::fromNumber(x / y);
}

Value wholeDivide(const Value& a, const Value& b, bool remainder) {
    if (eitherNull(a, b)) return Value::null();
    const std::int64_t x = toLong(a);
    const std::int64_t y = toLong(b);
    if (y == 0) fail(QStringLiteral("除数为零"));
    return Value::fromNumber(static_cast<double>(remainder ? x % y : x / y));
}

Value power(const Value& a, const Value& b) {
    if (eitherNull(a, b)) return Value::null();
    return Value::fromNumber(std::pow(toNumber(a), toNumber(b)));
}

// -1, 0 or 1 (neither side Null). Two texts compare by character codes; a text against a number
// compares as a number when it reads as one, otherwise the number is the smaller. Empty is the
// empty text against a text and 0 against anything else.
int compare(const Value& first, const Value& second) {
    const auto asText = [](const Value& v, const Value& other) {
        return v.isEmpty() && other.isText() ? Value::fromText(QString()) : v;
    };
    const Value a = asText(first, second);
    const Value b = asText(second, first);
    if (a.isText() && b.isText()) {
        const int c = a.text.compare(b.text);
        return (c > 0) - (c < 0);
    }
    double x = 0;
    double y = 0;
    if (a.isText() || b.isText()) {
        const std::optional<double> read = readNumericText(a.isText() ? a.text : b.text);
        if (!read) return a.isText() ? 1 : -1;
        x = a.isText() ? *read : toNumber(a);
        y = b.isText() ? *read : toNumber(b);
    } else {
        x = toNumber(a);
        y = toNumber(b);
    }
    return (x > y) - (x < y);
}

enum class Logic { And, Or, Xor, Eqv, Imp };

// Null is an unknown truth: the result is Null unless the other side decides it alone (False And
// Null is False, True Or Null is True, False Imp Null and Null Imp True are True).
Value logicalWithNull(Logic op, const Value& a, const Value& b) {
    const auto is = [](const Value& v, bool truth) {
        if (v.isNull()) return false;
        const std::int32_t bits = toLong(v);
        return truth ? bits == -1 : bits == 0;
    };
    const auto decided = [](const Value& v) { return v.isBoolean() ? v : Value::fromNumber(toNumber(v)); };
    switch (op) {
        case Logic::And:
            if (is(a, false)) return decided(a);
            if (is(b, false)) return decided(b);
            break;
        case Logic::Or:
            if (is(a, true)) return decided(a);
            if (is(b, true)) return decided(b);
            break;
        case Logic::Imp:
            if (is(a, false)) return a.isBoolean() ? Value::fromBool(true) : Value::fromNumber(-1);
            if (is(b, true)) return decided(b);
            break;
        case Logic::Xor:
        case Logic::Eqv:
            break;
    }
    return Value::null();
}

// Two Booleans give a Boolean; anything else works on the bits of 32-bit whole numbers.
Value logical(Logic op, const Value& a, const Value& b) {
    if (eitherNull(a, b)) return logicalWithNull(op, a, b);
    if (a.isBoolean() && b.isBoolean()) {
        const bool x = a.boolean;
        const bool y = b.boolean;
        switch (op) {
            case Logic::And:
                return Value::fromBool(x && y);
            case Logic::Or:
                return Value::fromBool(x || y);
            case Logic::Xor:
                return Value::fromBool(x != y);
            case Logic::Eqv:
                return Value::fromBool(x == y);
            case Logic::Imp:
                return Value::fromBool(!x || y);
        }
    }
    const std::int32_t x = toLong(a);
    const std::int32_t y = toLong(b);
    std::int32_t r = 0;
    switch (op) {
        case Logic::And:
            r = x & y;
            break;
        case Logic::Or:
            r = x | y;
            break;
        case Logic::Xor:
            r = x ^ y;
            break;
        case Logic::Eqv:
            r = ~(x ^ y);
            break;
        case Logic::Imp:
            r = ~x | y;
            break;
    }
    return Value::fromNumber(r);
}

Value logicalNot(const Value& v) {
    if (v.isNull()) return v;
    if (v.isBoolean()) return Value::fromBool(!v.boolean);
    return Value::fromNumber(~toLong(v));
}

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Tok {
    Number,
    Text,
    Name,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    LParen,
    RParen,
    Comma,
    End
};

struct Token {
    Tok kind = Tok::End;
    double number = 0;
    QString text;
};

struct Symbol {
    char16_t c;
    Tok kind;
};

constexpr Symbol kSymbols[] = {
    {u'+', Tok::Plus},       {u'-', Tok::Minus},  {u'*', Tok::Star},  {u'/', Tok::Slash},
    {u'\\', Tok::Backslash}, {u'^', Tok::Caret},  {u'&', Tok::Amp},   {u'=', Tok::Eq},
    {u'(', Tok::LParen},     {u')', Tok::RParen}, {u',', Tok::Comma},
};

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> tokens;
    const int n = s.size();
    int i = 0;
    auto push = [&](Tok kind, int length) {
        tokens.push_back({kind, 0, {}});
        i += length;
    };
    while (true) {
        while (i < n && isBlank(s[i])) ++i;
        if (i == n) break;
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        double radixValue = 0;
        if (isDigit(c) || (c == u'.' && isDigit(next))) {
            const int end = scanDecimal(s, i);
            tokens.push_back({Tok::Number, readDecimal(s.mid(i, end - i).toStdString()), {}});
            i = end;
        } else if (const int end = scanRadix(s, i, &radixValue); end >= 0) {
            tokens.push_back({Tok::Number, radixValue, {}});
            i = end;
        } else if (c == u'"') {
            QString text;
            for (++i;; ++i) {
                if (i == n) fail(QStringLiteral("字符串缺少结束引号"));
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        text += u'"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    text += s[i];
                }
            }
            tokens.push_back({Tok::Text, 0, text});
        } else if (c.isLetter()) {
            const int start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_')) ++i;
            tokens.push_back({Tok::Name, 0, s.mid(start, i - start)});
        } else if (c == u'<') {
            next == u'=' ? push(Tok::Le, 2) : next == u'>' ? push(Tok::Ne, 2) : push(Tok::Lt, 1);
        } else if (c == u'>') {
            next == u'=' ? push(Tok::Ge, 2) : push(Tok::Gt, 1);
        } else {
            const auto symbol = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                             [&](const Symbol& sym) { return sym.c == c.unicode(); });
            if (symbol == std::end(kSymbols)) fail(QStringLiteral("无效字符: %1").arg(c));
            push(symbol->kind, 1);
        }
    }
    tokens.push_back({Tok::End, 0, {}});
    return tokens;
}

// ---------------------------------------------------------------------------------------------
// Parser: recursive descent, one function per precedence level, evaluating as it goes.

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Value parseAll() {
        Value v = parseExpression();
        if (peek().kind != Tok::End) failSyntax();
        return v;
    }

  private:
    const Token& peek() const { return tokens_[pos_]; }

    bool accept(Tok kind) {
        if (peek().kind != kind) return false;
        ++pos_;
        return true;
    }

    static bool isKeyword(const Token& t, const char* word) {
        return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool acceptKeyword(const char* word) {
        if (!isKeyword(peek(), word)) return false;
        ++pos_;
        return true;
    }

    void enter() {
        if (++depth_ > kMaxNesting) fail(QStringLiteral("嵌套层数过多"));
    }
    void leave() { --depth_; }

    Value parseExpression() { return parseImp(); }

    Value parseImp() {
        Value v = parseEqv();
        while (acceptKeyword("Imp")) v = logical(Logic::Imp, v, parseEqv());
        return v;
    }

    Value parseEqv() {
        Value v = parseXor();
        while (acceptKeyword("Eqv")) v = logical(Logic::Eqv, v, parseXor());
        return v;
    }

    Value parseXor() {
        Value v = parseOr();
        while (acceptKeyword("Xor")) v = logical(Logic::Xor, v, parseOr());
        return v;
    }

    Value parseOr() {
        Value v = parseAnd();
        while (acceptKeyword("Or")) v = logical(Logic::Or, v, parseAnd());
        return v;
    }

    Value parseAnd() {
        Value v = parseNot();
        while (acceptKeyword("And")) v = logical(Logic::And, v, parseNot());
        return v;
    }

    // Counted rather than recursed, so a long run of Not cannot exhaust the stack.
    Value parseNot() {
        int count = 0;
        while (acceptKeyword("Not")) ++count;
        Value v = parseComparison();
        for (; count > 0; --count) v = logicalNot(v);
        return v;
    }

    // All comparisons share one level and chain left to right: 3 > 2 > 1 is True > 1, False.
    Value parseComparison() {
        Value v = parseConcat();
        while (true) {
            const Tok op = peek().kind;
            if (op != Tok::Eq && op != Tok::Ne && op != Tok::Lt && op != Tok::Gt && op != Tok::Le &&
                op != Tok::Ge)
                return v;
            ++pos_;
            const Value other = parseConcat();
            if (eitherNull(v, other)) {
                v = Value::null();
                continue;
            }
            const int c = compare(v, other);
            bool result = false;
            switch (op) {
                case Tok::Eq:
                    result = c == 0;
                    break;
                case Tok::Ne:
                    result = c != 0;
                    break;
                case Tok::Lt:
                    result = c < 0;
                    break;
                case Tok::Gt:
                    result = c > 0;
                    break;
                case Tok::Le:
                    result = c <= 0;
                    break;
                default:
                    result = c >= 0;
                    break;
            }
            v = Value::fromBool(result);
        }
    }

    // The text grows in place, so a long run of & takes time in proportion to its length. Null
    // joins as the empty text; only Null joined to Null stays Null.
    Value parseConcat() {
        Value v = parseAdditive();
        if (peek().kind != Tok::Amp) return v;
        bool allNull = v.isNull();
        QString text = allNull ? QString() : toText(v);
        while (accept(Tok::Amp)) {
            const Value next = parseAdditive();
            allNull = allNull && next.isNull();
            if (!next.isNull()) text += toText(next);
        }
        return allNull ? Value::null() : Value::fromText(std::move(text));
    }

    Value parseAdditive() {
        Value v = parseMod();
        while (true) {
            if (accept(Tok::Plus))
                v = add(v, parseMod());
            else if (accept(Tok::Minus))
                v = subtract(v, parseMod());
            else
                return v;
        }
    }

    Value parseMod() {
        Value v = parseWholeDivide();
        while (acceptKeyword("Mod")) v = wholeDivide(v, parseWholeDivide(), true);
        return v;
    }

    Value parseWholeDivide() {
        Value v = parseMultiplicative();
        while (accept(Tok::Backslash)) v = wholeDivide(v, parseMultiplicative(), false);
        return v;
    }

    Value parseMultiplicative() {
        Value v = parseUnary();
        while (true) {
            if (accept(Tok::Star))
                v = multiply(v, parseUnary());
            else if (accept(Tok::Slash))
                v = divide(v, parseUnary());
            else
                return v;
        }
    }

    // Signs bind below ^, so -2^2 is -(2^2).
    Value parseUnary() {
        const int minus = acceptSigns();
        Value v = parsePower();
        return minus > 0 ? negate(v, minus) : v;
    }

    // Left to right (2^3^2 is 64); a sign right after ^ belongs to the exponent: 2^-1.
    Value parsePower() {
        Value v = parsePrimary();
        while (accept(Tok::Caret)) {
            const int minus = acceptSigns();
            Value exponent = parsePrimary();
            v = power(v, minus > 0 ? negate(exponent, minus) : exponent);
        }
        return v;
    }

    // The number of minus signs in a run of signs; a plus alone changes nothing.
    int acceptSigns() {
        int minus = 0;
        while (true) {
            if (accept(Tok::Minus))
                ++minus;
            else if (!accept(Tok::Plus))
                return minus;
        }
    }

    static Value negate(const Value& v, int minus) {
        if (v.isNull()) return v;
        const double x = toNumber(v);
        return Value::fromNumber(minus % 2 == 1 ? -x : x);
    }

    Value parsePrimary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Number:
                ++pos_;
                return Value::fromNumber(t.number);
            case Tok::Text:
                ++pos_;
                return Value::fromText(t.text);
            case Tok::LParen: {
                ++pos_;
                enter();
                Value v = parseExpression();
                if (!accept(Tok::RParen)) fail(QStringLiteral("缺少 )"));
                leave();
                return v;
            }
            case Tok::Name:
                return parseName();
            case Tok::End:
                fail(QStringLiteral("表达式不完整"));
            default:
                failSyntax();
        }
    }

    Value parseName() {
        const Token& t = tokens_[pos_++];
        if (isKeyword(t, "True")) return Value::fromBool(true);
        if (isKeyword(t, "False")) return Value::fromBool(false);
        if (isKeyword(t, "Null")) return Value::null();
        if (isKeyword(t, "Empty")) return Value::empty();
        for (const char* op : {"Mod", "Not", "And", "Or", "Xor", "Eqv", "Imp"}) {
            if (isKeyword(t, op)) failSyntax();
        }
        const Function* f = findFunction(t.text);
        if (!f) fail(QStringLiteral("未知名称: %1").arg(t.text));
        if (!accept(Tok::LParen)) fail(QStringLiteral("缺少 (: %1").arg(t.text));

        enter();
        Args args;
        if (!accept(Tok::RParen)) {
            do {
                args.push_back(parseExpression());
            } while (accept(Tok::Comma));
            if (!accept(Tok::RParen)) fail(QStringLiteral("缺少 )"));
        }
        leave();
        const auto count = static_cast<int>(args.size());
        if (count < f->minArgs || count > f->maxArgs) fail(QStringLiteral("参数个数错误: %1").arg(t.text));
        if (f->passesNull && args[0].isNull()) return Value::null();
        return Value::fromNumber(f->call(args));
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

void Evaluator::checkLength(qsizetype length) {
    if (length > MaxLength) fail(QStringLiteral("表达式过长"));
}

vb::Num Evaluator::evalValue(const QString& expression) const {
    checkLength(expression.size());
    std::vector<Token> tokens = tokenize(expression);
    if (tokens.size() == 1) fail(QStringLiteral("表达式为空"));
    const Value v = Parser(std::move(tokens)).parseAll();
    if (v.isNull()) return {};
    const double x = toNumber(v);
    return x == 0 ? 0.0 : x;  // no -0 from Round(-0.4) or -0*1 reaches the caller
}

double Evaluator::eval(const QString& expression) const {
    const vb::Num value = evalValue(expression);
    if (value.isEmpty()) failNull();
    return value.value();
}

std::optional<double> Evaluator::tryEval(const QString& expression, QString* error) const noexcept {
    try {
        return eval(expression);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error) *error = QStringLiteral("无法计算");
    }
    return std::nullopt;
}

}  // namespace zv
