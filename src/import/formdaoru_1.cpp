#include "import/formdaoru_1.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/waitcursor.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "import/formdaoru.h"
#include "import/importcopy.h"

namespace zv {

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kKeyRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
}  // namespace

Formdaoru_1::Formdaoru_1(AppContext& ctx, const QString& sourcePath, int pickerKind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      kind_(pickerKind) {
    setWindowTitle(QStringLiteral("导入工程数据_1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumSize(3615 / kTwipsPerPixel, 3630 / kTwipsPerPixel);
    Command1[0] = namedButton(QStringLiteral("导入"), QStringLiteral("Command1_0"), this);
    Command1[1] = namedButton(QStringLiteral("退出"), QStringLiteral("Command1_1"), this);
    connect(Command1[0], &QPushButton::clicked, this, &Formdaoru_1::importTicked);
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        WaitCursor wait;
        close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    load(sourcePath);
}

Formdaoru_1::~Formdaoru_1() = default;

void Formdaoru_1::load(const QString& sourcePath) {
    try {
        ImportSourceDb = openImportSource(sourcePath, ctx_.TempFolder);
        for (const PickerLine& line : ReadPickerLines(*ImportSourceDb, kind_)) {
            auto* item = new QListWidgetItem(line.text, List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // A ticked line copies its record by its key; the row tells records of one key apart.
            item->setData(kKeyRole, line.key);
            item->setData(kRowRole, line.rowid);
        }
    } catch (const FileRefusedError& e) {
        // What refused an intact source (another program saving it, a full work folder for its
        // snapshot) is told as every refusal of a file is, not taken for a file of another kind.
        TellFileRefused(QStringLiteral("导入工程数据出错"), ctx_.prompter, e);
    } catch (const std::exception&) {
        ctx_.prompter.information(QStringLiteral("导入工程数据出错"),
                                  QStringLiteral("可能不是工程造价数据库，请检查！"));
    }
}

void Formdaoru_1::importTicked() {
    // The windows read the written tables again afterwards: what they hold goes in first.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    WaitCursor wait;
    std::vector<PickerLine> ticked;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* item = List1->item(i);
        if (item->checkState() == Qt::Checked)
            ticked.push_back({item->text(), item->data(kKeyRole), item->data(kRowRole).toLongLong()});
    }
    try {
        if (!ImportSourceDb || !ctx_.ProjectDatabase) throw DbError("没有可导入的数据库");
        ImportTickedRecords(kind_, *ImportSourceDb, *ctx_.ProjectDatabase, ticked);
    } catch (const std::exception& error) {
        ctx_.prompter.information(QStringLiteral("导入数据"), ImportFailureText(error));
    }
    for (int kind = 0; kind < kImportKindCount; ++kind)
        if (importKinds()[static_cast<size_t>(kind)].pickerKind == kind_)
            ShowImportedRows(ctx_, ImportedTables(kind));
}

void Formdaoru_1::closeEvent(QCloseEvent* event) {
    // The copy of the other file is let go as the window closes, also when a project switch closes it.
    ImportSourceDb.reset();
    event->accept();
}

void Formdaoru_1::reject() {
    close();
}

}  // namespace zv
