#pragma once

#include <QDialog>

class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace zv {

// 打印设置: the printer, paper size and orientation of the program's printer, which reports use
// for the printer and for PDF alike. Our own dialog, so that it works on every machine, also where
// no system printer is installed. Confirming applies the choice; cancelling changes nothing.
class PageSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PageSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

    QComboBox* printerBox = nullptr;
    QComboBox* paperBox = nullptr;
    QRadioButton* portrait = nullptr;
    QRadioButton* landscape = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

  private:
    void apply();

    QPrinter& printer_;
};

}  // namespace zv
