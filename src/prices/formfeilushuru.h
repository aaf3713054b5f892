#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zv {

struct AppContext;
class DataBinding;

// 工程单价费率输入: the three rows of feilu, one tab each. The binding's current row follows the tab
// shown and writes the edits of the row it leaves; every rate box must hold a single-precision number.
class Formfeilushuru : public QDialog {
    Q_OBJECT
  public:
    static constexpr int GeneralRateCount = 6;
    static constexpr int CategoryCount = 14;

    // The altitude bands of the site, as the altitude-coefficient table names them.
    static const QStringList& altitudeBands();

    // Throws DbError when no project is open or its fee table cannot be read.
    explicit Formfeilushuru(AppContext& ctx, QWidget* parent = nullptr);

    DataBinding* Data1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QComboBox* Combo1 = nullptr;
    std::array<QLineEdit*, GeneralRateCount> Text1{};
    std::array<QLineEdit*, CategoryCount> Text2{};   // 现场经费 rates
    std::array<QCheckBox*, CategoryCount> Check1{};  // 现场经费 bases
    std::array<QLineEdit*, CategoryCount> Text3{};   // 间接费 rates
    std::array<QCheckBox*, CategoryCount> Check2{};  // 间接费 bases
    QPushButton* Command1 = nullptr;

  public slots:
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildGeneralTab();
    QWidget* buildCategoryTab(std::array<QLineEdit*, CategoryCount>& rates,
                              std::array<QCheckBox*, CategoryCount>& bases, const QString& rateName,
                              const QString& baseName);
    QLineEdit* addRateBox(QWidget* parent, const QString& name);
    // The rate boxes of a tab, in their Enter order.
    std::vector<QLineEdit*> boxesOf(int tab) const;
    int tabOf(QLineEdit* box) const;

    void tabChosen(int tab);
    void checkPendingBox();
    // The box of the tab shown that was left or is still being typed in, whose text is not checked yet.
    QLineEdit* uncheckedBox() const;
    bool textIsRate(QLineEdit* box) const;
    void refuse(QLineEdit* box);
    // Checks the box in hand and writes the row shown; false (after saying so) when either fails.
    bool storeShown();

    AppContext& ctx_;
    int shownTab_ = 0;
    QLineEdit* pendingCheck_ = nullptr;  // the box whose focus-out check is queued
    bool refocusing_ = false;
    bool switchingBack_ = false;
};

}  // namespace zv
