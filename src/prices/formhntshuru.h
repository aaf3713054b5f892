#pragma once

#include <QDialog>

#include "common/datagrid.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace zv {

struct AppContext;
class DataBinding;

// The mix window (混凝土配合比): the project's mixes above, the standard mixes below. 添加, or a
// right-button drag from the standard grid onto the project grid, takes the current standard mix
// into the project scaled for the chosen aggregate; 删除 removes the current project mix at once.
// Every action goes straight into hnt; the prices wait for 计算混凝土.
class Formhntshuru : public QDialog {
    Q_OBJECT
  public:
    explicit Formhntshuru(AppContext& ctx, QWidget* parent = nullptr);

    // The aggregate choice of the option buttons, 0 to 3.
    int aggregateChoice() const;

    DataBinding* Data1 = nullptr;
    DataBinding* Data2 = nullptr;
    DataGrid* TDBGrid1 = nullptr;
    DataGrid* TDBGrid2 = nullptr;
    QLabel* TDBGrid1Caption = nullptr;
    QLabel* TDBGrid2Caption = nullptr;
    QSplitter* HSplitterBar1 = nullptr;
    QRadioButton* Option1_0 = nullptr;
    QRadioButton* Option1_1 = nullptr;
    QRadioButton* Option1_2 = nullptr;
    QRadioButton* Option1_3 = nullptr;
    QPushButton* Command2_0 = nullptr;  // 添加
    QPushButton* Command2_1 = nullptr;  // 删除
    QPushButton* Command1_0 = nullptr;  // 确定
    QPushButton* Command1_1 = nullptr;  // 退出

  public slots:
    // Esc is a way of closing: the edits are written first, or the window stays (WriteClosingWindow).
    void reject() override;

  private:
    void addMix();
    void deleteMix();
    void refreshGrids();
    void reloadProjectGrid();
    void reloadStandardGrid();
    void showProjectColumns();
    void showStandardColumns();
    void checkProjectCell(DataGrid::UpdateRequest& request);
    bool numberTaken(double number, int exceptRow) const;
    QString dragTextOf(int row) const;
    bool dropStandardMix(DataGrid* source, const QString& text);
    void operationFailed();
    void operationFailed(const std::exception& e);

    AppContext& ctx_;
    QButtonGroup* aggregates_ = nullptr;
};

}  // namespace zv
