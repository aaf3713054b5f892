/*
 * Builds the common frame of the parameter dialogs: a tab control of caller-supplied pages over a
 * right-aligned 确定 button, with a data binding on the one row of a parameter table.
 */
#include "costs/parameterdialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/widgets.h"

namespace zv {

namespace {

// Converts twips to pixels at 96 dots per inch, which is 1440 twips per inch.
constexpr int kTwipsPerPixel = 15;

}  // namespace

ParameterDialog::ParameterDialog(AppContext& ctx, const QString& title, const QString& name, QWidget* parent)
    : InputDialog(ctx, title, parent) {
    setObjectName(name);
}

void ParameterDialog::setPages(const std::vector<std::pair<QWidget*, QString>>& pages, QSize tabsTwips,
                               int buttonTwips) {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (const auto& [page, caption] : pages) SSTab1->addTab(page, caption);
    SSTab1->setCurrentIndex(0);
    // For example, 9000 by 6000 twips gives a minimum of 600 by 400 pixels.
    SSTab1->setMinimumSize(tabsTwips / kTwipsPerPixel);

    Command1 = namedButton(QStringLiteral("确定"), QStringLiteral("Command1"), this);
    Command1->setMinimumWidth(buttonTwips / kTwipsPerPixel);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    // The fixed-size constraint keeps the window at the layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
}

void ParameterDialog::openRow(const QString& table) {
    Data1 = new DataBinding(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(table);
    Data1->refresh();
    // The emptiness test follows refresh, so it sees the table's current rows.
    if (Data1->isEmpty()) throw DbError(QStringLiteral("%1 缺少记录").arg(table).toStdString());
}

}  // namespace zv
