#pragma once

// The formula evaluator: labour rates, coefficients and quantities are typed by users as VBScript
// expressions, so they are computed with VBScript's operators, precedence and conversions. Only
// expressions are read: no statements, no variables, and no name beyond the numeric functions and
// the literals True, False, Null and Empty, so a formula can never reach objects, files or the shell.

#include <QString>
#include <optional>
#include <stdexcept>

#include "common/vbnum.h"

namespace zv {

// Every failure of a formula: empty text, text longer than MaxLength, unknown name, syntax error, division by
// zero, overflow, type mismatch, a bad function argument, Null where a value is needed. The message is a
// short phrase; callers show their own.
class EvalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Evaluator {
  public:
    // Far longer than any formula a user types; a longer text from a damaged or hostile file is
    // refused before it is read, so it cannot hold a calculation or take its memory.
    static constexpr qsizetype MaxLength = 4096;
    // Throws the evaluator's own EvalError for a text of this length beyond MaxLength: a caller that
    // builds a formula text refuses it as soon as it grows too long, before evaluating it.
    static void checkLength(qsizetype length);

    // The value of the expression: True is -1, False and Empty 0, a text result must read fully as a
    // number, and a Null result (Null passes through arithmetic) is the empty number. Throws EvalError.
    vb::Num evalValue(const QString& expression) const;

    // The same where a number is needed: a Null result is an error too.
    double eval(const QString& expression) const;

    // The same without throwing: empty on failure, with the reason in *error when asked for.
    std::optional<double> tryEval(const QString& expression, QString* error = nullptr) const noexcept;
};

}  // namespace zv
