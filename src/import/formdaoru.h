#pragma once

#include <QDialog>
#include <array>
#include <exception>

#include "import/importcopy.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

struct AppContext;

// The windows open over the project read the tables an import wrote again, pending edits first.
void ShowImportedRows(AppContext& ctx, const QStringList& tables);
// The message of a failed import: "导入数据出错！请检查！", and below it what the source holds that the
// project refused, or why the source is no project, when that is the failure.
QString ImportFailureText(const std::exception& error);

// 导入其他工程数据: the user names another project file and copies the ticked kinds of its data into
// the open project as whole tables (确定), or chosen records of one kind through the record picker
// (详细).
class Formdaoru : public QDialog {
    Q_OBJECT
  public:
    explicit Formdaoru(AppContext& ctx, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QCheckBox*, kImportKindCount> Check1{};
    std::array<QPushButton*, kPickerKindCount> Command2{};
    std::array<QPushButton*, 2> Command3{};

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void browse();
    void showPicker(int pickerKind);
    void importTicked();
    // The path typed or chosen, without blanks around; empty when none.
    QString sourcePath() const;

    AppContext& ctx_;
};

}  // namespace zv
