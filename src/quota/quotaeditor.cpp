#include "quota/quotaeditor.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/quotadata.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

const QString kAddedLine = QStringLiteral("............");
const QString kBadNumber = QStringLiteral("数据输入有误，请改正！");
const QString kMoveFailed = QStringLiteral("您的操作出现错误，请正确操作！");
const QString kChooseFirst = QStringLiteral("请你先选择项目! ");
const QString kBadReference = QStringLiteral("定额输入有误,请改正!");
const QString kTooManyRowsText = QStringLiteral("数据最大只能到30！请改正");

constexpr int kTwipsPerPixel = 15;
constexpr int kPanelFooterTwips = 600;
constexpr int kPanelTopTwips = 72;
constexpr int kRowsInView = 8;

void selectAllOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        text->selectAll();
}

QString boxText(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(box)) return text->toPlainText();
    return QString();
}

// The number a text begins with, as VB's Val reads it; a number beyond every range counts as huge.
double leadingNumber(const QString& text) {
    try {
        return vb::val(text);
    } catch (const vb::OverflowError&) {
        return std::numeric_limits<double>::max();
    }
}

}  // namespace

// ---- BoxRules

BoxRules::BoxRules(Prompter& prompter, QString title, QObject* parent)
    : QObject(parent), prompter_(prompter), title_(std::move(title)) {}

void BoxRules::addBox(QWidget* box, bool numeric, bool chained) {
    boxes_.push_back({box, numeric, chained});
    box->installEventFilter(this);
}

const BoxRules::Box* BoxRules::find(QObject* widget) const {
    for (const Box& box : boxes_)
        if (box.widget == widget) return &box;
    return nullptr;
}

bool BoxRules::settle() {
    QWidget* widget = std::exchange(pending_, nullptr);
    return !widget || check(widget);
}

void BoxRules::runQueuedCheck() {
    settle();
}

bool BoxRules::check(QWidget* widget) {
    // A box the user can no longer reach (disabled when the list emptied, on a tab left) is not held.
    if (!widget->isEnabled() || !widget->isVisibleTo(widget->window())) return true;
    if (condition_ && !condition_()) return true;
    if (vb::isSingleText(boxText(widget))) return true;
    prompter_.critical(title_, kBadNumber);
    // The box that loses the focus now is not checked: two wrong boxes would pass it back and forth.
    refocusing_ = true;
    widget->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    return false;
}

