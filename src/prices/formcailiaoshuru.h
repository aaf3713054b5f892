#pragma once

#include <QDialog>
#include <array>

class QAbstractItemDelegate;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace zv {

struct AppContext;
class DataBinding;
class DataGrid;

// The material window: the project's material list with its price inputs (rebuilt by 统计材料,
// edited in place, rows deleted), the switches of the separate electricity, water and
// compressed-air prices with the way to their windows, and the material catalogue to look codes up.
class formcailiaoshuru : public QDialog {
    Q_OBJECT
  public:
    // Throws DbError when the project's tables cannot be read.
    explicit formcailiaoshuru(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    // Tab 材料价格
    DataBinding* Data10 = nullptr;
    DataGrid* TDBGrid2 = nullptr;
    std::array<QPushButton*, 4> Command2{};  // 统计材料, 确定, 退出, 删除
    // Tab 风、水、电
    DataBinding* Data4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QCheckBox*, 3> Check1{};      // 风价, 水价, 电价: K1, K2, K3
    std::array<QPushButton*, 3> Command3{};  // >> to the air, water and electricity windows
    std::array<QPushButton*, 2> Command6{};  // 确定, 退出
    // Tab 材料查询
    DataBinding* Data2 = nullptr;
    QLabel* TDBGrid1Caption = nullptr;
    DataGrid* TDBGrid1 = nullptr;
    QPushButton* Command7 = nullptr;

    // The grid column that shows a field of jcailiao1; -1 when the table lacks it.
    int column(const char* field) const;

  public slots:
    // Esc is a way of closing: the edits are written first, or the window stays (WriteClosingWindow).
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* makePricePage();
    QWidget* makeSwitchPage();
    QWidget* makeCataloguePage();
    void load();
    void refreshList();
    void showMaterialColumns();
    QString rowStyle(int row) const;
    void rebuildList();
    void saveList();
    void deleteRow();
    void saveSwitches();
    void showSwitchButtons();
    void showUtilityWindow(int i);
    void reportFailure(const std::exception& e);

    AppContext& ctx_;
    QAbstractItemDelegate* unitDelegate_ = nullptr;
    bool centred_ = false;
};

}  // namespace zv
