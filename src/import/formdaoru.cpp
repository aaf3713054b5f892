#include "import/formdaoru.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/filechooser.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "import/formdaoru_1.h"

namespace zv {

namespace {
const QString kImportTitle = QStringLiteral("导入数据");
}  // namespace

Formdaoru::Formdaoru(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("导入其他工程数据"));

    Label1 = new QLabel(QStringLiteral("导入工程名称"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(300);
    Label1->setBuddy(Text1);
    Command1 = namedButton(QStringLiteral("浏览"), QStringLiteral("Command1"), this);
    connect(Command1, &QPushButton::clicked, this, &Formdaoru::browse);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Label1);
    pathRow->addWidget(Text1, 1);
    pathRow->addWidget(Command1);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    for (int kind = 0; kind < kImportKindCount; ++kind) {
        const ImportKindInfo& info = importKinds()[kind];
        QCheckBox* box = new QCheckBox(QString::fromUtf8(info.caption), Frame1);
        box->setObjectName(QStringLiteral("Check1_%1").arg(kind));
        Check1[kind] = box;
        grid->addWidget(box, kind, 0);
        if (info.pickerKind < 0) continue;
        const int pickerKind = info.pickerKind;
        QPushButton* details =
            namedButton(QStringLiteral("详细"), QStringLiteral("Command2_%1").arg(pickerKind), Frame1);
        // A hidden button keeps its place, so the column does not shift as boxes are ticked.
        QSizePolicy policy = details->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        details->setSizePolicy(policy);
        Command2[pickerKind] = details;
        grid->addWidget(details, kind, 1);
        // A kind ticked for the whole table offers no picker.
        connect(box, &QCheckBox::toggled, details, [details](bool ticked) { details->setVisible(!ticked); });
        connect(details, &QPushButton::clicked, this, [this, pickerKind] { showPicker(pickerKind); });
    }
    Command3[0] = namedButton(QStringLiteral("确定"), QStringLiteral("Command3_0"), Frame1);
    Command3[1] = namedButton(QStringLiteral("退出"), QStringLiteral("Command3_1"), Frame1);
    // At the lower right, 确定 above 退出.
    grid->addWidget(Command3[0], kImportKindCount - 2, 2, Qt::AlignRight);
    grid->addWidget(Command3[1], kImportKindCount - 1, 2, Qt::AlignRight);
    grid->setColumnMinimumWidth(2, 2 * Command3[0]->sizeHint().width());
    grid->setColumnStretch(2, 1);
    connect(Command3[0], &QPushButton::clicked, this, &Formdaoru::importTicked);
    connect(Command3[1], &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(pathRow);
    layout->addWidget(Frame1);
}

void Formdaoru::closeEvent(QCloseEvent* event) {
    // Not QDialog::closeEvent: it would reject(), which closes through here again.
    event->accept();
}

void Formdaoru::reject() {
    close();
}

QString Formdaoru::sourcePath() const {
    return vb::trim(Text1->text());
}

void Formdaoru::browse() {
    // A cancelled dialog leaves the box as it was.
    const QString chosen =
        ctx_.fileChooser.choose({FileChooser::Mode::Open, QStringLiteral("导入数据工程名称...."),
                                 QStringLiteral("造价数据(*.mdb)|*.mdb"), Text1->text()});
    if (!chosen.isEmpty()) Text1->setText(chosen);
}

void Formdaoru::showPicker(int pickerKind) {
    const QString path = sourcePath();
    if (path.isEmpty()) {
        ctx_.prompter.information(QStringLiteral("导入其他数据"),
                                  QStringLiteral("导入工程数据中的外部数据库路径不能为空!"));
        return;
    }
    // An open picker comes to the front as it is, with the kind and the file it was opened with.
    ctx_.shell->showModeless(QStringLiteral("Formdaoru_1"),
                             [this, path, pickerKind] { return new Formdaoru_1(ctx_, path, pickerKind); });
}

void Formdaoru::importTicked() {
    const QString path = sourcePath();
    if (path.isEmpty()) {
        ctx_.prompter.information(kImportTitle, QStringLiteral("没有选择导入数据库！请检查！"));
        return;
    }
    WaitCursor wait;
    std::vector<int> kinds;
    for (int kind = 0; kind < kImportKindCount; ++kind)
        if (Check1[kind]->isChecked()) kinds.push_back(kind);
    if (kinds.empty()) return;
    // The windows read the written tables again afterwards: what they hold goes in first.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    try {
        if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
        ImportWholeKinds(path, kinds, *ctx_.ProjectDatabase, ctx_.TempFolder);
    } catch (const std::exception& error) {
        ctx_.prompter.ask(kImportTitle, ImportFailureText(error), Prompter::Icon::Question,
                          Prompter::Buttons::Ok);
    }
    QStringList written;
    for (int kind : kinds) written += ImportedTables(kind);
    ShowImportedRows(ctx_, written);
}

QString ImportFailureText(const std::exception& error) {
    const QString text = QStringLiteral("导入数据出错！请检查！");
    // What the source holds that the project cannot take, or that makes it no project, is named, so
    // the user can mend it there or choose another file.
    if (dynamic_cast<const ImportRefused*>(&error) || dynamic_cast<const NotAProjectError*>(&error))
        return text + u'\n' + QString::fromUtf8(error.what());
    return FailureText(error, text);
}

// The windows open over the project (the part editor, the unit-price window) read the written tables
// again, so that they show the imported rows and their commands act on them too.
void ShowImportedRows(AppContext& ctx, const QStringList& tables) {
    if (!ctx.shell || !ctx.ProjectDatabase) return;
    for (QWidget* window : ctx.shell->windows().windows())
        for (DataBinding* rows : window->findChildren<DataBinding*>())
            if (rows->database() == ctx.ProjectDatabase.get() &&
                tables.contains(rows->table(), Qt::CaseInsensitive)) {
                // The import itself has been done; rows the file refused to show again are told.
                RefreshForWindow(MessageTitle(window), ctx.prompter, *rows);
            }
}

}  // namespace zv
