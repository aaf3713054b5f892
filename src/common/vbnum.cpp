/*
 * Reproduces an older runtime's number rules: reading variants into Num, which is empty or a
 * double, and arithmetic on Num that passes empty along and throws OverflowError on a non-finite
 * result. It also covers printing and fixed-decimal patterns, reading text as numbers, rounding
 * half to even into 16- and 32-bit integers, single-precision checks, and Currency, a count of
 * ten-thousandths. Printing goes from toDecimal through roundAt to fixedText or to numberText's
 * exponent form. Reading goes from asciiOf through scanDecimal to scannedValue. Decimal and Scan
 * both hold value = 0.digits × 10^point, so rounding and scanning work on decimal digits.
 */
#include "common/vbnum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace zv::vb {

namespace {

// These are the significant digits a value is printed and rounded from: 15 for a double and 7 for
// a single.
constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;

// A decimal value as significant digits: value = 0.digits × 10^point. The digits carry no leading
// or trailing zeros; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

void stripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // An all-zero result is set to positive with point 0, so zero has one form.
    if (d.digits.empty()) {
        d.negative = false;
        d.point = 0;
    }
}

// The decimal form VB prints and rounds from: the binary value correctly rounded to `significant`
// digits. Rounding this text, never the binary value, is what makes 2.675 round up.
Decimal toDecimal(double x, int significant) {
    Decimal d;
    if (x == 0) return d;
    char buf[64];
    // Precision is significant - 1 because scientific form puts one digit before the point. At 15
    // digits, 2.675 prints "2.67500000000000e+00", which gives digits "2675" with point 1 once the
    // zeros are stripped.
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, significant - 1);
    std::string_view text(buf, res.ptr - buf);  // "-1.2345e+20"
    if (text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    if (exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // The exponent counts from the first digit, while point counts the digits before the point, so
    // "1.2e+20" has point 21.
    d.point = exponent + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps the digits down to 10^-decimals. A tie goes away from zero.
Decimal roundAt(Decimal d, int decimals) {
    // keep is the number of digits that stay. For digits "2675", point 1 and 2 decimals, keep is
    // 3, so '5' rounds "267" up to "268", printed 2.68.
    const int keep = d.point + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return d;
    // A negative keep means the value is below half the last kept place and becomes zero. At keep
    // 0 the first digit decides, so 0.5 at 0 decimals rounds up to 1.
    const bool up = keep >= 0 && d.digits[keep] >= '5';
    d.digits.resize(std::max(keep, 0));
    if (up) {
        int i = static_cast<int>(d.digits.size()) - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    stripTrailingZeros(d);
    return d;
}

std::string fixedText(const Decimal& d, int decimals, bool zeroBeforePoint) {
    std::string out;
    if (d.negative) out += '-';
    if (d.point <= 0) {
        if (zeroBeforePoint) out += '0';
    } else {
        // Integer places past the stored digits print zeros, so digits "12" with point 4 print
        // 1200.
        for (int i = 0; i < d.point; ++i) out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    }
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) {
            // Fraction digit i is digit index point + i, and indices outside the digits print '0',
            // so digits "5" with point -1 at 3 decimals give .050.
            const int at = d.point + i;
            out += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[at] : '0';
        }
    }
    return out;
}

int patternDecimals(const QString& pattern) {
    static const QString kZeros = QStringLiteral("000000");
    // Only "0" and "0." followed by one to six zeros are accepted, giving 0 to 6 decimals; any
    // other pattern throws invalid_argument.
    if (pattern == QLatin1String("0")) return 0;
    const int decimals = pattern.size() - 2;
    if (decimals >= 1 && decimals <= kZeros.size() && pattern.startsWith(QLatin1String("0.")) &&
        pattern.mid(2) == kZeros.left(decimals))
        return decimals;
    throw std::invalid_argument("unsupported number format: " + pattern.toStdString());
}

QString formatAt(double x, const QString& pattern, int significant) {
    // The pattern is checked first, so a bad pattern throws even for a non-finite value.
    const int decimals = patternDecimals(pattern);
    if (!std::isfinite(x)) throw std::invalid_argument("cannot format a non-finite number");
    const Decimal d = roundAt(toDecimal(x, significant), decimals);
    return QString::fromStdString(fixedText(d, decimals, true));
}

enum class Blank { None, BeforePositive };

QString numberText(double x, int significant, bool zeroBeforePoint, Blank blank) {
    // What the old runtime printed, should one ever get this far.
    if (std::isnan(x)) return QStringLiteral("-1.#IND");
    if (std::isinf(x))
        return QLatin1String(x < 0 ? "-1.#INF" : blank == Blank::BeforePositive ? " 1.#INF" : "1.#INF");
    const Decimal d = toDecimal(x, significant);
    std::string out;
    if (blank == Blank::BeforePositive && !d.negative) out += ' ';
    // Zero has no digits and prints "0" or " 0"; -0.0 equals 0 in toDecimal, so no minus sign is
    // printed.
    if (d.digits.empty()) return QString::fromStdString(out + '0');
    const int exponent = d.point - 1;
    // Exponent form is used when the integer part needs more digits than are significant, or when
    // the value is below 1e-4. At 15 digits, 1e15 prints "1E+15", 0.0001 stays fixed and 0.00001
    // prints "1E-05".
    if (exponent >= significant || exponent < -4) {
        if (d.negative) out += '-';
        out += d.digits[0];
        if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
        char exp[16];
        const int shown = std::abs(exponent);
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', shown);
        out += exp;
    } else {
        // The decimals are the digits past the point: 0.0001 has digits "1" and point -3, so it
        // has 4 decimals and prints ".0001" without a leading zero.
        out += fixedText(d, std::max(0, static_cast<int>(d.digits.size()) - d.point), zeroBeforePoint);
    }
    return QString::fromStdString(out);
}

// Reads the decimal number at the start of `s`: [sign] digits [. digits] [exponent [sign] digits].
// An exponent without digits is not part of the number. `length` is 0 when no digit reads.
struct Scan {
    std::size_t length = 0;
    bool negative = false;
    std::string digits;   // significant digits, leading zeros dropped: empty only for zero
    long long point = 0;  // value = 0.digits × 10^point
};

Scan scanDecimal(std::string_view s, std::string_view exponentLetters) {
    Scan scan;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) scan.negative = s[i++] == '-';
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        // A second point ends the number, so "1.2.3" reads as 1.2.
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are not stored, and each one after the point lowers point, so "0.0012"
            // gives digits "12" with point -2. Zeros after the first nonzero digit stay, so "10"
            // gives "10" with point 2.
            if (c == '0' && scan.digits.empty()) {
                if (afterPoint) --scan.point;
            } else {
                scan.digits += c;
                if (!afterPoint) ++scan.point;
            }
        } else {
            break;
        }
    }
    // A lone sign or point is no number, so length is 0.
    if (!anyDigit) return Scan{};
    scan.length = i;
    if (i < s.size() && exponentLetters.find(s[i]) != std::string_view::npos) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        long long exponent = 0;
        const std::size_t firstDigit = j;
        // Clamped: any exponent this large already overflows or underflows.
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
            exponent = std::min(exponent * 10 + (s[j] - '0'), 1000000LL);
        // An exponent letter without digits is not consumed, so "1e" and "1e+" both scan with
        // length 1.
        if (j > firstDigit) {
            scan.point += expNegative ? -exponent : exponent;
            scan.length = j;
        }
    }
    return scan;
}

