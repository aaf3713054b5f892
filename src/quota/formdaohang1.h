#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

class QComboBox;

namespace zv {

struct AppContext;
class DataBinding;
class DataGrid;

// Quota navigator 1, the docked pane "f1": one of eighteen lists (book chapters, supplementary
// quotas, code lists) in a read-only grid. Moving in the grid shows the row's quota in navigator 2;
// a right-button drag from a book list carries the quota's reference to the unit-price window.
class Formdaohang1 : public QWidget {
    Q_OBJECT
  public:
    explicit Formdaohang1(AppContext& ctx, QWidget* parent = nullptr);

    static const QStringList& listNames();

    // The text a right-button drag from a row carries ("g" or "y" and the quota number); empty for
    // the lists that do not drag. Sets DraggedQuotaRef when a drag starts.
    QString dragTextOf(int row);

    QComboBox* Combo1 = nullptr;
    DataBinding* Data1 = nullptr;
    DataGrid* TDBGrid1 = nullptr;

    // The docking host's panel width of 5000 twips.
    QSize sizeHint() const override { return QSize(5000 / 15, 330); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void chooseList();
    void showCurrentQuota();
    // Selects the row of the quota the view took from this list, or none.
    void selectMark();
    QString rowStyle(int row) const;

    AppContext& ctx_;
    // The cell whose quota the view last took from this list; invalid once the list is read again.
    QPersistentModelIndex shown_;
    bool puttingMarkBack_ = false;
    // Set from a fill refused, which put the mark back, to the next move.
    bool markPutBack_ = false;
};

}  // namespace zv
