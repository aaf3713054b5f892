#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zv {

struct AppContext;
class DataBinding;
class DataGrid;

// Quota navigator 2, the docked pane "f2": the quota last written into the project's quota view,
// editable in place, and stored as a supplementary quota of the project by 存入补充定额.
class Formdaohang2 : public QWidget {
    Q_OBJECT
  public:
    explicit Formdaohang2(AppContext& ctx, QWidget* parent = nullptr);

    // Writes the line being edited; false when the file refused it, which is told, and the line
    // keeps what was typed.
    bool writeEditedLine();
    // Binds the grid to the open project's quota view and reads it again, the line being edited
    // written first; the view fills call it. A refusal is told, and the grid stays as it is.
    void showQuotaView();
    // Appends an empty resource line and makes its code cell current.
    void appendRow();

    QPushButton* Command1 = nullptr;
    DataBinding* Data1 = nullptr;
    DataGrid* TDBGrid1 = nullptr;
    QLabel* TDBGrid1Caption = nullptr;

    // The docking host's panel width of 5000 twips.
    QSize sizeHint() const override { return QSize(5000 / 15, 430); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void store();
    void showColumns();
    int column(const char* field) const;
    // The row's code as a number; false when it is empty or no number.
    bool codeOf(int row, double* code) const;
    void lookUpTypedCode(int row);
    QString rowStyle(int row) const;

    AppContext& ctx_;
};

}  // namespace zv
