#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "common/datagrid.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace zv {

struct AppContext;
class DataBinding;
enum class PartCommand;

// The part items editor (第一至第五部分工程输入): the five part tables of the estimate on five pages,
// each a grid of headings and items under a row of record commands. Every edit goes straight into
// the project; the edits of the row being typed stay pending in the page's binding until the row is
// left, a command acts, or the window closes.
class Formshuru : public QWidget {
    Q_OBJECT
  public:
    explicit Formshuru(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    std::array<DataBinding*, 5> Data{};  // Data1 to Data5: jianzhu, jidian, jinjie, linshi, qita
    DataBinding* Data6 = nullptr;        // bzxm, for the name drop-down
    DataBinding* Data7 = nullptr;        // the unit prices of the page shown, for the hao drop-down
    std::array<DataGrid*, 5> TDBGrid{};
    // Command[page][index]: each page's button array by its indexes; null where a page has none.
    std::array<std::array<QPushButton*, 10>, 5> Command{};

    // The page shown, 0 to 4.
    int currentPage() const;
    // The field under the current cell of the page's grid; empty without one.
    QString currentField(int page) const;
    QPushButton* button(int page, PartCommand command) const;

    // The click of a page's button, by its index.
    void commandClicked(int page, int index);
    void zjlinshi();
    void zjqita();

    // The main window's paste and append of clipboard text into the current page and column.
    void pasteClipboardText(const QString& text);
    void appendClipboardText(const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildPage(int page);
    void setUpGrid(int page);
    void showPage(int page);
    void UpdatePageButtons(int page);
    QString ChoosePartRowStyle(int page, int row) const;
    void FillItemNameFromUnitPrice(int page, int row, int column);
    void checkCell(int page, DataGrid::UpdateRequest& request);
    void standardItems(int page);
    void deleteAll(int page);
    void closeEditor();
    // Runs a command's work; a failure is reported under the page's title and the page is shown as
    // the table holds it.
    void run(int page, const std::function<void()>& work);

    AppContext& ctx_;
};

}  // namespace zv
