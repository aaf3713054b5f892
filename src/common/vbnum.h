#pragma once

// Visual Basic 6 number behaviour: empty values, text conversions, rounding and the Single and
// Currency types. Estimates must agree with the old program to the last printed digit, so every
// number-to-text, text-to-number and rounding step in the program goes through here.

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>
#include <stdexcept>

namespace zv::vb {

// VB run-time error 6.
class OverflowError : public std::runtime_error {
  public:
    OverflowError() : std::runtime_error("溢出") {}
};

// VB run-time error 13: text that does not read as a number where a number is needed.
class TypeMismatchError : public std::runtime_error {
  public:
    TypeMismatchError() : std::runtime_error("类型不匹配") {}
};

// VB run-time error 11.
class DivisionByZeroError : public std::runtime_error {
  public:
    DivisionByZeroError() : std::runtime_error("除数为零") {}
};

// A number that may be empty (a NULL field). Arithmetic with an empty operand is empty and every
// comparison with an empty side is false, as with VB's Null. Like VB, arithmetic whose result is
// not finite throws: OverflowError, or DivisionByZeroError for x / 0 with x != 0 (0 / 0 overflows).
class Num {
  public:
    Num() = default;
    // Implicit, so that a Num mixes with plain numbers in expressions.
    Num(double value) : value_(value), empty_(false) {}  // NOLINT(google-explicit-constructor)

    // Null or invalid -> empty; numbers -> their value (a bool is -1 or 0, as in VB); text -> read with
    // parseNumber, empty when it does not read; any other type -> empty.
    static Num fromVariant(const QVariant& v);

    bool isEmpty() const { return empty_; }
    double value() const { return empty_ ? 0.0 : value_; }
    // Empty -> a null QVariant of type double, which the database layer writes as NULL.
    QVariant toVariant() const;

    Num& operator+=(const Num& other);
    Num& operator-=(const Num& other);
    Num& operator*=(const Num& other);
    Num& operator/=(const Num& other);

  private:
    double value_ = 0.0;
    bool empty_ = true;
};

Num operator+(const Num& a, const Num& b);
Num operator-(const Num& a, const Num& b);
Num operator*(const Num& a, const Num& b);
Num operator/(const Num& a, const Num& b);
Num operator-(const Num& a);
// Declared one by one: with empty operands a != b is not !(a == b).
bool operator==(const Num& a, const Num& b);
bool operator!=(const Num& a, const Num& b);
bool operator<(const Num& a, const Num& b);
bool operator<=(const Num& a, const Num& b);
bool operator>(const Num& a, const Num& b);
bool operator>=(const Num& a, const Num& b);

// True when the value is held as a number (an integer or a real as a field hands it back, any other
// number type, a bool), not as a text that reads as one; the type decides, also for a null.
bool isNumber(const QVariant& v);

double nz(const Num& x, double ifEmpty = 0);
// Same as nz(Num::fromVariant(v), ifEmpty): text that does not read as a number counts as empty.
double nz(const QVariant& v, double ifEmpty = 0);
// "" for null; text as it is; a double as cstr, a float as cstrSingle, a bool as "True"/"False".
QString nzText(const QVariant& v);

// Format(x, "0"), "0.0" … "0.000000": the value's decimal form at 15 significant digits, rounded half
// away from zero. Any other pattern or a non-finite value throws std::invalid_argument.
QString format(double x, const QString& pattern);
// The same for a Single, at 7 significant digits. A float passed to format() is rounded at 15 digits
// of its binary value (0.1f gives 0.100000001…), which is not what the old program printed.
QString formatSingle(float x, const QString& pattern);

// Number to text at 15 (Single: 7) significant digits, no trailing zeros, exponent form at or above
// 1E+15 (Single: 1E+07) and below 1E-04. decimalText drops the zero before the point (".05", "-.5")
// as formula texts have it; str adds a blank before a non-negative value (" .5"); cstr keeps the zero
// ("0.05"). -0 prints as 0; infinities and NaN print as "1.#INF", "-1.#INF" and "-1.#IND".
QString decimalText(double x);
QString decimalTextSingle(float x);
QString str(double x);
QString strSingle(float x);
QString cstr(double x);
QString cstrSingle(float x);

// VB Val: never fails on text. Spaces, tabs and line feeds are skipped anywhere; reads a sign, digits,
// one ".", an exponent (E or D), or &H / &O digits (up to FFFF as a 16-bit, up to FFFFFFFF as a 32-bit
// signed value, a trailing "&" forces 32 bits); stops at the first other character; 0 when nothing
// reads. A value beyond the double range, or &H / &O beyond 32 bits, throws OverflowError.
double val(const QString& text);

// Strict text to number, for text going into numeric fields and VB's implicit conversion: ASCII blanks
// around, an optional sign, digits with an optional "." and an optional exponent (E or D), nothing
// else. False when the text does not read; a value beyond the double range reads as an infinity.
bool parseNumber(const QString& text, double* out = nullptr);

// Nearest whole number, halves to the even one (VB's rounding in CInt, CLng and Round).
double roundHalfEven(double x);
// CInt / CLng: roundHalfEven, then OverflowError outside the 16- or 32-bit range (NaN overflows too).
qint16 cint(double x);
qint32 clng(double x);
// Implicit conversion of text: parseNumber, else TypeMismatchError; then as above.
qint16 cint(const QString& text);
qint32 clng(const QString& text);

// A count or number read from a file, made an int only after its range is checked as a double, so no
// value (an infinity, 1e20, NaN) converts out of range. wholeWithin: the whole part (toward zero) kept
// within [lo, hi], NaN counting as lo. exactWhole: the value when it is a whole number within
// [lo, hi], nothing otherwise.
int wholeWithin(double x, int lo, int hi);
std::optional<int> exactWhole(double x, int lo, int hi);

// The check of a text box that takes a Single: spaces around, an optional sign, digits with an
// optional "." (".5" and "5." pass), an optional exponent (E or e), |x| <= 3.402823E38. On success
// *out gets the text rounded once to the nearest float.
bool isSingleText(const QString& text, float* out = nullptr);

// Single-precision arithmetic: compute in double, then round to float with this. A finite value beyond
// the float range throws OverflowError, as VB's Single does; so do infinities and NaN.
float toSingle(double x);
double widenSingle(float x);

// VB Currency: a 64-bit count of 0.0001.
class Currency {
  public:
    Currency() = default;
    static Currency fromRaw(qint64 raw) { return Currency(raw); }
    // Rounds the exact binary value of x to the nearest 0.0001, an exact half to even (0.03125 ->
    // 0.0312; 0.00015, a little below its decimal, -> 0.0001). OverflowError beyond the range or for a
    // non-finite value.
    static Currency fromDouble(double x);

    double toDouble() const;
    qint64 raw() const { return raw_; }

    // OverflowError when the sum or difference leaves the 64-bit range.
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend bool operator==(Currency a, Currency b) = default;
    friend auto operator<=>(Currency a, Currency b) = default;

  private:
    explicit Currency(qint64 raw) : raw_(raw) {}
    qint64 raw_ = 0;
};

// Format(x, "0") … "0.000000" of a Currency: its exact four decimals rounded half away from zero, no
// double between (whose 15 digits would round 123456789012.4996 up to a whole 123456789013). Any
// other pattern throws std::invalid_argument.
QString format(Currency x, const QString& pattern);

// VB Trim / LTrim / RTrim: ASCII spaces only, not tabs or ideographic spaces.
QString trim(const QString& s);
QString ltrim(const QString& s);
QString rtrim(const QString& s);

}  // namespace zv::vb
