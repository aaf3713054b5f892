#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zv {

struct AppContext;

// The export dialog: names the spreadsheet file, ticks the tables of the estimate proper and of the
// annex, and writes them with 转换开始. Every showing starts from the defaults: all tables ticked, the
// project's name with ".xlsx".
class formtoexcel : public QWidget {
    Q_OBJECT
  public:
    explicit formtoexcel(AppContext& ctx, QWidget* parent = nullptr);

    // Opens the written file in the desktop's spreadsheet program; false when the desktop has none
    // for it. Tests replace it.
    std::function<bool(const QString& path)> openFile;

    QTabWidget* SSTab1 = nullptr;
    std::array<QLabel*, 2> Label2{};
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QCheckBox*, 22> Check1{};
    std::array<QToolButton*, 4> Command3{};
    std::array<QPushButton*, 2> Command2{};

    // The box indexes ticked, in the order of the export.
    std::vector<int> tickedBoxes() const;

  private:
    void browse();
    void start();
    // Tells a failure of the export, and why.
    void tellFailure(const std::exception& e);
    // Tells why no workbook may be written at path, before anything is asked: true when none may.
    bool refusedAsDestination(const QString& path);
    // Command3(0..3): tick or clear the boxes of one tab.
    void tickTab(int button);

    AppContext& ctx_;
    QString projectPath_;
    QString confirmed_;  // a file the user agreed to replace
};

}  // namespace zv