// Correctly rounded conversion of a scanned number; beyond the range gives an infinity or zero.
template <typename T>
T scannedValue(const Scan& scan) {
    if (scan.digits.empty()) return T(0);
    T value = 0;
    // A point beyond ±400 is outside any double or float, so from_chars is skipped: above gives
    // infinity, and below leaves zero.
    if (scan.point > 400) {
        value = std::numeric_limits<T>::infinity();
    } else if (scan.point >= -400) {
        // Rebuilding the text lets from_chars round correctly: digits "12" with point -2 become
        // "0.12e-2".
        const std::string text = "0." + scan.digits + 'e' + std::to_string(scan.point);
        const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars leaves value unchanged when the result is out of range, so the overflow or
        // underflow result is chosen here by the sign of point.
        if (res.ec == std::errc::result_out_of_range)
            value = scan.point > 0 ? std::numeric_limits<T>::infinity() : T(0);
    }
    return scan.negative ? -value : value;
}

// ASCII text of `s`; any other character becomes a byte no number rule accepts.
std::string asciiOf(const QString& s) {
    std::string out;
    out.reserve(s.size());
    // 0x7f is no digit, sign, point, blank or exponent letter, so a non-ASCII character ends or
    // rejects a number.
    for (QChar c : s) out += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
    return out;
}

