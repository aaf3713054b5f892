#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv {

struct AppContext;
struct CalculationStep;

// The total calculation's window: runs the steps ticked in the options as soon as it is shown,
// naming the running step and counting the steps on its progress bar, and stays open at the end.
class Formzongjisuan : public QDialog {
    Q_OBJECT
  public:
    explicit Formzongjisuan(AppContext& ctx, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void run();
    void showStep(const QString& text, int done);

    AppContext& ctx_;
    bool started_ = false;
};

}  // namespace zv
