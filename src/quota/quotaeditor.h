#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "common/quotadata.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace zv {

struct AppContext;
class DataBinding;
class Prompter;

// The focus and key rules of an editor's boxes: a box entered has its whole text selected, Enter in
// a chained box moves to the next visible one (from the last back to the first), and a numeric box
// left with a text that is no single-precision number is refused with "数据输入有误，请改正！" and
// gets the focus back. The check stores nothing: the box's text is what the binding writes.
class BoxRules : public QObject {
    Q_OBJECT
  public:
    BoxRules(Prompter& prompter, QString title, QObject* parent);

    void addBox(QWidget* box, bool numeric, bool chained);
    // Boxes are checked only while this holds: with no row shown there is nothing to put right.
    void setCheckedWhile(std::function<bool()> condition) { condition_ = std::move(condition); }
    // Runs a check still waiting for the focus to settle. A command calls it first and does nothing
    // when it refused the box: the click that took the focus away is lost, as the check wants.
    bool settle();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Box {
        QWidget* widget;
        bool numeric;
        bool chained;
    };
    const Box* find(QObject* widget) const;
    void focusNext(QWidget* from);
    void runQueuedCheck();
    bool check(QWidget* widget);

    Prompter& prompter_;
    QString title_;
    std::vector<Box> boxes_;
    std::function<bool()> condition_;
    QPointer<QWidget> pending_;
    bool refocusing_ = false;
};

// The list beside a binding's boxes (the list-and-record editors): one line per row of the binding's
// own row set in its order; line k stands for the row reached by moving to the first row and k rows
// on. Nothing is looked up by key, so the list and the row set change together (a line chosen is
// found again by its row's id only when the rows were read again on the way). The list's mark,
// selection included, is the binding's row: a click or key moves the binding, and the line becomes
// current only when that move went through.
class RecordList : public QObject {
    Q_OBJECT
  public:
    enum class State { Empty, Browsing, Adding };

    struct Parts {
        QListWidget* list = nullptr;
        // The binding and the rules are guarded: what the list's selection reaches may be gone before
        // the list, as a closing window deletes its children one by one.
        QPointer<DataBinding> binding;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* refresh = nullptr;
        QList<QWidget*> boxes;         // enabled unless the list is empty
        QList<QWidget*> browsingOnly;  // disabled while a new row is being filled in (导入)
        QPointer<BoxRules> rules;
        QString title;  // of the list and delete messages
        // The line of a row of the binding's row set.
        std::function<QString(int row)> lineText;
    };

    RecordList(Prompter& prompter, Parts parts, QObject* parent);

    // Reads the rows and shows the first one. A row whose line is empty lists as an empty line here
    // and as "............" once the list is rebuilt by reload().
    void load();
    // 增加: an empty row stored at once and shown for filling in, the list held until 刷新.
    void add();
    // 删除: the row the boxes show (the binding's current row), without a question.
    void remove();
    // 刷新: edits written, the rows read again and the first one shown.
    void reload();

    State state() const { return state_; }
    // True while the binding is moving: its boxes change one by one and are not yet one row.
    bool isMoving() const { return moving_ > 0; }

  signals:
    // The boxes show a row again after a move, a read or a deletion.
    void rowShown();

  private:
    friend class BoundLineSelection;
    void userChose(int line);
    // Moves to the first row and then line rows on, and marks the line; throws when it cannot.
    void chooseLine(int line);
    void fillLines(bool rebuilt);
    // The rows and lines read again as the file holds them, after a row another program deleted.
    void relist();
    // Puts the list's mark and selection on the binding's row.
    void markBoundLine();
    void setState(State state);
    // Runs work as one move of the binding. A row another program deleted on the way is told and the
    // rows read again; the work then runs again on them when againAfterGone. Any other failure is
    // told under the list's own text, with the file and its cause when the file refused.
    template <class F>
    void moving(F&& work, bool againAfterGone = true);

    Prompter& prompter_;
    Parts p_;
    State state_ = State::Empty;
    int moving_ = 0;
};

// The supplementary building and installation quota editors: the quota list, the quota's header
// boxes, its resource lines in a scrolled panel, and the import of a quota of a book.
class QuotaEditor : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTooManyRows = 31;  // the count from which the panel refuses

    QListWidget* List1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPushButton* Command2 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    // The header boxes in Enter order; Text1(1) of the building editor is a box of several lines.
    QList<QWidget*> Text1;
    QList<QLabel*> Label1;
    QWidget* Picture1 = nullptr;  // clips the rows
    QWidget* Picture2 = nullptr;  // holds the rows; moved by the scroll bar
    QScrollBar* VScroll1 = nullptr;
    QList<QLabel*> Label2;
    QList<QLineEdit*> Text2;  // codes
    QList<QLineEdit*> Text3;  // quantities

    QLineEdit* lineBox(int i) const;  // Text1(i) as a one-line box; null for the method box
    QLineEdit* countBox() const { return lineBox(countIndex_); }
    int resourceRows() const { return static_cast<int>(Text2.size()); }
    // One row of the panel takes twice the height of a code box.
    int rowPitch() const { return 2 * rowHeight_; }
    RecordList* records() const { return records_; }

    // The space below the last row of the inner panel (600 twips) and the panel's resting top.
    static int panelFooter();
    static int panelTop();

  signals:
    // The installation editor switched between the ordinary and the rate-form view.
    void rateFormShown(bool rateForm);

  protected:
    QuotaEditor(AppContext& ctx, QuotaKind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    struct BoxDef {
        const char* field;
        const char* caption;
        bool numeric;
    };
    void buildHeaderFrame(const std::vector<BoxDef>& defs);
    void buildResourcePanel(int rows);
    void buildImportFrame();
    void boxChanged();
    void lay();
    void scrolled(int value);
    double countValue() const;
    void runImport();
    bool isRateForm() const;

    AppContext& ctx_;
    QuotaKind kind_;
    QString title_;
    DataBinding* binding_ = nullptr;
    BoxRules* rules_ = nullptr;
    RecordList* records_ = nullptr;
    int countIndex_ = 0;
    int rowHeight_ = 0;
    bool layoutDue_ = false;
    bool centred_ = false;
};

// 导入 of the quota editors: copies the quota that a book reference ("G" or "Y", either case, and the
// number) names into the project's bujde or buade as a new row. False, with nothing written, when
// the text is no book reference or the book has no such quota.
bool importBookQuota(AppContext& ctx, QuotaKind kind, const QString& reference);

}  // namespace zv