std::string_view trimmed(std::string_view s, std::string_view blanks) {
    const auto first = s.find_first_not_of(blanks);
    // Empty or all-blank input gives an empty view, which no scan accepts.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// &H / &O digits as VB reads them: 16-bit when the value fits, else 32-bit, "&" after forces 32-bit.
double radixValue(std::string_view s, int radix) {
    quint64 value = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // The first character that is not a digit of the radix ends the number, so '8' ends an
        // octal number.
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
        // Checked after each digit, so more than 32 bits throws OverflowError instead of wrapping.
        if (value > 0xFFFFFFFFull) throw OverflowError();
    }
    const bool forceLong = i < s.size() && s[i] == '&';
    // "&HFFFF" reads as signed 16-bit, giving -1. "&HFFFF&" reads as 32-bit, giving 65535, and
    // "&HFFFFFFFF" gives -1.
    if (value <= 0xFFFF && !forceLong) return static_cast<qint16>(static_cast<quint16>(value));
    return static_cast<qint32>(static_cast<quint32>(value));
}

double checkedResult(double r) {
    if (!std::isfinite(r)) throw OverflowError();
    return r;
}

template <typename T>
T roundedInRange(double x) {
    const double r = roundHalfEven(x);
    // The negated test also rejects NaN. A value of 32767.5 rounds to 32768 and throws for qint16.
    if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())) throw OverflowError();
    return static_cast<T>(r);
}

double textToNumber(const QString& text) {
    double value = 0;
    // Text that is not wholly a number throws TypeMismatchError, whereas val reads only a leading
    // number.
    if (!parseNumber(text, &value)) throw TypeMismatchError();
    return value;
}

}  // namespace

// ---- Num

Num Num::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::QString: {
            double value = 0;
            // Text counts only when parseNumber takes all of it and the value is finite; otherwise
            // the Num is empty, as it is for any type not listed.
            if (parseNumber(v.toString(), &value) && std::isfinite(value)) return value;
            return {};
        }
        case QMetaType::Bool:
            // True reads as -1 and false as 0.
            return v.toBool() ? -1.0 : 0.0;
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return v.toDouble();
        default:
            return {};
    }
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            // Bool counts as a number here, while text never does, even when it reads as one.
            return true;
        default:
            return false;
    }
}

QVariant Num::toVariant() const {
    // An empty Num becomes a null variant of type double, not an invalid variant.
    if (empty_) return QVariant(QMetaType::fromType<double>());
    return QVariant(value_);
}

Num& Num::operator+=(const Num& other) {
    // The compound forms go through the binary operators, so they follow the same empty and
    // overflow rules.
    return *this = *this + other;
}
Num& Num::operator-=(const Num& other) {
    return *this = *this - other;
}
Num& Num::operator*=(const Num& other) {
    return *this = *this * other;
}
Num& Num::operator/=(const Num& other) {
    return *this = *this / other;
}

Num operator+(const Num& a, const Num& b) {
    // An empty operand makes the result empty.
    if (a.isEmpty() || b.isEmpty()) return {};
    return checkedResult(a.value() + b.value());
}

Num operator-(const Num& a, const Num& b) {
    if (a.isEmpty() || b.isEmpty()) return {};
    return checkedResult(a.value() - b.value());
}

Num operator*(const Num& a, const Num& b) {
    if (a.isEmpty() || b.isEmpty()) return {};
    return checkedResult(a.value() * b.value());
}

Num operator/(const Num& a, const Num& b) {
    if (a.isEmpty() || b.isEmpty()) return {};
    // Only a nonzero value divided by zero throws here. 0/0 passes, and checkedResult turns its
    // NaN into OverflowError.
    if (b.value() == 0 && a.value() != 0) throw DivisionByZeroError();
    return checkedResult(a.value() / b.value());
}

Num operator-(const Num& a) {
    if (a.isEmpty()) return {};
    return -a.value();
}

