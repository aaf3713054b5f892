#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>

#include "common/datagrid.h"

class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace zv {

struct AppContext;
class DataBinding;

// True when the building quota a line names (its reference trimmed) uses the concrete or mortar
// placeholder among its first 15 resource codes while the line names no such mix. A reference
// that names no quota, or a quota table the file does not hold, needs nothing; a refusal by the file
// throws FileRefusedError.
bool QuotaLineLacksMix(AppContext& ctx, const QString& reference, const QString& concrete,
                       const QString& mortar);

// The unit-price window (工程单价): the building unit prices with their five quota lines, and the
// installation unit prices with their quota and nine device-material lines, each edited in a master
// grid above a line grid. Every edit goes straight into the project. A quota dragged from navigator 1
// drops into the current line; a quota reference's cell button shows its quota in navigator 2.
class Formdanjiashuru : public QWidget {
    Q_OBJECT
  public:
    explicit Formdanjiashuru(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    std::array<QPushButton*, 4> Command1{};  // building tab: 删除, 刷新, 计算, 退出
    std::array<QPushButton*, 4> Command2{};  // installation tab, the same
    DataBinding* Data1 = nullptr;            // jdanjiashuru1
    DataBinding* Data2 = nullptr;            // jdanjiashuru2 of the current building unit price
    DataBinding* Data3 = nullptr;            // adanjiashuru1
    DataBinding* Data4 = nullptr;            // adanjiashuru2 of the current installation unit price
    DataBinding* Data5 = nullptr;            // hnt, for the mix drop-down
    DataBinding* Data6 = nullptr;            // bzxm, for the name drop-downs
    DataGrid* TDBGrid1 = nullptr;
    DataGrid* TDBGrid2 = nullptr;
    DataGrid* TDBGrid3 = nullptr;
    DataGrid* TDBGrid4 = nullptr;
    std::array<QLabel*, 4> captions{};  // the title bars of the four grids
    QSplitter* HSplitterBar1 = nullptr;
    QSplitter* HSplitterBar2 = nullptr;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What the two tabs share: a master list, the lines of its current unit price, four buttons.
    struct Tab {
        DataBinding* master;
        DataBinding* lines;
        DataGrid* masterGrid;
        DataGrid* lineGrid;
        std::array<QPushButton*, 4>* buttons;
        QString masterTable;
        QString lineTable;
        int lineCount;
        bool building;
    };

    QWidget* buildPage(Tab& tab, int index, const QString& masterCaption, const QString& lineCaption);
    void setUpGrids();
    void loadLists();
    bool hasCurrentUnitPrice(const Tab& tab) const;
    void followMaster(Tab& tab);
    void addLines(Tab& tab);
    void deleteUnitPrice(Tab& tab);
    void refreshList(Tab& tab);
    void calculate(Tab& tab);
    void quit();
    void showColumns(const Tab& tab);
    void checkCell(DataBinding* binding, DataGrid::UpdateRequest& request);
    QString quotaLineStyle(int row);
    void showQuotaView(Tab& tab, int row, int column);
    bool dropQuota(Tab& tab, DataGrid* source);
    void writeFailed();
    void writeFailed(const std::exception& e);

    AppContext& ctx_;
    Tab building_;
    Tab install_;
    // The quota reference last read for a quota view.
    QString viewedQuotaRef_;
    // Quota-line styles worked out during one drawing of the grid, by reference and mixes.
    QHash<QString, QString> lineStyles_;
    // The files that refused a quota for the lines' colour since the user last pressed a mouse button
    // or a key in the window: until then the lines of their quotas are drawn plain, and the file is
    // neither asked (and waited for) again nor told, whatever the window system draws meanwhile.
    QSet<QString> styleRefusedFiles_;
};

}  // namespace zv
