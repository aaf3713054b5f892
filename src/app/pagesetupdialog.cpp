/*
 * Builds a fixed-size dialog whose printer list, paper list and orientation buttons start from the
 * QPrinter passed in. OK runs apply(), which writes the choices back into that same printer, and
 * then accepts. Cancel rejects and leaves the printer untouched. The printer is held by reference,
 * so it must outlive the dialog.
 */
#include "app/pagesetupdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/widgets.h"

namespace zv {

namespace {

// The papers estimates are printed on; A4 first, the size the reports are drawn for.
const QPageSize::PageSizeId kPapers[] = {QPageSize::A4,     QPageSize::A3,     QPageSize::A5,   QPageSize::B5,
                                         QPageSize::Prc16K, QPageSize::Letter, QPageSize::Legal};

}  // namespace

PageSetupDialog::PageSetupDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer) {
    setWindowTitle(QStringLiteral("打印设置"));

    printerBox = new QComboBox(this);
    printerBox->setObjectName(QStringLiteral("printerBox"));
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // With no printer installed the box holds one placeholder entry and is disabled. apply() tests
    // isEnabled(), so the placeholder text never becomes a printer name.
    if (printers.isEmpty()) {
        // Reports still go to PDF on this paper.
        printerBox->addItem(QStringLiteral("（没有安装打印机）"));
        printerBox->setEnabled(false);
    } else {
        printerBox->addItems(printers);
        // findText gives -1 when the printer's current name is not in the list, and the first
        // printer is then selected.
        const int current = printerBox->findText(printer_.printerName());
        printerBox->setCurrentIndex(current >= 0 ? current : 0);
    }

    paperBox = new QComboBox(this);
    paperBox->setObjectName(QStringLiteral("paperBox"));
    const QPageSize::PageSizeId currentPaper = printer_.pageLayout().pageSize().id();
    for (QPageSize::PageSizeId id : kPapers) {
        // The page size id rides along as item data, and apply() reads it back from there. If the
        // printer's paper is not among kPapers, no entry is selected here, so the first entry (A4)
        // shows and confirming sets A4.
        paperBox->addItem(QPageSize::name(id), static_cast<int>(id));
        if (id == currentPaper) paperBox->setCurrentIndex(paperBox->count() - 1);
    }

    portrait = new QRadioButton(QStringLiteral("纵向"), this);
    portrait->setObjectName(QStringLiteral("portrait"));
    landscape = new QRadioButton(QStringLiteral("横向"), this);
    landscape->setObjectName(QStringLiteral("landscape"));
    (printer_.pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    orientation->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印机"), printerBox);
    form->addRow(QStringLiteral("纸张"), paperBox);
    form->addRow(QStringLiteral("方向"), orientation);

    okButton = namedButton(QStringLiteral("确定"), QStringLiteral("okButton"), this);
    cancelButton = namedButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), this);
    // Nothing here takes Enter for itself.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] {
        // apply() comes before accept(), so the printer has already changed by the time the
        // caller's exec() returns Accepted.
        apply();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void PageSetupDialog::apply() {
    // The name is only set when a real printer list exists and its selection differs from the name
    // the printer already has.
    if (printerBox->isEnabled() && printer_.printerName() != printerBox->currentText())
        printer_.setPrinterName(printerBox->currentText());
    // Paper and orientation are always written, even when unchanged.
    printer_.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paperBox->currentData().toInt())));
    printer_.setPageOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

}  // namespace zv
