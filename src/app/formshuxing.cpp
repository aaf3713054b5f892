/*
 * Edits the project's property row in table shuxing of the project database through a DataBinding.
 * The constructor stops with DbError when no project is open. It then builds five controls and
 * binds each to one column, and fills an empty date with the box's date. The event filter selects
 * a box's text when it gains focus. The first showing centres the window. Every way of closing
 * goes through reject, which writes the edits with WriteClosingWindow and keeps the window open
 * when that fails.
 */
#include "app/formshuxing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/widgets.h"

namespace zv {

Formshuxing::Formshuxing(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程属性"));
    // The check comes before any widget is made, so a refused window never half exists.
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    DTPicker1 = new QDateEdit(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Text1_2 = new QLineEdit(this);
    Text1_2->setObjectName(QStringLiteral("Text1_2"));
    Combo1_0 = new QComboBox(this);
    Combo1_0->setObjectName(QStringLiteral("Combo1_0"));
    // The stage list is fixed; the binding chooses among these five texts.
    Combo1_0->addItems({QStringLiteral("估算"), QStringLiteral("概算"), QStringLiteral("预算"),
                        QStringLiteral("标底"), QStringLiteral("报价")});
    Text1_3 = new QPlainTextEdit(this);
    Text1_3->setObjectName(QStringLiteral("Text1_3"));
    Text1_3->setTabChangesFocus(true);
    Text1_3->setMinimumSize(360, 120);
    // Only the name and description boxes get select-on-focus.
    Text1_2->installEventFilter(this);
    Text1_3->installEventFilter(this);

    auto* grid = new QGridLayout;
    QWidget* const controls[] = {Text2, DTPicker1, Text1_2, Combo1_0, Text1_3};
    const char* captions[] = {"姓名", "时间", "工程名称", "设计阶段", "工程说明"};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setBuddy(controls[i]);
        // Only the multi-line description's label is aligned to the top, so it sits beside the
        // box's first line.
        grid->addWidget(label, i, 0, i == 4 ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(controls[i], i, 1);
    }
    grid->setColumnStretch(1, 1);

    // Enter in a box does not close the window; the button still answers a click or the space bar.
    Command1 = namedButton(QStringLiteral("确定"), QStringLiteral("Command1"), this);
    // Closing a visible QDialog runs reject(), so this click also goes through the write in
    // reject.
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(Command1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);

    // The failure handler is connected before any database is attached, so no writeFailed signal
    // can go unheard.
    Data1 = new DataBinding(this);
    // The edits are written as the window closes; a failure there must not pass unseen.
    connect(Data1, &DataBinding::writeFailed, this, [this](const QString& message) {
        ctx_.prompter.critical(QStringLiteral("工程属性"), QStringLiteral("操作出错! ") + message);
    });
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("shuxing"));
    Data1->refresh();
    Data1->bind(Text2, QStringLiteral("name"));
    Data1->bind(DTPicker1, QStringLiteral("date"));
    Data1->bind(Text1_2, QStringLiteral("caption"));
    Data1->bind(Combo1_0, QStringLiteral("jieduan"));
    Data1->bind(Text1_3, QStringLiteral("shuoming"));
    // An empty date shows as today; what the box shows is what the row gets when the window closes.
    if (Data1->value(QStringLiteral("date")).isNull())
        Data1->setValue(QStringLiteral("date"), DTPicker1->date());
}

bool Formshuxing::eventFilter(QObject* watched, QEvent* event) {
    // Queued, so that the click that brought the focus does not undo the selection.
    if (event->type() == QEvent::FocusIn) {
        // A zero-delay single shot posts selectAll after the focus event and the mouse press have
        // finished.
        if (watched == Text1_2) QTimer::singleShot(0, Text1_2, &QLineEdit::selectAll);
        if (watched == Text1_3) QTimer::singleShot(0, Text1_3, &QPlainTextEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void Formshuxing::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing centres the window; later showings keep wherever it was moved.
    if (centred_) return;
    centred_ = true;
    // The top-left corner is placed so the window's centre meets the screen's centre. A 400x300
    // window has rect().center() (199,149); on an available area centred at (960,520) it moves to
    // (761,371).
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void Formshuxing::reject() {
    // A false result from WriteClosingWindow leaves the dialog open with the edits still in it.
    if (WriteClosingWindow(this, ctx_.prompter)) QDialog::reject();
}

}  // namespace zv