bool operator==(const Num& a, const Num& b) {
    // Every comparison is false when either side is empty, != included, so two empty values are
    // neither equal nor unequal.
    return !a.isEmpty() && !b.isEmpty() && a.value() == b.value();
}
bool operator!=(const Num& a, const Num& b) {
    return !a.isEmpty() && !b.isEmpty() && a.value() != b.value();
}
bool operator<(const Num& a, const Num& b) {
    return !a.isEmpty() && !b.isEmpty() && a.value() < b.value();
}
bool operator<=(const Num& a, const Num& b) {
    return !a.isEmpty() && !b.isEmpty() && a.value() <= b.value();
}
bool operator>(const Num& a, const Num& b) {
    return !a.isEmpty() && !b.isEmpty() && a.value() > b.value();
}
bool operator>=(const Num& a, const Num& b) {
    return !a.isEmpty() && !b.isEmpty() && a.value() >= b.value();
}

double nz(const Num& x, double ifEmpty) {
    return x.isEmpty() ? ifEmpty : x.value();
}

double nz(const QVariant& v, double ifEmpty) {
    return nz(Num::fromVariant(v), ifEmpty);
}

QString nzText(const QVariant& v) {
    // An invalid or null variant gives empty text. Reals print as cstr does, at 15 or 7 digits.
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::Double:
            return cstr(v.toDouble());
        case QMetaType::Float:
            return cstrSingle(v.toFloat());
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return v.toString();
    }
}

// ---- Text

QString format(double x, const QString& pattern) {
    return formatAt(x, pattern, kDoubleDigits);
}

QString formatSingle(float x, const QString& pattern) {
    return formatAt(x, pattern, kSingleDigits);
}

// decimalText has no leading zero and no blank, str adds a blank before a positive value, and cstr
// writes 0 before the point. So 0.5 prints ".5", " .5" and "0.5".
QString decimalText(double x) {
    return numberText(x, kDoubleDigits, false, Blank::None);
}
QString decimalTextSingle(float x) {
    return numberText(x, kSingleDigits, false, Blank::None);
}
QString str(double x) {
    return numberText(x, kDoubleDigits, false, Blank::BeforePositive);
}
QString strSingle(float x) {
    return numberText(x, kSingleDigits, false, Blank::BeforePositive);
}
QString cstr(double x) {
    return numberText(x, kDoubleDigits, true, Blank::None);
}
QString cstrSingle(float x) {
    return numberText(x, kSingleDigits, true, Blank::None);
}

double val(const QString& text) {
    std::string s;
    // Blanks, tabs and newlines are dropped wherever they stand, so "1 000" reads as 1000; a
    // carriage return is kept and ends the number.
    for (char c : asciiOf(text))
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    const std::string_view view(s);
    // "&H" reads hexadecimal and "&O" octal, while "&" before any other character reads 0.
    if (view.size() >= 2 && view[0] == '&') {
        if (view[1] == 'H' || view[1] == 'h') return radixValue(view.substr(2), 16);
        if (view[1] == 'O' || view[1] == 'o') return radixValue(view.substr(2), 8);
        return 0;
    }
    const Scan scan = scanDecimal(view, "EeDd");
    // Only the leading number counts, so "12abc" reads 12 and text without one reads 0.
    if (scan.length == 0) return 0;
    const double value = scannedValue<double>(scan);
    if (std::isinf(value)) throw OverflowError();
    return value == 0 ? 0.0 : value;
}

bool parseNumber(const QString& text, double* out) {
    const std::string ascii = asciiOf(text);
    // Only blanks, tabs, CR and LF are trimmed at the ends, and the scan must cover the rest, so
    // "1 2" and "1e" fail. out may be null to only test the text.
    const std::string_view s = trimmed(ascii, " \t\r\n");
    const Scan scan = scanDecimal(s, "EeDd");
    if (scan.length == 0 || scan.length != s.size()) return false;
    if (out) {
        const double value = scannedValue<double>(scan);
        *out = value == 0 ? 0.0 : value;
    }
    return true;
}

// ---- Whole numbers

