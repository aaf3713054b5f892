#pragma once

#include <QDialog>
#include <array>
#include <exception>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

struct AppContext;
class DataBinding;

// 人工预算单价输入: the wage formulas and the forced hourly rate of the four worker grades, one row of
// man at a time. The grade buttons move the binding, which writes the edits of the row it leaves.
class formrengongshuru : public QDialog {
    Q_OBJECT
  public:
    static constexpr int FormulaCount = 14;

    // Throws DbError when no project is open or its labour table cannot be read.
    explicit formrengongshuru(AppContext& ctx, QWidget* parent = nullptr);

    DataBinding* Data1 = nullptr;
    std::array<QRadioButton*, 4> Option2{};
    QGroupBox* Frame2 = nullptr;
    std::array<QLineEdit*, FormulaCount> Text1{};
    QLineEdit* Text2 = nullptr;
    std::array<QPushButton*, 2> Command1{};  // 0 退出, 1 确定

  public slots:
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void chooseGrade(int grade);
    void confirm();
    // Writes the edits of the grade shown; false (after saying so) when the table refuses them.
    bool storeShown();
    void refuseWrite(const std::exception& error);

    AppContext& ctx_;
    int shownGrade_ = 0;
    bool centred_ = false;
};

}  // namespace zv
