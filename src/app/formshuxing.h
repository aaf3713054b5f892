#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zv {

struct AppContext;
class DataBinding;

// The project's properties: compiler, date, project name, design stage and description, bound to
// the first row of shuxing. Edits go into the row when the window closes, whichever way it closes.
class Formshuxing : public QDialog {
    Q_OBJECT
  public:
    // Throws DbError when the project's properties cannot be read.
    explicit Formshuxing(AppContext& ctx, QWidget* parent = nullptr);

    DataBinding* Data1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QLineEdit* Text1_2 = nullptr;
    QPlainTextEdit* Text1_3 = nullptr;
    QComboBox* Combo1_0 = nullptr;
    QPushButton* Command1 = nullptr;

  public slots:
    // Esc is a way of closing: the edits are written first, or the window stays (WriteClosingWindow).
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    AppContext& ctx_;
    bool centred_ = false;
};

}  // namespace zv
