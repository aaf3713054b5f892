/*
 * Turns a typed expression into the expression, " =" and its value, inside a small calculator
 * window that stays above other windows. The 计算 button, Enter and a typed "=" all lead to
 * calculate, which passes the expression box's text and the decimals box's text to CalculatorText
 * and writes the result back into the expression box. The up-down beside the decimals box steps it
 * between 0 and 6. upDownValue_ remembers the last step, for when the box holds no whole number.
 */
#include "app/formcalc.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

// "0" … "0.000000" for the texts "0" … "6"; empty for anything else, even " 3" or "03".
QString decimalsPattern(const QString& decimals) {
    // Only a single character from '0' to '6' passes, so "7", "", "12" and "3 " all give an empty
    // pattern and the caller keeps every significant digit.
    if (decimals.size() != 1 || decimals[0] < u'0' || decimals[0] > u'6') return {};
    // Subtracting '0' gives the digit's number: "3" gives 3 places and the pattern "0." plus three
    // zeros, that is "0.000".
    const int places = decimals[0].unicode() - u'0';
    return places == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, u'0');
}

bool startsCalculation(const QKeyEvent* key) {
    // Both Return and the keypad's Enter count. "=" is matched by the key's text, so any key that
    // types "=" starts a calculation.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == QLatin1String("=");
}

}  // namespace

QString CalculatorText(const Evaluator& evaluator, const QString& text, const QString& decimals) {
    const QString expression = vb::trim(text);
    // On success the trimmed expression is written back; on failure the text is kept exactly as
    // typed, spaces included.
    try {
        const double value = evaluator.eval(expression);
        const QString pattern = decimalsPattern(decimals);
        // An empty pattern means plain conversion. Otherwise the value is formatted by the
        // pattern, so decimals "2" gives "0.00".
        const QString shown = pattern.isEmpty() ? vb::cstr(value) : vb::format(value, pattern);
        return expression + QStringLiteral(" =") + shown;
    } catch (const std::exception&) {
        // Never a message box: the verdict goes into the box, where the user is looking.
        return text + QStringLiteral(" =") + QStringLiteral(" 计算错误! ");
    }
}

// ctx is not used. The flags give a fixed-size window whose title bar has only a close button and
// that stays on top.
Formcalc::Formcalc(AppContext& /*ctx*/, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("计算器"));

    Label1 = new QLabel(QStringLiteral("计算表达式"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    Text1->setFixedSize(360, 96);
    // The filter lets eventFilter see keys and input-method text before the box does.
    Text1->installEventFilter(this);
    Label1->setBuddy(Text1);

    Label2 = new QLabel(QStringLiteral("结果保留位数"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit(QStringLiteral("3"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFixedWidth(48);
    Label2->setBuddy(Text2);

    // The up-down reports a step of +1 or -1 through the lambda. Text2 is changed only through
    // stepDecimals.
    UpDown1 = upDownButtons(Text2, QStringLiteral("UpDown1"), [this](int delta) { stepDecimals(delta); });

    const char* captions[] = {"计算", "清除", "退出"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
    }
    connect(Command1[0], &QPushButton::clicked, this, &Formcalc::calculate);
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        Text1->clear();
        Text1->setFocus();
    });
    connect(Command1[2], &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize holds the window at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    auto* decimalsRow = new QHBoxLayout;
    decimalsRow->addWidget(Label2);
    decimalsRow->addWidget(Text2);
    decimalsRow->addWidget(UpDown1);
    decimalsRow->addStretch();
    layout->addLayout(decimalsRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (QPushButton* button : Command1) buttonRow->addWidget(button);
    layout->addLayout(buttonRow);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1[0]);
    setTabOrder(Command1[0], Command1[1]);
    setTabOrder(Command1[1], Command1[2]);
    // Focus given to the window itself goes on to the expression box.
    setFocusProxy(Text1);
    Text1->setFocus();
    move(200, 180);
}

void Formcalc::calculate() {
    // The whole box is replaced, so the previous expression and its result become the new text.
    Text1->setPlainText(CalculatorText(ScriptControl1, Text1->toPlainText(), Text2->text()));
    // Typing goes on after the result, not in front of the expression.
    Text1->moveCursor(QTextCursor::End);
}

void Formcalc::stepDecimals(int delta) {
    bool whole = false;
    // Example: "5" with delta +1 gives 6; "6" with +1 is clamped to 6. "abc" fails toInt, so the
    // step starts from upDownValue_, which is 3 at first, giving 4.
    const int typed = Text2->text().trimmed().toInt(&whole);
    upDownValue_ = std::clamp((whole ? typed : upDownValue_) + delta, 0, 6);
    Text2->setText(QString::number(upDownValue_));
}

bool Formcalc::eventFilter(QObject* watched, QEvent* event) {
    // Only the expression box is intercepted; all other events go on to QWidget.
    if (watched == Text1) {
        // "=" and Enter calculate and never reach the box; an "=" pasted in stays part of the text.
        if (event->type() == QEvent::KeyPress && startsCalculation(static_cast<QKeyEvent*>(event))) {
            calculate();
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            const auto* im = static_cast<QInputMethodEvent*>(event);
            // An input method committing a lone "=" with no composition pending counts as the "="
            // key. Returning true keeps it out of the box.
            if (im->commitString() == QLatin1String("=") && im->preeditString().isEmpty()) {
                calculate();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
