#pragma once

#include <QStringList>
#include <array>

#include "common/inputdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class DataBinding;
class DataGrid;

// The sum a row's yearly percentages come to: each cell read by its leading number (a cell without
// one counts 0), added in double precision in year order.
double PercentageSum(const QStringList& cells);

// 总概算及分年投资: the schedule parameters (the one row of year1) and the yearly percentages of the
// five parts (year). Edits go straight into the project. The window will not close while a part's
// eight percentages do not add up to exactly 100, whoever closes it.
class Formzgs : public InputDialog {
    Q_OBJECT
  public:
    // Throws DbError when no project is open or year1 has no row.
    explicit Formzgs(AppContext& ctx, QWidget* parent = nullptr);

    static constexpr int BoxCount = 10;
    // Text1(k) holds x(k + 1); UpDown1(k) steps it within its range.
    std::array<QLabel*, BoxCount> Label2{};
    std::array<QLineEdit*, BoxCount> Text1{};
    std::array<QWidget*, BoxCount> UpDown1{};
    DataGrid* TDBGrid1 = nullptr;
    DataBinding* Data1 = nullptr;            // year
    DataBinding* Data2 = nullptr;            // year1
    std::array<QPushButton*, 2> Command1{};  // 确定, 退出

    // Shows "数据填写有错误，请检查！" once for each row of year whose percentages do not add up
    // to 100, in row order, the cell being typed into included; the number of such rows.
    int checkPercentages();
    // 确定: the check, then both tables read again.
    void confirm();

    // The range the up-down of box k steps in.
    static int stepMinimum(int k);
    static int stepMaximum(int k);

  public slots:
    // Every way of closing comes here: it is refused while the percentages do not add up.
    void reject() override;

  private:
    void step(int k, int delta);
};

}  // namespace zv