double roundHalfEven(double x) {
    // A tie goes to the even neighbour by halving: 2.5 gives 2 × round(1.25) = 2, 3.5 gives 4 and
    // -2.5 gives -2.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

qint16 cint(double x) {
    return roundedInRange<qint16>(x);
}
qint32 clng(double x) {
    return roundedInRange<qint32>(x);
}
qint16 cint(const QString& text) {
    return cint(textToNumber(text));
}
qint32 clng(const QString& text) {
    return clng(textToNumber(text));
}

int wholeWithin(double x, int lo, int hi) {
    // NaN and values at or below lo give lo, and values at or above hi give hi. Between them the
    // value is truncated, so 2.9 in 0..30 gives 2 and 1e7 gives 30.
    if (std::isnan(x) || x <= lo) return lo;
    if (x >= hi) return hi;
    return static_cast<int>(x);
}

std::optional<int> exactWhole(double x, int lo, int hi) {
    // NaN or a value outside lo..hi fails the first test, and any fraction fails the second.
    if (!(x >= lo && x <= hi) || x != std::trunc(x)) return std::nullopt;
    return static_cast<int>(x);
}

// ---- Single

bool isSingleText(const QString& text, float* out) {
    const std::string ascii = asciiOf(text);
    // Only spaces are trimmed, and only E or e starts an exponent, which is narrower than
    // parseNumber.
    const std::string_view s = trimmed(ascii, " ");
    const Scan scan = scanDecimal(s, "Ee");
    if (scan.length == 0 || scan.length != s.size()) return false;
    // The range is checked on the double, so text beyond the largest single is rejected rather
    // than read as an infinity.
    if (!(std::fabs(scannedValue<double>(scan)) <= 3.402823E38)) return false;
    if (out) {
        const float value = scannedValue<float>(scan);
        *out = value == 0 ? 0.0f : value;
    }
    return true;
}

float toSingle(double x) {
    const float f = static_cast<float>(x);
    // A non-finite result throws OverflowError.
    if (!std::isfinite(f)) throw OverflowError();
    return f;
}

double widenSingle(float x) {
    return x;
}

// ---- Currency

Currency Currency::fromDouble(double x) {
    if (!std::isfinite(x)) throw OverflowError();
    // x is m × 2^e exactly; the count of 0.0001 is m × 10^4 × 2^e, rounded once, halves to even.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    // Example: frexp gives 0.75 and exponent 1 for 1.5, so mantissa is 3×2^51 and shift is -52,
    // and the count is 3×2^51×10000 >> 52 = 15000.
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    unsigned __int128 count = mantissa * 10000u;
    if (shift >= 0) {
        if (shift > 64) throw OverflowError();
        count <<= shift;
    } else if (-shift >= 128) {
        count = 0;
    } else {
        const int right = -shift;
        const unsigned __int128 one = 1;
        const unsigned __int128 remainder = count & ((one << right) - 1);
        const unsigned __int128 half = one << (right - 1);
        count >>= right;
        // The shifted-out bits are rounded once: above half rounds up, and exactly half rounds up
        // only when the count is odd.
        if (remainder > half || (remainder == half && (count & 1) != 0)) ++count;
    }
    // The negative side holds one unit more than the positive side.
    const auto limit = static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()) + (x < 0 ? 1 : 0);
    if (count > limit) throw OverflowError();
    // Negating through quint64 also handles a count of 2^63, which gives the smallest qint64.
    return Currency(x < 0 ? static_cast<qint64>(0 - static_cast<quint64>(count))
                          : static_cast<qint64>(count));
}

QString format(Currency x, const QString& pattern) {
    const int decimals = patternDecimals(pattern);
    // The count's digits as they stand, four of them after the point.
    const quint64 count = x.raw() < 0 ? 0 - static_cast<quint64>(x.raw()) : static_cast<quint64>(x.raw());
    Decimal d;
    d.negative = x.raw() < 0;
    d.digits = std::to_string(count);
    // Four digits lie after the point. Raw 15000 gives "15000" with point 1, which is 1.5. Raw 5
    // gives point -3, which is 0.0005 and rounds to 0.001 at 3 decimals.
    d.point = static_cast<int>(d.digits.size()) - 4;
    stripTrailingZeros(d);
    return QString::fromStdString(fixedText(roundAt(d, decimals), decimals, true));
}

double Currency::toDouble() const {
    return static_cast<double>(raw_) / 10000.0;
}

Currency& Currency::operator+=(Currency other) {
    qint64 sum = 0;
    // A sum or difference outside qint64 throws OverflowError instead of wrapping.
    if (__builtin_add_overflow(raw_, other.raw_, &sum)) throw OverflowError();
    raw_ = sum;
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    qint64 difference = 0;
    if (__builtin_sub_overflow(raw_, other.raw_, &difference)) throw OverflowError();
    raw_ = difference;
    return *this;
}

// ---- Trim

QString ltrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    return s.left(n);
}

QString trim(const QString& s) {
    return ltrim(rtrim(s));
}

}  // namespace zv::vb
