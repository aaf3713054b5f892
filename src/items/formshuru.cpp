#include "items/formshuru.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "common/widgets.h"
#include "items/clipboardlines.h"
#include "items/partpages.h"
#include "items/partrecords.h"

namespace zv {

namespace {

const QString kNotesFreight = QStringLiteral("设备运杂费");

struct ButtonText {
    const char* caption;
    const char* tip;
};

// Captions and tips by command; the page's own differences are applied where the buttons are made.
ButtonText buttonText(int page, PartCommand command) {
    switch (command) {
        case PartCommand::Sort:
            return {page == 1 || page == 2 ? "排序 " : "排序", "对序号重新排序"};
        case PartCommand::Delete:
            return {"删除", "删除当前记录"};
        case PartCommand::DeleteAll:
            return {"全部删除", "删除所有记录"};
        case PartCommand::StandardItems:
            return {"标准项目", page == 3 ? "生成标准临时项目" : "生成标准独立费用项目"};
        case PartCommand::Parameters:
            return {"参数设置", page == 3 ? "设置生活福利房屋、其他临时工程"
                                          : "设置建设单位人员经常费用指标，及参数设置"};
        case PartCommand::Close:
            return {"关闭", ""};
        case PartCommand::Insert:
            return {"插入行", "在所选记录前插入一空白记录"};
        case PartCommand::Copy:
            return {"复制数据", page == 0 ? "复制当前记录的数据" : "复制当前记录"};
        case PartCommand::Paste:
            return {"粘贴数据", page == 2 ? "" : "粘贴刚才复制的数据"};
    }
    return {"", ""};
}

int fieldColumn(DataBinding* rows, const char* field) {
    return rows->model()->fieldIndex(QString::fromLatin1(field));
}

QString cellText(DataBinding* rows, int row, const char* field) {
    const int column = fieldColumn(rows, field);
    if (column < 0 || row < 0 || row >= rows->rowCount()) return QString();
    return rows->model()->index(row, column).data().toString();
}

}  // namespace

Formshuru::Formshuru(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    WaitCursor wait;
    setWindowTitle(QStringLiteral("第一至第五部分工程输入"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    for (int page = 0; page < kPartPages; ++page) {
        Data[page] = new DataBinding(this);
        TDBGrid[page] = new DataGrid(this);
        TDBGrid[page]->setObjectName(page == 2 ? QStringLiteral("TDBGRID3")
                                               : QStringLiteral("TDBGrid%1").arg(page + 1));
    }
    Data6 = new DataBinding(this);
    Data7 = new DataBinding(this);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (int page = 0; page < kPartPages; ++page)
        SSTab1->addTab(buildPage(page), QString::fromUtf8(partPage(page).tabCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(SSTab1);

    // Each list read on its own: one the file refused or does not hold shows nothing, and the window
    // opens all the same. A project file that refuses its lists is told once.
    Database* project = ctx_.ProjectDatabase.get();
    std::vector<std::function<void()>> reads;
    for (int page = 0; page < kPartPages; ++page) {
        Data[page]->setPastEndAllowed(true);
        connect(Data[page], &DataBinding::currentChanged, this, [this, page] { UpdatePageButtons(page); });
        connect(Data[page], &DataBinding::writeFailed, this, [this, page] {
            ctx_.prompter.critical(QString::fromUtf8(partPage(page).messageTitle),
                                   QStringLiteral("数据输入有误，请改正！"));
        });
        // A part table is shown by rising xu, rows of one xu in stored order, as the numbering reads it.
        Data[page]->setDatabase(project);
        Data[page]->setRecordSource(QString::fromLatin1(partPage(page).table), QStringLiteral("xu, rowid"));
        reads.push_back([this, page] { Data[page]->refresh(); });
    }
    Data7->setDatabase(project);
    Data7->setRecordSource(QStringLiteral("jdanjia1"));
    reads.push_back([this] { Data7->refresh(); });
    if (project) ReadListsForWindow(MessageTitle(this), ctx_.prompter, reads);
    Data6->setDatabase(ctx_.SharedDatabase.get());
    Data6->setRecordSource(QStringLiteral("bzxm"));
    if (Data6->database()) RefreshForWindow(MessageTitle(this), ctx_.prompter, *Data6);
    for (int page = 0; page < kPartPages; ++page) {
        setUpGrid(page);
        UpdatePageButtons(page);
    }
    connect(SSTab1, &QTabWidget::currentChanged, this, &Formshuru::showPage);
}

QWidget* Formshuru::buildPage(int page) {
    const PartPage& info = partPage(page);
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("SSTab1_%1").arg(page));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const auto add = [&](PartCommand command) {
        const int index = info.buttonIndex[static_cast<int>(command)];
        const ButtonText text = buttonText(page, command);
        QPushButton* b = namedButton(QString::fromUtf8(text.caption),
                                     QStringLiteral("Command%1_%2").arg(page + 1).arg(index), widget);
        b->setToolTip(QString::fromUtf8(text.tip));
        b->setMinimumWidth(950 / 15);
        Command[page][index] = b;
        connect(b, &QPushButton::clicked, this, [this, page, index] { commandClicked(page, index); });
        row->addWidget(b);
    };
    for (PartCommand c : {PartCommand::Sort, PartCommand::Insert, PartCommand::Copy, PartCommand::Paste,
                          PartCommand::Delete, PartCommand::DeleteAll})
        add(c);
    QWidget* control = dataControl(Data[page], QString::fromUtf8(info.tabCaption), widget);
    control->setObjectName(QStringLiteral("Data%1").arg(page + 1));
    row->addSpacing(8);
    row->addWidget(control);
    row->addSpacing(8);
    if (info.buttonIndex[static_cast<int>(PartCommand::StandardItems)] >= 0) {
        add(PartCommand::StandardItems);
        add(PartCommand::Parameters);
    }
    row->addStretch(1);
    add(PartCommand::Close);
    closesWindow(Command[page][info.buttonIndex[static_cast<int>(PartCommand::Close)]]);

    QLabel* caption = gridCaption(QString::fromUtf8(info.gridTitle));
    caption->setObjectName(TDBGrid[page]->objectName() + QStringLiteral("Caption"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(4, 6, 4, 4);
    layout->setSpacing(6);
    layout->addLayout(row);
    layout->addWidget(captionedGrid(caption, TDBGrid[page]), 1);
    return widget;
}

void Formshuru::setUpGrid(int page) {
    const PartPage& info = partPage(page);
    DataGrid* grid = TDBGrid[page];
    DataBinding* rows = Data[page];
    grid->setBinding(rows);
    grid->setAllowUpdate(true);
    grid->setAllowDelete(true);
    grid->setAllowAddNew(true);
    grid->setMultiRowSelect(true);
    // The name keeps its width whenever the page is shown; the note takes the spare width.
    showGridColumns(grid, info.columns, "fuzhu");
    // Column headings take two lines.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    grid->horizontalHeader()->setMinimumHeight(2 * grid->fontMetrics().height() + 8);

    const auto column = [rows](const char* field) { return fieldColumn(rows, field); };
    if (const int c = column("bianhao"); c >= 0) grid->setValueList(c, headingLabels(), 16, true);
    const QStringList units = partUnits(page);
    if (const int c = column("unit"); c >= 0) grid->setValueList(c, units, units.size() > 10 ? 16 : 9, true);
    if (const int c = column("gcl"); c >= 0) {
        std::vector<std::pair<QVariant, QString>> names;
        for (const auto& [number, name] : quantityTypes()) names.emplace_back(number, name);
        grid->setValueNames(c, names, 8);
    }
    if (const QStringList notes = partNotes(page); !notes.isEmpty())
        if (const int c = column("fuzhu"); c >= 0) grid->setValueList(c, notes, notes.size(), true);
    if (const int c = column("name"); c >= 0)
        grid->setDropDown(c, {Data6,
                              QStringLiteral("name"),
                              {{QStringLiteral("xu"), QStringLiteral("序号")},
                               {QStringLiteral("name"), QStringLiteral("名称")},
                               {QStringLiteral("unit"), QStringLiteral("单位")}}});
    if (info.unitPriceTable[0])
        if (const int c = column("hao"); c >= 0)
            grid->setDropDown(c, {Data7,
                                  QStringLiteral("nn"),
                                  {{QStringLiteral("nn"), QStringLiteral("序号")},
                                   {QStringLiteral("name"), QStringLiteral("名称")},
                                   {QStringLiteral("price2"), QStringLiteral("单价")}}});

    const QColor beige(252, 241, 220), blue(0, 0, 180), green(0, 100, 0);
    grid->addRowStyle(QString::fromLatin1(info.headingStyle), {true, beige, blue});
    if (info.freightStyle[0])
        grid->addRowStyle(QString::fromLatin1(info.freightStyle), {false, QColor(), green});
    grid->fetchRowStyle = [this, page](int row) { return ChoosePartRowStyle(page, row); };
    grid->beforeColUpdate = [this, page](DataGrid::UpdateRequest& request) { checkCell(page, request); };
    grid->afterColUpdate = [this, page](int row, int column) {
        FillItemNameFromUnitPrice(page, row, column);
    };
    grid->afterInsert = [this, page](int) { run(page, [&] { NumberAddedPartRow(*Data[page]); }); };
}

int Formshuru::currentPage() const {
    return SSTab1->currentIndex();
}

QString Formshuru::currentField(int page) const {
    if (page < 0 || page >= kPartPages) return QString();
    const QModelIndex index = TDBGrid[page]->currentIndex();
    if (!index.isValid()) return QString();
    return Data[page]->model()->fields().value(index.column());
}

QPushButton* Formshuru::button(int page, PartCommand command) const {
    const int index = partPage(page).buttonIndex[static_cast<int>(command)];
    return index < 0 ? nullptr : Command[page][index];
}

void Formshuru::showPage(int page) {
    if (page < 0 || page >= kPartPages) return;
    // The unit-price list follows the page; the independent costs have none and leave it as it is.
    if (const char* table = partPage(page).unitPriceTable; table[0]) {
        Data7->setRecordSource(QString::fromLatin1(table));
        RefreshForWindow(MessageTitle(this), ctx_.prompter, *Data7);
    }
    const int name = fieldColumn(Data[page], "name");
    if (name >= 0) TDBGrid[page]->setColumnWidthTwips(name, 3000);
    const int hao = fieldColumn(Data[page], "hao");
    if (hao >= 0 && partPage(page).unitPriceTable[0]) TDBGrid[page]->setColumnWidthTwips(hao, 2500);
}

void Formshuru::UpdatePageButtons(int page) {
    const bool current = Data[page]->position() >= 0;
    for (PartCommand c : {PartCommand::Delete, PartCommand::Insert, PartCommand::Copy, PartCommand::Paste})
        if (QPushButton* b = button(page, c)) b->setEnabled(current);
    if (QPushButton* b = button(page, PartCommand::DeleteAll)) b->setEnabled(!Data[page]->isEmpty());
}

QString Formshuru::ChoosePartRowStyle(int page, int row) const {
    const PartPage& info = partPage(page);
    QString style;
    if (!vb::trim(cellText(Data[page], row, "bianhao")).isEmpty())
        style = QString::fromLatin1(info.headingStyle);
    // Second, so that a heading that is also a freight row is drawn as a freight row.
    if (info.freightStyle[0] && vb::trim(cellText(Data[page], row, "fuzhu")) == kNotesFreight)
        style = QString::fromLatin1(info.freightStyle);
    return style;
}

// A number field takes a number or nothing; anything else is refused where the user still sees it.
void Formshuru::checkCell(int page, DataGrid::UpdateRequest& request) {
    DataBinding* rows = Data[page];
    const QString field = rows->model()->fields().value(request.column);
    if (rows->takes(field, request.newValue)) return;
    request.cancel = true;
    ctx_.prompter.critical(QString::fromUtf8(partPage(page).messageTitle),
                           QStringLiteral("数据输入有误，请改正！"));
}

// The unit price chosen or typed names an item that has no name yet; a name the user wrote stays.
void Formshuru::FillItemNameFromUnitPrice(int page, int row, int column) {
    const char* table = partPage(page).unitPriceTable;
    DataBinding* rows = Data[page];
    if (!table[0] || !ctx_.ProjectDatabase || column != fieldColumn(rows, "hao")) return;
    if (row < 0 || row >= rows->rowCount()) return;
    if (!vb::trim(cellText(rows, row, "name")).isEmpty()) return;
    // The name stays as it is when the unit prices cannot be read; the file refusing them is told.
    std::optional<QString> name;
    if (!ReadForWindow(QString::fromUtf8(partPage(page).messageTitle), ctx_.prompter, [&] {
            name =
                UnitPriceName(*ctx_.ProjectDatabase, QString::fromLatin1(table), cellText(rows, row, "hao"));
        }))
        return;
    rows->model()->edit(row, fieldColumn(rows, "name"), name.value_or(QString()));
}

void Formshuru::run(int page, const std::function<void()>& work) {
    const QString title = QString::fromUtf8(partPage(page).messageTitle);
    try {
        work();
    } catch (const FileRefusedError& e) {
        // The rows and edits the file refused stay as they were, and the rows of a write it took
        // back are read again by the work: a refresh would only meet the refusal told once more.
        TellFileRefused(title, ctx_.prompter, e);
    } catch (const std::exception& e) {
        ctx_.prompter.critical(title, OperationFailedText(e));
        RefreshForWindow(title, ctx_.prompter, *Data[page]);
    }
}

void Formshuru::commandClicked(int page, int index) {
    if (page < 0 || page >= kPartPages) return;
    const PartPage& info = partPage(page);
    int command = -1;
    for (int c = 0; c < kPartCommands; ++c)
        if (info.buttonIndex[c] == index) command = c;
    DataBinding& rows = *Data[page];
    switch (static_cast<PartCommand>(command)) {
        case PartCommand::Sort:
            run(page, [&] { SortPartRows(rows); });
            break;
        case PartCommand::Delete:
            run(page, [&] {
                const QList<qint64> picked = TDBGrid[page]->selectedRowIds();
                DeletePartRows(rows, picked);
                TDBGrid[page]->clearSelectedRows();
            });
            break;
        case PartCommand::DeleteAll:
            deleteAll(page);
            break;
        case PartCommand::StandardItems:
            standardItems(page);
            break;
        case PartCommand::Parameters:
            // The row typed is written first, as by every command of the page: a refusal is told
            // before the dialog opens.
            if (ctx_.ShowPartParameters)
                run(page, [&] {
                    rows.submit();
                    ctx_.ShowPartParameters(ctx_, page + 1, this);
                });
            break;
        case PartCommand::Close:
            closeEditor();
            break;
        case PartCommand::Insert:
            run(page, [&] { InsertPartRow(rows); });
            break;
        case PartCommand::Copy:
            CopyPartRow(rows, info.copyFields, ctx_.RecordCopyBuffer);
            break;
        case PartCommand::Paste:
            run(page, [&] { PastePartRow(rows, info.copyFields, ctx_.RecordCopyBuffer); });
            break;
    }
}

void Formshuru::deleteAll(int page) {
    if (!ctx_.prompter.yesNo(QString::fromUtf8(partPage(page).messageTitle),
                             QStringLiteral("请确认是否删除全部记录？"), Prompter::Icon::Exclamation))
        return;
    run(page, [&] { DeleteAllPartRows(*Data[page]); });
}

void Formshuru::standardItems(int page) {
    const bool temporary = page == 3;
    const QString title = QString::fromUtf8(partPage(page).messageTitle);
    if (!ctx_.prompter.yesNo(title,
                             temporary ? QStringLiteral("是否生成临时工程标准项目")
                                       : QStringLiteral("是否生成独立费用标准项目"),
                             Prompter::Icon::Question))
        return;
    try {
        Data[page]->submit();
        temporary ? zjlinshi() : zjqita();
    } catch (const std::exception& e) {
        // Nothing was replaced, and the row typed keeps what the file refused: the page stays as it is,
        // and the failure is told once.
        ctx_.prompter.critical(
            title, FailureText(e, QStringLiteral("生成标准项目出错! ") + QString::fromUtf8(e.what())));
        return;
    }
    run(page, [&] { Data[page]->refresh(); });
}

void Formshuru::zjlinshi() {
    if (!ctx_.ProjectDatabase || !ctx_.SharedDatabase) throw DbError("没有打开的工程");
    ReplaceWithStandardItems(*ctx_.ProjectDatabase, *ctx_.SharedDatabase, StandardItems::TemporaryWorks);
}

void Formshuru::zjqita() {
    if (!ctx_.ProjectDatabase || !ctx_.SharedDatabase) throw DbError("没有打开的工程");
    ReplaceWithStandardItems(*ctx_.ProjectDatabase, *ctx_.SharedDatabase, StandardItems::IndependentCosts);
}

void Formshuru::pasteClipboardText(const QString& text) {
    const QStringList lines = SplitClipboardLines(text);
    const int page = currentPage();
    const QString field = ClipboardTargetField(page, currentField(page));
    if (field.isEmpty()) return;
    // A cell still being typed into is written first: its editor would otherwise write over a line later.
    if (!TDBGrid[page]->commitEditor()) return;
    run(page, [&] { PasteClipboardLines(*Data[page], field, lines); });
}

void Formshuru::appendClipboardText(const QString& text) {
    const QStringList lines = SplitClipboardLines(text);
    const int page = currentPage();
    if (page < 0 || page >= kPartPages) return;
    const QString field = ClipboardTargetField(page, currentField(page));
    // What is being typed is written first; the lines go after it.
    if (!TDBGrid[page]->commitEditor()) return;
    run(page, [&] {
        if (field.isEmpty()) {
            // No column to append into: the last row has become current all the same.
            Data[page]->moveLast();
            return;
        }
        AppendClipboardLines(*Data[page], field, lines);
    });
}

void Formshuru::closeEditor() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void Formshuru::closeEvent(QCloseEvent* event) {
    // Every page's pending row is written as the window goes; one that cannot be written keeps the
    // window open on its page, so that no edit is lost (also when a project switch closes it).
    for (int page = 0; page < kPartPages; ++page) {
        try {
            Data[page]->submit();
        } catch (const std::exception& e) {
            ctx_.prompter.critical(QString::fromUtf8(partPage(page).messageTitle),
                                   FailureText(e, QStringLiteral("数据输入有误，请改正！")));
            SSTab1->setCurrentIndex(page);
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace zv
