#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

struct AppContext;
class Database;
class DataBinding;
class DataGrid;

// A chapter of a quota book as the query browser lists it: its tree node and the quotas it holds,
// those of one table of one book whose number begins with the chapter's prefix.
struct QuotaChapter {
    QString key;    // "a1" .. "e11"
    QString book;   // the book's node: "root1", "root2", "root4" or "root5"
    QString text;   // "第一章 土方工程"
    bool budget;    // the budget quota book (YD.mdb), else the estimate quota book (GD.mdb)
    QString table;  // "de" or "anzh"
    QString prefix;
};

// The 43 chapters in the order the tree lists them.
const std::vector<QuotaChapter>& QuotaChapters();
// The chapter of a node key; nullptr for the root, a book or an unknown key.
const QuotaChapter* FindQuotaChapter(const QString& key);
// The chapter's query: every quota of its table whose number begins with the one bound value (the
// prefix followed by "%"), in stored order, with the 65 columns of the grid.
QString ChapterQuerySql(const QString& table);

// 定额查询: the quota books read chapter by chapter. A double-click on a chapter fills the grid with
// its quotas; the labels under the grid show the current quota's texts, and the resource codes have
// the names of their materials and machines as cell tips.
class Formchaxun : public QWidget {
    Q_OBJECT
  public:
    explicit Formchaxun(AppContext& ctx, QWidget* parent = nullptr);

    // Node roles of the tree: the node's key and its tag ("last" on a chapter).
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;

    QTreeWidget* TreeView1 = nullptr;
    QSplitter* VSplitterBar1 = nullptr;
    DataBinding* Data1 = nullptr;
    DataGrid* TDBGrid1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<QLabel*, 4> Label2{};
    std::array<QLabel*, 4> Label3{};

    QTreeWidgetItem* node(const QString& key) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildTree();
    void showChapter(QTreeWidgetItem* node);
    void setColumnLayout();
    QString codeTip(int column, const QString& proposed) const;
    Database* bookDatabase(bool budget) const;

    AppContext& ctx_;
};

}  // namespace zv