void BoxRules::focusNext(QWidget* from) {
    std::vector<QWidget*> chain;
    for (const Box& box : boxes_)
        if (box.chained) chain.push_back(box.widget);
    const auto at = std::find(chain.begin(), chain.end(), from);
    if (at == chain.end()) return;
    const size_t start = static_cast<size_t>(at - chain.begin());
    // Boxes the current view hides (the count of a rate-form quota) are passed over.
    for (size_t step = 1; step <= chain.size(); ++step) {
        QWidget* next = chain[(start + step) % chain.size()];
        if (!next->isHidden() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool BoxRules::eventFilter(QObject* watched, QEvent* event) {
    const Box* box = find(watched);
    if (!box) return QObject::eventFilter(watched, event);
    QWidget* widget = box->widget;
    switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, so that the click that brought the focus does not undo the selection.
            QTimer::singleShot(0, widget, [widget] { selectAllOf(widget); });
            break;
        case QEvent::FocusOut: {
            if (!box->numeric || refocusing_) break;
            // Only a move inside the window counts: not another window taking over, a menu or the
            // message box of the check itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // Checked once the focus has settled; a command run by the same click settles it first.
            pending_ = widget;
            QMetaObject::invokeMethod(this, &BoxRules::runQueuedCheck, Qt::QueuedConnection);
            break;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (box->chained && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                focusNext(widget);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- RecordList

// The list's current line and selection are the binding's row: a click or key that would make another
// line current asks the record list to move there, and the line becomes current only by that move;
// whatever a click, a drag or Ctrl would select, the binding's row is what stays selected. Qt selects
// the line pressed after it has made it current, so putting the mark back from the move is not enough.
class BoundLineSelection : public QItemSelectionModel {
  public:
    BoundLineSelection(QAbstractItemModel* model, RecordList* records)
        : QItemSelectionModel(model, records), records_(records) {}

    using QItemSelectionModel::select;
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        if (takesAsGiven() || !index.isValid() || index.row() == boundLine())
            return QItemSelectionModel::setCurrentIndex(index, command);
        records_->userChose(index.row());
    }
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (takesAsGiven()) return QItemSelectionModel::select(selection, command);
        const QModelIndex bound = model()->index(boundLine(), 0);
        if (bound.isValid())
            QItemSelectionModel::select(QItemSelection(bound, bound), ClearAndSelect);
        else
            QItemSelectionModel::select(QItemSelection(), Clear);
    }

  private:
    // While the record list arranges the lines itself, the list takes what it is given; so it does once
    // the binding or the lines are gone, as the window's children go one by one when it closes.
    bool takesAsGiven() const { return records_->moving_ > 0 || !records_->p_.binding || !model(); }
    int boundLine() const { return records_->p_.binding->position(); }

    RecordList* records_;
};

RecordList::RecordList(Prompter& prompter, Parts parts, QObject* parent)
    : QObject(parent), prompter_(prompter), p_(std::move(parts)) {
    p_.list->setSelectionMode(QAbstractItemView::SingleSelection);
    QItemSelectionModel* before = p_.list->selectionModel();
    p_.list->setSelectionModel(new BoundLineSelection(p_.list->model(), this));
    delete before;
    connect(p_.add, &QPushButton::clicked, this, &RecordList::add);
    connect(p_.remove, &QPushButton::clicked, this, &RecordList::remove);
    connect(p_.refresh, &QPushButton::clicked, this, &RecordList::reload);
}

template <class F>
void RecordList::moving(F&& work, bool againAfterGone) {
    QString failure;
    bool relisting = false;
    ++moving_;
    try {
        // After a row gone the list is read again, and the work goes on where it is to.
        RetryAfterGoneRows(
            [&] {
                if (std::exchange(relisting, false)) {
                    relist();
                    if (!againAfterGone) return;
                }
                work();
            },
            [&](const RowGoneError& gone) {
                TellRowGone(p_.title, prompter_, gone);
                relisting = true;
            });
    } catch (const std::exception& e) {
        failure = FailureTextWithCause(e, kMoveFailed);
    }
    --moving_;
    markBoundLine();
    emit rowShown();
    if (!failure.isEmpty()) prompter_.critical(p_.title, failure);
}

void RecordList::markBoundLine() {
    const QSignalBlocker block(p_.list);
    const int at = p_.binding->position();
    p_.list->setCurrentRow(at >= 0 && at < p_.list->count() ? at : -1);
}

void RecordList::fillLines(bool rebuilt) {
    const QSignalBlocker block(p_.list);
    p_.list->clear();
    for (int row = 0; row < p_.binding->rowCount(); ++row) {
        QString line = p_.lineText(row);
        if (rebuilt && line.isEmpty()) line = kAddedLine;
        p_.list->addItem(line);
    }
}

void RecordList::relist() {
    p_.binding->refresh();
    fillLines(true);
    setState(p_.list->count() > 0 ? State::Browsing : State::Empty);
}

void RecordList::chooseLine(int line) {
    if (line < 0 || line >= p_.binding->rowCount()) throw DbError("no such row");
    p_.binding->moveFirst();
    for (int i = 0; i < line; ++i) p_.binding->moveNext();
    const QSignalBlocker block(p_.list);
    p_.list->setCurrentRow(line);
}

void RecordList::setState(State state) {
    state_ = state;
    const bool adding = state == State::Adding;
    const bool empty = state == State::Empty;
    p_.list->setEnabled(!adding);
    p_.add->setEnabled(!adding);
    p_.remove->setEnabled(state == State::Browsing);
    p_.refresh->setEnabled(!empty);
    for (QWidget* w : std::as_const(p_.browsingOnly)) w->setEnabled(!adding);
    for (QWidget* w : std::as_const(p_.boxes)) w->setEnabled(!empty);
}

void RecordList::load() {
    setState(State::Empty);
    moving([this] {
        p_.binding->refresh();
        fillLines(false);
        if (p_.list->count() > 0) {
            chooseLine(0);
            setState(State::Browsing);
        }
        p_.binding->refresh();
    });
}

void RecordList::userChose(int line) {
    if (line < 0 || line >= p_.binding->rowCount() || moving_ > 0) return;
    if (p_.rules && !p_.rules->settle()) return;
    const qint64 chosen = p_.binding->model()->rowid(line);
    moving([this, line, chosen]() mutable {
        // After a row told gone the lines were read again: the quota chosen is looked for among them.
        BindingModel* rows = p_.binding->model();
        if (line >= rows->rowCount() || rows->rowid(line) != chosen) {
            line = 0;
            for (int row = 0; row < rows->rowCount(); ++row)
                if (rows->rowid(row) == chosen) line = row;
        }
        if (rows->rowCount() > 0) chooseLine(line);
    });
}

void RecordList::add() {
    if (p_.rules && !p_.rules->settle()) return;
    moving([this] {
        p_.binding->refresh();
        // Another window may have stored rows meanwhile: the lines follow the row set read now.
        if (p_.binding->rowCount() != p_.list->count()) fillLines(true);
        p_.binding->addNew();
        p_.list->addItem(kAddedLine);
        chooseLine(p_.list->count() - 1);
        setState(State::Adding);
    });
}

void RecordList::remove() {
    if (p_.rules && !p_.rules->settle()) return;
    const int line = p_.binding->position();
    if (line < 0 || line >= p_.list->count()) {
        prompter_.warning(p_.title, kChooseFirst);
        return;
    }
    // The row's unwritten edits go with it. Run once only: a second try would delete another row.
    moving(
        [this, line] {
            p_.binding->deleteCurrent();
            {
                const QSignalBlocker block(p_.list);
                delete p_.list->takeItem(line);
            }
            p_.binding->refresh();
            if (p_.binding->rowCount() != p_.list->count()) fillLines(true);
            if (p_.list->count() > 0) {
                chooseLine(0);
            } else {
                setState(State::Empty);
            }
        },
        false);
}

void RecordList::reload() {
    if (p_.rules && !p_.rules->settle()) return;
    moving([this] {
        p_.binding->refresh();
        fillLines(true);
        if (p_.list->count() > 0) {
            chooseLine(0);
            setState(State::Browsing);
        } else {
            setState(State::Empty);
        }
    });
}

// ---- QuotaEditor

int QuotaEditor::panelFooter() {
    return kPanelFooterTwips / kTwipsPerPixel;
}

QuotaEditor::QuotaEditor(AppContext& ctx, QuotaKind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      kind_(kind),
      title_(kind == QuotaKind::Building ? QStringLiteral("补充建筑定额") : QStringLiteral("补充安装定额")) {
    setWindowTitle(title_);
    binding_ = new DataBinding(this);
    rules_ = new BoxRules(ctx_.prompter, title_, this);
    rules_->setCheckedWhile([this] { return binding_->position() >= 0; });

    if (kind_ == QuotaKind::Building) {
        buildHeaderFrame({{"number", "定额号", false},
                          {"method", "施工方法", false},
                          {"unitc", "单位系数", true},
                          {"unit", "单位", false},
                          {"day1", "工长", true},
                          {"day2", "高级工", true},
                          {"day3", "中级工", true},
                          {"day4", "初级工", true},
                          {"kindt", "机械材料个数", true}});
        countIndex_ = 8;
        buildResourcePanel(30);
    } else {
        buildHeaderFrame({{"number", "定额号", false},
                          {"type", "设备名称及型号", false},
                          {"unitc", "单位系数", true},
                          {"unit", "单位", false},
                          {"bj", "定额形式", false},
                          {"day1", "工长", true},
                          {"day2", "高级工", true},
                          {"day3", "中级工", true},
                          {"day4", "初级工", true},
                          {"kindt", "机械材料个数", true}});
        countIndex_ = 9;
        buildResourcePanel(31);
    }
    buildImportFrame();

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    const char* captions[3] = {"增加", "删除", "刷新"};
    auto* buttonRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Command1[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        buttonRow->addWidget(Command1[i]);
    }
    Command3 = namedButton(QStringLiteral("确定"), QStringLiteral("Command3"), this);
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (rules_->settle()) close();
    });

    auto* left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addLayout(buttonRow);
    left->addWidget(List1, 1);

    // The column headings stand over the code and quantity boxes of the rows below.
    auto* headings = new QWidget(this);
    auto* codeHeading = new QLabel(QStringLiteral("机械材料号"), headings);
    auto* quantityHeading = new QLabel(QStringLiteral("机械材料数量"), headings);
    codeHeading->setObjectName(QStringLiteral("Label3"));
    quantityHeading->setObjectName(QStringLiteral("Label4"));
    const int frame = static_cast<QFrame*>(Picture1)->frameWidth();
    const int headingHeight = codeHeading->sizeHint().height();
    for (auto [heading, box] :
         {std::pair{codeHeading, Text2.front()}, std::pair{quantityHeading, Text3.front()}}) {
        heading->setAlignment(Qt::AlignCenter);
        heading->setGeometry(frame + box->x() - 10, 0, box->width() + 20, headingHeight);
    }
    headings->setFixedSize(Picture1->width(), headingHeight);
    auto* panelRow = new QHBoxLayout;
    panelRow->setSpacing(0);
    panelRow->addWidget(Picture1);
    panelRow->addWidget(VScroll1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ResourcePanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(headings);
    panelLayout->addLayout(panelRow);
    panelLayout->addStretch();
    // The rate-form view hides the panel without the window changing its size.
    QSizePolicy keep = panel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    panel->setSizePolicy(keep);
    connect(this, &QuotaEditor::rateFormShown, panel,
            [panel](bool rateForm) { panel->setVisible(!rateForm); });

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(Frame2);
    columns->addWidget(panel);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(columns);
    layout->addLayout(bottom);

    RecordList::Parts parts;
    parts.list = List1;
    parts.binding = binding_;
    parts.add = Command1[0];
    parts.remove = Command1[1];
    parts.refresh = Command1[2];
    parts.boxes = Text1;
    parts.browsingOnly = {Command2};
    parts.rules = rules_;
    parts.title = title_;
    parts.lineText = [this](int row) {
        BindingModel* model = binding_->model();
        const int column = model->fieldIndex(QStringLiteral("number"));
        return column < 0 ? QString()
                          : DataBinding::displayText(model->value(row, column), model->kind(column));
    };
    records_ = new RecordList(ctx_.prompter, parts, this);
    connect(records_, &RecordList::rowShown, this, [this] {
        if (std::exchange(layoutDue_, false)) lay();
    });

    // Tab order: the import, the commands and the list, then the quota and its resource lines.
    QList<QWidget*> order{Text4, Command2, Command1[0], Command1[1], Command1[2], List1};
    order << Text1;
    for (int r = 0; r < resourceRows(); ++r) order << Text2[r] << Text3[r];
    order << Command3;
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    List1->setFocus();

    binding_->setDatabase(ctx_.ProjectDatabase.get());
    binding_->setRecordSource(kind_ == QuotaKind::Building ? QStringLiteral("bujde")
                                                           : QStringLiteral("buade"));
    records_->load();
}

void QuotaEditor::buildHeaderFrame(const std::vector<BoxDef>& defs) {
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* grid = new QGridLayout(Frame2);
    for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
        const BoxDef& def = defs[static_cast<size_t>(i)];
        const QString field = QString::fromLatin1(def.field);
        auto* label = new QLabel(QString::fromUtf8(def.caption), Frame2);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        QWidget* box = nullptr;
        if (field == QLatin1String("method")) {
            auto* text = new QPlainTextEdit(Frame2);
            text->setTabChangesFocus(true);
            text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 10);
            binding_->bind(text, field);
            connect(text, &QPlainTextEdit::textChanged, this, &QuotaEditor::boxChanged);
            box = text;
            grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignTop);
        } else {
            auto* line = new QLineEdit(Frame2);
            binding_->bind(line, field);
            connect(line, &QLineEdit::textChanged, this, &QuotaEditor::boxChanged);
            box = line;
            grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        label->setBuddy(box);
        // The labour and count boxes need no more room than a number takes.
        if (def.numeric) box->setMaximumWidth(110);
        QSizePolicy keep = box->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        box->setSizePolicy(keep);
        keep = label->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        label->setSizePolicy(keep);
        grid->addWidget(box, i, 1);
        rules_->addBox(box, def.numeric, true);
        Text1 << box;
        Label1 << label;
    }
    grid->setColumnMinimumWidth(1, 200);
    grid->setRowStretch(static_cast<int>(defs.size()), 1);
}

void QuotaEditor::buildResourcePanel(int rows) {
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    static_cast<QFrame*>(Picture1)->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Picture2 = new QWidget(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setPageStep(1);

    for (int r = 0; r < rows; ++r) {
        auto* label = new QLabel(QStringLiteral(" %1").arg(r + 1), Picture2);
        auto* code = new QLineEdit(Picture2);
        auto* quantity = new QLineEdit(Picture2);
        label->setObjectName(QStringLiteral("Label2_%1").arg(r));
        code->setObjectName(QStringLiteral("Text2_%1").arg(r));
        quantity->setObjectName(QStringLiteral("Text3_%1").arg(r));
        binding_->bind(code, QStringLiteral("n%1").arg(r + 1));
        binding_->bind(quantity, QStringLiteral("m%1").arg(r + 1));
        rules_->addBox(code, true, false);
        rules_->addBox(quantity, true, false);
        code->installEventFilter(this);
        Label2 << label;
        Text2 << code;
        Text3 << quantity;
    }

    // Row r lies 2h × (r − 1) below row 1, h being the height of a code box.
    rowHeight_ = Text2.front()->sizeHint().height();
    const int labelWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral(" 30")) + 6;
    const int codeWidth = 90, quantityWidth = 120, gap = 6;
    for (int r = 0; r < rows; ++r) {
        const int y = r * rowPitch();
        Label2[r]->setGeometry(0, y, labelWidth, rowHeight_);
        Label2[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Text2[r]->setGeometry(labelWidth + gap, y, codeWidth, rowHeight_);
        Text3[r]->setGeometry(labelWidth + 2 * gap + codeWidth, y, quantityWidth, rowHeight_);
    }
    // Only the rows up to 30 take part in the layout: a 31st line is held but never shown.
    for (int r = 30; r < rows; ++r) {
        Label2[r]->hide();
        Text2[r]->hide();
        Text3[r]->hide();
    }
    const int width = labelWidth + 3 * gap + codeWidth + quantityWidth;
    const int frame = static_cast<QFrame*>(Picture1)->frameWidth();
    // Eight whole rows and part of a ninth: a count above eight needs the scroll bar.
    Picture1->setFixedSize(width + 2 * frame,
                           panelTop() + kRowsInView * rowPitch() + rowHeight_ / 2 + 2 * frame);
    Picture2->setGeometry(frame, frame + panelTop(), width, 30 * rowPitch() + panelFooter());
    VScroll1->setFixedHeight(Picture1->height());
    VScroll1->setRange(0, kind_ == QuotaKind::Building ? 22 : 15);
    connect(VScroll1, &QScrollBar::valueChanged, this, &QuotaEditor::scrolled);
}

void QuotaEditor::buildImportFrame() {
    Frame1 = new QGroupBox(QStringLiteral("导入现定额"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Text4 = new QLineEdit(Frame1);
    Text4->setObjectName(QStringLiteral("Text4"));
    Command2 = namedButton(QStringLiteral("导入"), QStringLiteral("Command2"), Frame1);
    auto* row = new QHBoxLayout(Frame1);
    row->addWidget(Text4, 1);
    row->addWidget(Command2);
    rules_->addBox(Text4, false, false);
    connect(Command2, &QPushButton::clicked, this, &QuotaEditor::runImport);
    connect(Text4, &QLineEdit::returnPressed, this, [this] {
        if (!Text4->text().isEmpty()) runImport();
    });
}

int QuotaEditor::panelTop() {
    return kPanelTopTwips / kTwipsPerPixel;
}

QLineEdit* QuotaEditor::lineBox(int i) const {
    return qobject_cast<QLineEdit*>(Text1.value(i));
}

double QuotaEditor::countValue() const {
    return leadingNumber(countBox()->text());
}

bool QuotaEditor::isRateForm() const {
    return kind_ == QuotaKind::Installation && IsRateFormQuota(lineBox(4)->text());
}

void QuotaEditor::boxChanged() {
    // While the binding shows another row its boxes change one by one: the panel is laid out once
    // they all show that row.
    if (records_ && records_->isMoving())
        layoutDue_ = true;
    else
        lay();
}

void QuotaEditor::lay() {
    const double k = countValue();
    int scrollMax = 23;
    int height = (kind_ == QuotaKind::Building ? 25 : 30) * rowPitch() + panelFooter();
    if (k < kTooManyRows) {
        if (k > kRowsInView) {
            height = static_cast<int>(std::lround(k * rowPitch())) + panelFooter();
            scrollMax = static_cast<int>(vb::roundHalfEven(k - kRowsInView));
        }
        const int shown = k >= 1 ? static_cast<int>(std::floor(k)) : 0;
        for (int r = 0; r < 30; ++r) {
            Label2[r]->setVisible(r < shown);
            Text2[r]->setVisible(r < shown);
            Text3[r]->setVisible(r < shown);
        }
    }
    const int frame = static_cast<QFrame*>(Picture1)->frameWidth();
    Picture2->setGeometry(frame, frame + panelTop(), Picture2->width(), height);
    {
        const QSignalBlocker block(VScroll1);
        VScroll1->setMaximum(scrollMax);
        VScroll1->setValue(0);
    }
    if (k >= kTooManyRows) {
        ctx_.prompter.critical(title_, kTooManyRowsText);
        // The count box of a rate-form quota is hidden: its form box is what the user changes.
        QWidget* target = isRateForm() ? Text1[4] : static_cast<QWidget*>(countBox());
        target->setFocus(Qt::OtherFocusReason);
    }
    if (kind_ == QuotaKind::Installation) {
        const bool rateForm = isRateForm();
        countBox()->setVisible(!rateForm);
        Label1[countIndex_]->setVisible(!rateForm);
        VScroll1->setVisible(!rateForm);
        emit rateFormShown(rateForm);
        const char* hours[4] = {"工长", "高级工", "中级工", "初级工"};
        const char* rates[4] = {"人工费率", "材料费率", "装置材料费率", "机械费率"};
        for (int i = 0; i < 4; ++i) Label1[5 + i]->setText(QString::fromUtf8(rateForm ? rates[i] : hours[i]));
    }
}

void QuotaEditor::scrolled(int value) {
    if (countValue() <= kRowsInView) return;
    const int frame = static_cast<QFrame*>(Picture1)->frameWidth();
    Picture2->move(frame, frame + panelTop() - value * rowPitch());
}

void QuotaEditor::runImport() {
    if (!rules_->settle()) return;
    const QString reference = Text4->text();
    bool imported = false;
    try {
        imported = importBookQuota(ctx_, kind_, reference);
    } catch (const std::exception& e) {
        ctx_.prompter.critical(title_, FailureTextWithCause(e, kMoveFailed));
        return;
    }
    if (!imported) {
        ctx_.prompter.critical(title_, kBadReference);
        Text4->setFocus(Qt::OtherFocusReason);
        return;
    }
    records_->reload();
}

bool QuotaEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* code = qobject_cast<QLineEdit*>(watched);
        if (code && Text2.contains(code)) {
            // A code that gives no tip (1000, or no number) leaves the one shown before.
            if (ctx_.SharedDatabase)
                if (const std::optional<QString> tip = ResourceCodeTip(*ctx_.SharedDatabase, code->text()))
                    code->setToolTip(*tip);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuotaEditor::closeEvent(QCloseEvent* event) {
    // The binding has tried to write the shown row already; a row it could not write keeps the
    // window open, so that no edit is lost on the way out (also when a project switch closes it).
    try {
        binding_->submit();
    } catch (const std::exception& e) {
        ctx_.prompter.critical(title_, FailureText(e, kMoveFailed));
        event->ignore();
        return;
    }
    // Not QDialog::closeEvent: it would reject(), which closes through here again.
    event->accept();
}

void QuotaEditor::reject() {
    close();
}

void QuotaEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// ---- import

bool importBookQuota(AppContext& ctx, QuotaKind kind, const QString& reference) {
    const QuotaRef ref = ParseQuotaRef(reference, true);
    if (ref.book != QuotaBook::Estimate && ref.book != QuotaBook::Budget) return false;
    const std::optional<Row> quota = findQuota(ctx, kind, ref);
    if (!quota) return false;
    const QuotaTable source = quotaTable(ctx, kind, ref.book);
    const QuotaTable target = quotaTable(ctx, kind, QuotaBook::Supplementary);
    if (!target.db) throw DbError("没有打开的工程");

    const bool building = kind == QuotaKind::Building;
    FieldValues values{{QStringLiteral("number"), ref.number}};
    if (building) {
        const QVariant method = quota->value(QStringLiteral("method"));
        values.emplace_back(QStringLiteral("method"), method.isNull() ? QVariant(QString()) : method);
    }
    for (const char* field : {"day1", "day2", "day3", "day4", "unitc", "unit", "kindt"})
        values.emplace_back(QString::fromLatin1(field), quota->value(QString::fromLatin1(field)));
    if (!building) values.emplace_back(QStringLiteral("bj"), quota->value(QStringLiteral("bj")));
    // A line the project's table has no pair for cannot be carried; the count stays the book's.
    for (const QuotaLine& line : quotaLines(*quota, source.pairs)) {
        if (line.line > target.pairs) break;
        values.emplace_back(pairCodeField(line.line), line.code);
        values.emplace_back(pairQuantityField(line.line), line.quantity);
    }
    target.db->addRow(target.table, values);
    return true;
}

}  // namespace zv
