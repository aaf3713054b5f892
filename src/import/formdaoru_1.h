#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QListWidget;
class QPushButton;

namespace zv {

struct AppContext;
class Database;

// 导入工程数据_1, the record picker: one line for every record of one kind in the other project
// file, and 导入 copies the ticked ones into the open project. The kind and the file are those it
// was opened with; it lists from a copy of one state of the file, taken as it opens, and 导入 copies
// the records from that copy, as they were listed, whatever the file's owner saves meanwhile. The
// copy goes when the window closes.
class Formdaoru_1 : public QDialog {
    Q_OBJECT
  public:
    // Lists the records; a file or table that cannot be read is reported and leaves the list empty.
    Formdaoru_1(AppContext& ctx, const QString& sourcePath, int pickerKind, QWidget* parent = nullptr);
    ~Formdaoru_1() override;

    int kind() const { return kind_; }

    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 2> Command1{};

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void load(const QString& sourcePath);
    void importTicked();

    AppContext& ctx_;
    const int kind_;
    std::unique_ptr<Database> ImportSourceDb;
};

}  // namespace zv
