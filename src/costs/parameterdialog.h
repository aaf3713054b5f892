#pragma once

#include <QSize>
#include <QString>
#include <utility>
#include <vector>

#include "common/inputdialog.h"

class QPushButton;
class QTabWidget;

namespace zv {

// The two parameter dialogs of the part editor: the pages of a tab control over the one row of a
// parameter table, and 确定 under them, which closes the window; closing stores the edits.
class ParameterDialog : public InputDialog {
    Q_OBJECT
  public:
    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command1 = nullptr;  // 确定
    DataBinding* Data1 = nullptr;

  protected:
    ParameterDialog(AppContext& ctx, const QString& title, const QString& name, QWidget* parent);

    // The pages with their captions, page 0 shown; the tab control's and the button's starting sizes
    // are in twips.
    void setPages(const std::vector<std::pair<QWidget*, QString>>& pages, QSize tabsTwips, int buttonTwips);
    // Data1 on the first row of the table. Throws DbError when the table has no row: the program
    // never adds the row the template brings.
    void openRow(const QString& table);
};

}  // namespace zv
