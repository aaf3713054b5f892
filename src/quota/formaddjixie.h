#pragma once

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace zv {

struct AppContext;
class BoxRules;
class DataBinding;
class RecordList;

// 补充机械台时、组时费用: the project's supplementary machines (bujjixie) and machine groups
// (bujjixiezushi), one tab each with its list and bound boxes. Only the entered data is kept here;
// the machine-cost calculations write the costs into the same tables.
class Formaddjixie : public QDialog {
    Q_OBJECT
  public:
    explicit Formaddjixie(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    std::array<QPushButton*, 3> Command2{};
    std::array<QLineEdit*, 14> Text1{};
    std::array<QLineEdit*, 16> Text2{};
    std::array<QLabel*, 2> Label2{};
    QGroupBox* Frame1 = nullptr;
    QPushButton* Command3 = nullptr;

    RecordList* machines() const { return machines_; }
    RecordList* groups() const { return groups_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    QWidget* buildMachineTab();
    QWidget* buildGroupTab();

    AppContext& ctx_;
    DataBinding* Data1 = nullptr;
    DataBinding* Data2 = nullptr;
    BoxRules* machineRules_ = nullptr;
    BoxRules* groupRules_ = nullptr;
    RecordList* machines_ = nullptr;
    RecordList* groups_ = nullptr;
    bool centred_ = false;
};

}  // namespace zv
