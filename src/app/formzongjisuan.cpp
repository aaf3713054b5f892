#include "app/formzongjisuan.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/totalcalculation.h"
#include "common/appcontext.h"
#include "common/widgets.h"

namespace zv {

Formzongjisuan::Formzongjisuan(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程总计算"));

    Label1 = new QLabel(QStringLiteral("工程总计算 "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    heading.setBold(true);
    Label1->setFont(heading);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(320);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The last line names the steps that failed, as many as there were.
    Label2->setWordWrap(true);

    Command1 = namedButton(QStringLiteral("退出"), QStringLiteral("Command1"), this);
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(Command1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label2);
    layout->addLayout(buttonRow);
}

void Formzongjisuan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    // After the window has been painted once, so the user sees it before the first step runs.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) run();
    });
}

void Formzongjisuan::run() {
    // The run holds the event loop; 退出 is back once it has ended.
    Command1->setEnabled(false);
    TotalCalculationProgress progress;
    progress.started = [this](int count) {
        ProgressBar1->setMaximum(std::max(count, 1));
        showStep(QString(), 0);
    };
    progress.stepStarted = [this](const CalculationStep& step, int done) { showStep(step.caption, done); };
    progress.stepFinished = [this](const CalculationStep& step, int done) { showStep(step.caption, done); };
    const TotalCalculationOutcome outcome = RunTotalCalculation(ctx_, progress);
    // A run that stopped shows how far it came.
    if (!outcome.stopped) ProgressBar1->setValue(ProgressBar1->maximum());
    Label2->setText(TotalCalculationEndText(outcome));
    Command1->setEnabled(true);
}

void Formzongjisuan::showStep(const QString& text, int done) {
    Label2->setText(text);
    ProgressBar1->setValue(done);
    Label2->repaint();
    ProgressBar1->repaint();
}

}  // namespace zv
