/*
 * Builds and runs the unit-price calculation dialog. The constructor lays out a label, a
 * multi-select list, three buttons and a progress bar, sized from twips, and then calls load to
 * fill the list from the kind's master table. Selection changes switch the buttons on and off.
 * Each button goes through command, which calls the kind's calcAll, calcSelected or flatten with a
 * callback that repaints the bar. Failures are caught there and shown through the prompter, so
 * they never leave the click slot. The dialog centres itself on its screen the first time it is
 * shown.
 */
#include "unitprice/unitpricecalculationdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

constexpr int kTwipsPerPixel = 15;

// Integer division truncates, so the progress bar's 3972 by 252 twips becomes 264 by 16 pixels.
QSize pixels(QSize twips) {
    return {twips.width() / kTwipsPerPixel, twips.height() / kTwipsPerPixel};
}

}  // namespace

UnitPriceCalculationDialog::UnitPriceCalculationDialog(AppContext& ctx, UnitPriceCalculationKind kind,
                                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      kind_(std::move(kind)) {
    setWindowTitle(kind_.caption);

    Label1 = new QLabel(kind_.listCaption, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Extended selection lets several rows be picked at once for a partial calculation.
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setMinimumSize(pixels(kind_.listTwips));
    Label1->setBuddy(List1);

    const char* captions[3] = {"全部计算", "部分计算", "退出"};
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        Command1[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        Command1[i]->setMinimumSize(pixels(kind_.buttonTwips));
        buttons->addWidget(Command1[i]);
        // The captured index picks the action in command: 0 calculates all, 1 calculates the
        // selected rows, and any other index flattens and closes.
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { command(i); });
    }

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumSize(pixels(QSize(3972, 252)));

    auto* layout = new QGridLayout(this);
    // A fixed-size constraint keeps the dialog at its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1, 0, 0, Qt::AlignHCenter);
    layout->addWidget(List1, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(ProgressBar1, 2, 0, 1, 2);

    connect(List1, &QListWidget::itemSelectionChanged, this, &UnitPriceCalculationDialog::selectionChanged);

    // load runs last because it sets the enabled state of buttons created above.
    load();
}

void UnitPriceCalculationDialog::load() {
    // The table name comes from the fixed kinds of the two dialogs.
    Query list = ProjectDatabaseOf(ctx_).exec(QStringLiteral("SELECT nn, name FROM %1 ORDER BY nn, rowid")
                                                  .arg(Database::quoteName(kind_.listTable)));
    List1->clear();
    while (list.next()) {
        // The number as Str writes it (a blank before a non-negative one), three blanks, the name.
        const QVariant number = list.value(0);
        auto* item =
            new QListWidgetItem(vb::str(vb::nz(number)) + QStringLiteral("   ") + vb::nzText(list.value(1)));
        // The row keeps the stored number: an empty one is shown as 0 but names no unit price.
        item->setData(Qt::UserRole, number);
        List1->addItem(item);
    }
    // After a reload nothing is selected, so partial calculation is off and full calculation is on
    // only when there are rows.
    Command1[1]->setEnabled(false);
    Command1[0]->setEnabled(List1->count() > 0);
}

void UnitPriceCalculationDialog::selectionChanged() {
    const bool selected = !List1->selectedItems().isEmpty();
    Command1[1]->setEnabled(selected);
    // When the kind asks for it, full calculation comes back once the selection is cleared, but
    // only if the list still has rows.
    if (kind_.selectionDisablesCalcAll) Command1[0]->setEnabled(!selected && List1->count() > 0);
}

void UnitPriceCalculationDialog::command(int index) {
    try {
        const auto progress = [this](int done, int total) { showProgress(done, total); };
        switch (index) {
            case 0:
                kind_.calcAll(ctx_, progress);
                break;
            case 1: {
                QVariantList numbers;
                // Numbers are collected in list order, not click order, and a row with an empty
                // stored number passes a null variant.
                for (int row = 0; row < List1->count(); ++row)
                    if (List1->item(row)->isSelected()) numbers << List1->item(row)->data(Qt::UserRole);
                kind_.calcSelected(ctx_, numbers, progress);
                break;
            }
            default:
                // The dialog closes only if flatten returns without throwing.
                kind_.flatten(ctx_);
                close();
                break;
        }
    } catch (const std::exception& e) {
        ctx_.prompter.critical(windowTitle(), OperationFailedText(e));
    }
}

void UnitPriceCalculationDialog::showProgress(int done, int total) {
    // The maximum is set before the value, because QProgressBar ignores a value outside its
    // current range.
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(done);
    // The run holds the event loop: the bar is painted now or not before the run ends.
    ProgressBar1->repaint();
}

void UnitPriceCalculationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag keeps the first placement, so a later show after a hide does not move the dialog
    // back to the centre.
    if (centred_) return;
    centred_ = true;
    // screen() may return null, and then the dialog stays where Qt put it.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace zv
