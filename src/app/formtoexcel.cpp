/*
 * Writes a spreadsheet of the estimate's tables. The file tab shows the project path and the
 * output name. Two tabs of check boxes cover the 22 tables, placed by kLeftColumn, kRightColumn
 * and kAnnex. start checks the name, the ticked boxes and the destination, asks before replacing a
 * file, and writes pending edits in the other windows. Then ExportWorkbook runs under a wait
 * cursor, and the file is opened or its place is told. confirmed_ carries a replace agreed to in
 * browse, so start does not ask again for the same path.
 */
#include "app/formtoexcel.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/excelexport.h"
#include "common/appcontext.h"
#include "common/filechooser.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "common/waitcursor.h"
#include "common/widgets.h"
#include "common/windowregistry.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("转换为EXCEL文件");
// The failure box has a title of its own, not the dialog's caption.
const QString kFailureTitle = QStringLiteral("输出到EXCEL文件");

// The boxes of the two table tabs, by column and row as the tabs show them.
constexpr int kLeftColumn[] = {0, 1, 2, 3, 4, 5, 6, 20};
// Together the three tables place every box from 0 to 21 exactly once: 8 on the left, 7 on the
// right and 7 on the annex tab.
constexpr int kRightColumn[] = {7, 8, 9, 10, 11, 12, 13};
// The annex boxes are listed in their on-screen order, which is not numeric order.
constexpr int kAnnex[] = {14, 15, 16, 19, 21, 17, 18};

const char* captionOf(int box) {
    // A box that no export table claims gets an empty caption.
    for (const ExportTable& t : exportTables())
        if (t.box == box) return t.caption;
    return "";
}

bool onAnnexTab(int box) {
    // Membership in kAnnex alone decides which tab's pair of buttons a box answers to.
    return std::find(std::begin(kAnnex), std::end(kAnnex), box) != std::end(kAnnex);
}

}  // namespace

formtoexcel::formtoexcel(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(kTitle);
    // The default opens the file with the desktop's handler for its type; tests put their own
    // function here.
    openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    projectPath_ = ctx_.ProjectPath;

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // 文件选择
    auto* fileTab = new QWidget;
    Label2[0] = new QLabel(QStringLiteral("当前工程名称："), fileTab);
    Label2[0]->setObjectName(QStringLiteral("Label2_0"));
    Label1 = new QLabel(QDir::toNativeSeparators(projectPath_), fileTab);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setMinimumWidth(360);
    Label2[1] = new QLabel(QStringLiteral("输出文件名称："), fileTab);
    Label2[1]->setObjectName(QStringLiteral("Label2_1"));
    Text1 = new QLineEdit(fileTab);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = namedButton(QStringLiteral("浏览"), QStringLiteral("Command1"), fileTab);
    Check2 = new QCheckBox(QStringLiteral("输出结束时退出EXCEL"), fileTab);
    Check2->setObjectName(QStringLiteral("Check2"));
    auto* fileGrid = new QGridLayout(fileTab);
    fileGrid->addWidget(Label2[0], 0, 0);
    fileGrid->addWidget(Label1, 0, 1, 1, 2);
    fileGrid->addWidget(Label2[1], 1, 0);
    fileGrid->addWidget(Text1, 1, 1);
    fileGrid->addWidget(Command1, 1, 2);
    fileGrid->addWidget(Check2, 2, 1, 1, 2);
    fileGrid->setRowStretch(3, 1);
    SSTab1->addTab(fileTab, QStringLiteral("文件选择"));

    // The boxes are created without a parent and take one when the tab layouts receive them.
    for (int box = 0; box < 22; ++box) {
        Check1[box] = new QCheckBox(QString::fromUtf8(captionOf(box)));
        Check1[box]->setObjectName(QStringLiteral("Check1_%1").arg(box));
        Check1[box]->setChecked(true);
    }
    for (int i = 0; i < 4; ++i) {
        Command3[i] = new QToolButton;
        Command3[i]->setObjectName(QStringLiteral("Command3_%1").arg(i));
        // Even buttons tick and odd ones clear. Buttons 0 and 1 belong to the proper tab, 2 and 3
        // to the annex tab.
        Command3[i]->setText(i % 2 == 0 ? QStringLiteral("√") : QStringLiteral("×"));
        Command3[i]->setToolTip(i % 2 == 0 ? QStringLiteral("全选") : QStringLiteral("全不选"));
        connect(Command3[i], &QToolButton::clicked, this, [this, i] { tickTab(i); });
    }
    // pictureButtons(first) lays out the pair first and first + 1.
    const auto pictureButtons = [this](int first) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(Command3[first]);
        row->addWidget(Command3[first + 1]);
        return row;
    };

    // 正件表单选择
    Frame2 = new QGroupBox;
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* properGrid = new QGridLayout(Frame2);
    for (int r = 0; r < 8; ++r) properGrid->addWidget(Check1[kLeftColumn[r]], r, 0);
    for (int r = 0; r < 7; ++r) properGrid->addWidget(Check1[kRightColumn[r]], r, 1);
    properGrid->addLayout(pictureButtons(0), 8, 0, 1, 2);
    auto* properTab = new QWidget;
    (new QVBoxLayout(properTab))->addWidget(Frame2);
    SSTab1->addTab(properTab, QStringLiteral("正件表单选择"));

    // 附件表单选择
    Frame1 = new QGroupBox;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* annexColumn = new QVBoxLayout(Frame1);
    for (int box : kAnnex) annexColumn->addWidget(Check1[box]);
    annexColumn->addStretch();
    annexColumn->addLayout(pictureButtons(2));
    auto* annexTab = new QWidget;
    (new QVBoxLayout(annexTab))->addWidget(Frame1);
    SSTab1->addTab(annexTab, QStringLiteral("附件表单选择"));

    Command2[0] = namedButton(QStringLiteral("转换开始"), QStringLiteral("Command2_0"), this);
    Command2[1] = namedButton(QStringLiteral("退出"), QStringLiteral("Command2_1"), this);
    // Disabled until Text1 has text. The setText at the end of the constructor raises textChanged
    // and enables it when the default name is not blank.
    Command2[0]->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2[0]);
    buttons->addWidget(Command2[1]);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString& text) { Command2[0]->setEnabled(!text.trimmed().isEmpty()); });
    connect(Command1, &QPushButton::clicked, this, &formtoexcel::browse);
    connect(Command2[0], &QPushButton::clicked, this, &formtoexcel::start);
    connect(Command2[1], &QPushButton::clicked, this, &QWidget::close);

    Text1->setText(QDir::toNativeSeparators(defaultWorkbookName(projectPath_)));
}

