#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zv {

struct AppContext;

// The building unit-price calculation dialog: lists the building unit prices by number and runs
// 全部计算 over all of them or 部分计算 over the selected ones, with a progress bar. Every button
// flattens the unit-price input first, 退出 included.
class Formjdanjiajisuan : public QDialog {
    Q_OBJECT
  public:
    // Throws DbError when the unit-price list cannot be read.
    explicit Formjdanjiajisuan(AppContext& ctx, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    QProgressBar* ProgressBar1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load();
    void command(int index);
    void showProgress(int done, int total);

    AppContext& ctx_;
    bool centred_ = false;
};

}  // namespace zv
