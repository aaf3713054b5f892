#pragma once

#include <QString>
#include <QWidget>

#include "common/evaluator.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zv {

struct AppContext;

// What 计算 makes of the expression box: the trimmed expression, " =" and its value with `decimals`
// decimals ("0" to "6" exactly; any other text keeps every significant digit), or on any failure the
// text as it stands followed by " = 计算错误! ". "=" inside the text compares, as in every formula.
QString CalculatorText(const Evaluator& evaluator, const QString& text, const QString& decimals);

// The calculator: a small window above all others where an expression typed in Text1 gets its value
// appended. It has an evaluator of its own and touches no database.
class Formcalc : public QWidget {
    Q_OBJECT
  public:
    explicit Formcalc(AppContext& ctx, QWidget* parent = nullptr);

    // Command1(0) "计算", also "=" and Enter in Text1.
    void calculate();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // UpDown1: steps the number in Text2 by one, kept between 0 and 6.
    void stepDecimals(int delta);

    Evaluator ScriptControl1;
    QLabel* Label1;
    QPlainTextEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QWidget* UpDown1;
    QPushButton* Command1[3];
    // Where the up-down stands when Text2 holds no whole number.
    int upDownValue_ = 3;
};

}  // namespace zv