std::vector<int> formtoexcel::tickedBoxes() const {
    std::vector<int> boxes;
    for (const ExportTable& t : exportTables())
        if (Check1[static_cast<size_t>(t.box)]->isChecked()) boxes.push_back(t.box);
    return boxes;
}

void formtoexcel::tickTab(int button) {
    const bool annex = button >= 2;
    // Example: button 3 gives annex true and tick false, so the seven annex boxes are cleared and
    // the proper tab is left alone.
    const bool tick = button % 2 == 0;
    for (int box = 0; box < 22; ++box)
        if (onAnnexTab(box) == annex) Check1[box]->setChecked(tick);
}

void formtoexcel::browse() {
    const QString chosen = ctx_.fileChooser.choose({FileChooser::Mode::Save, QStringLiteral("输出为..."),
                                                    QStringLiteral("EXCEL(*.XLSX)|*.XLSX"), Text1->text()});
    // An empty answer means the chooser was cancelled; Text1 is left as it was.
    if (chosen.isEmpty()) return;
    const QString path = workbookPath(chosen, projectPath_);
    // A refused destination is reported before the question about replacing, so nothing is asked
    // about a file that could not be written.
    if (refusedAsDestination(path)) return;
    // The file dialog asks nothing itself: the question before replacing a file is asked here.
    if (QFileInfo::exists(path)) {
        if (!ctx_.prompter.yesNo(QStringLiteral("输出为..."),
                                 QDir::toNativeSeparators(path) + QStringLiteral(" 已存在。\n要替换它吗?")))
            return;
        // Remembering the agreed path spares start a second question for that same file.
        confirmed_ = path;
    }
    Text1->setText(QDir::toNativeSeparators(path));
}

void formtoexcel::tellFailure(const std::exception& e) {
    ctx_.prompter.critical(kFailureTitle,
                           QStringLiteral("运行中出现错误,请仔细检查!\n") + QString::fromStdString(e.what()));
}

bool formtoexcel::refusedAsDestination(const QString& path) {
    try {
        // judgeWorkbookDestination refuses by throwing, and its message is shown to the user.
        judgeWorkbookDestination(ctx_, path);
        return false;
    } catch (const std::exception& e) {
        tellFailure(e);
        return true;
    }
}

void formtoexcel::start() {
    // Checked here as well, although the button is disabled while the name is blank.
    if (Text1->text().trimmed().isEmpty()) return;
    const std::vector<int> boxes = tickedBoxes();
    if (boxes.empty()) {
        ctx_.prompter.warning(kTitle, QStringLiteral("请选择要输出的表格。"));
        return;
    }
    // The name is turned back from native separators before it is resolved against the project
    // path.
    const QString path = workbookPath(QDir::fromNativeSeparators(Text1->text()), projectPath_);
    if (refusedAsDestination(path)) return;
    // A different path from the one agreed to asks again; a file that does not exist is never
    // asked about.
    if (QFileInfo::exists(path) && path != confirmed_) {
        if (!ctx_.prompter.yesNo(kTitle,
                                 QDir::toNativeSeparators(path) + QStringLiteral(" 已存在。\n要替换它吗?")))
            return;
        confirmed_ = path;
    }
    // The workbook holds what the windows show, typed but not yet stored included.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    FileReplaced written;
    try {
        // The wait cursor ends when the export returns or throws, before any message box appears.
        WaitCursor wait;
        written = ExportWorkbook(ctx_, boxes, path);
    } catch (const std::exception& e) {
        tellFailure(e);
        return;
    }
    Text1->setText(QDir::toNativeSeparators(path));
    // A workbook left closed, or one no program on the desktop opens, is named where it was written.
    if (Check2->isChecked() || !openFile(path))
        ctx_.prompter.information(kTitle, QStringLiteral("输出结束: ") + QDir::toNativeSeparators(path));
    TellUnsyncedFolder(kTitle, ctx_.prompter, written);
}

}  // namespace zv
