#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>

#include "common/databinding.h"
#include "common/datagrid.h"
#include "support/fixtures.h"
#include "support/gridinput.h"

using namespace zv;
using namespace zv::test;

namespace {

const QString kRows = QStringLiteral(
    "INSERT INTO jd VALUES ('1', '土方开挖', 'm3', 12.5);"
    "INSERT INTO jd VALUES ('2', '混凝土', 'm3', 410);"
    "INSERT INTO jd VALUES ('3', '钢筋', 't', 5200);");

class DataGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::create(dir.filePath(QStringLiteral("g.mdb")));
        db->execScript(QStringLiteral("CREATE TABLE jd (number TEXT, mc TEXT, dw TEXT, price REAL);") +
                       kRows);
        window = std::make_unique<QWidget>();
        binding = new DataBinding(window.get());
        binding->setDatabase(db.get());
        binding->setRecordSource(QStringLiteral("jd"));
        binding->refresh();
        grid = new DataGrid(window.get());
        grid->setBinding(binding);
        grid->resize(600, 300);
        window->resize(600, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QPoint cellCentre(int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    QVariant stored(int row, const char* field) {
        return db->readAll(QStringLiteral("jd")).at(row).value(QString::fromLatin1(field));
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<QWidget> window;
    DataBinding* binding = nullptr;
    DataGrid* grid = nullptr;
};

TEST_F(DataGridTest, TheGridsCurrentRowIsTheBindingsCurrentRow) {
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("混凝土"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("12.5"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_EQ(binding->position(), 2);
    binding->moveFirst();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(DataGridTest, EditsPassTheHooksAndAreWrittenWhenTheRowChanges) {
    std::vector<QString> seen;
    int after = 0;
    grid->beforeColUpdate = [&](DataGrid::UpdateRequest& r) {
        seen.push_back(r.newValue.toString());
        if (r.newValue.toString() == QLatin1String("bad")) {
            r.cancel = true;
            r.oldValue = QStringLiteral("returned");
        }
    };
    grid->afterColUpdate = [&](int, int) { ++after; };

    ASSERT_TRUE(typeInto(grid, 0, 1, QStringLiteral("rock")));
    EXPECT_EQ(seen.back(), QStringLiteral("rock"));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("土方开挖"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("rock"));

    ASSERT_TRUE(typeInto(grid, 1, 2, QStringLiteral("bad")));
    EXPECT_EQ(after, 1) << "a cancelled update is not an update";
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("returned"));
}

TEST_F(DataGridTest, EditingCanBeRefusedPerGridColumnOrCell) {
    grid->setColumnLocked(0, true);
    grid->beforeColEdit = [](int row, int) { return row == 2; };
    struct Case {
        int row, column;
        bool opens;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{2, 1, false}}) {
        SCOPED_TRACE(c.row * 10 + c.column);
        openEditor(grid, c.row, c.column);
        EXPECT_EQ(grid->isEditing(), c.opens);
        QTest::keyClick(grid->viewport()->focusWidget() ? grid->viewport()->focusWidget() : grid,
                        Qt::Key_Escape);
    }
    grid->setAllowUpdate(false);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    EXPECT_FALSE(grid->isEditing());
}

// A key on a cell that takes no typing goes nowhere, even when another row's text begins with it:
// the cursor stays, and what is typed after Tab lands on the cursor's row, or nowhere when that cell
// refuses too. No other row changes, on the screen or in the file.
TEST_F(DataGridTest, AKeyACellRefusesLeavesTheCursorAndWhatFollowsOnItsRow) {
    struct Case {
        const char* name;
        std::function<void()> refuse;
        const char* field;  // the refusing cell, on the first row
        const char* typed;  // what another row's text begins with
        const char* next;   // the cell Tab goes to
        const char* value;  // typed there
        bool lands;         // false when that cell refuses too
    };
    const auto refuseOnFirstRow = [&](int refused) {
        return [this, refused] {
            grid->beforeColEdit = [=](int row, int column) { return row == 0 && column == refused; };
        };
    };
    const Case cases[] = {
        {"a locked column", [&] { grid->setColumnLocked(0, true); }, "number", "3", "mc", "rock", true},
        {"a grid that takes no updates", [&] { grid->setAllowUpdate(false); }, "number", "2", "mc", "3x",
         false},
        {"a cell its hook refuses", refuseOnFirstRow(2), "dw", "t", "price", "99", true},
        {"an input method's text its hook refuses", refuseOnFirstRow(1), "mc", "钢", "dw", "kg", true},
        {"an input method's word its hook refuses", refuseOnFirstRow(1), "mc", "钢筋", "dw", "kg", true},
    };
    // The rows, cell by cell, as the grid shows them and as the file holds them.
    const auto text = [](const QStringList& cells) { return cells.join(u'|').toStdString(); };
    const auto shown = [&] {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                texts << grid->model()->index(row, column).data().toString();
        return texts;
    };
    const auto stored = [&] {
        QStringList texts;
        for (const Row& row : db->readAll(QStringLiteral("jd")))
            for (const char* field : {"number", "mc", "dw", "price"}) texts << row.value(field).toString();
        return texts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A grid of its own for each case: Qt joins keys typed in quick succession into one search,
        // so each case starts on a grid that has seen no key.
        delete grid;
        grid = new DataGrid(window.get());
        grid->setBinding(binding);
        grid->resize(600, 300);
        grid->show();
        c.refuse();
        clickCell(grid, 0, c.field);
        QStringList expected = shown();
        ASSERT_EQ(text(stored()), text(expected));
        if (c.lands) expected[fieldColumn(grid, c.next)] = QString::fromUtf8(c.value);

        typeAtCursor(grid, QString::fromUtf8(c.typed));
        EXPECT_EQ(grid->currentIndex(), cellIndex(grid, 0, c.field));
        EXPECT_FALSE(grid->isEditing());
        pressAtCursor(grid, Qt::Key_Tab);
        EXPECT_EQ(grid->currentIndex(), cellIndex(grid, 0, c.next));
        typeAtCursor(grid, QString::fromUtf8(c.value));
        pressAtCursor(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        clickCell(grid, 1, "mc");
        EXPECT_EQ(text(shown()), text(expected));
        EXPECT_EQ(text(stored()), text(expected));

        db->execScript(QStringLiteral("DELETE FROM jd;") + kRows);
        binding->refresh();
    }
}

TEST_F(DataGridTest, DeleteAsksTheHookAndNeedsTheRight) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db->count(QStringLiteral("jd")), 3) << "deleting is not allowed by default";
    grid->setAllowDelete(true);
    bool refuse = true;
    grid->beforeDelete = [&](int row) {
        EXPECT_EQ(row, 1);
        return refuse;
    };
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db->count(QStringLiteral("jd")), 3);
    refuse = false;
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db->count(QStringLiteral("jd")), 2);
    EXPECT_EQ(stored(1, "mc").toString(), QStringLiteral("钢筋"));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("钢筋"))
        << "the grid drops the same row";
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("土方开挖"));
}

TEST_F(DataGridTest, AFailingHookOrWriteIsReportedAndNeverEscapes) {
    QStringList reported;
    QObject::connect(binding, &DataBinding::writeFailed, [&](const QString& m) { reported << m; });
    grid->setAllowDelete(true);
    grid->beforeDelete = [](int) -> bool { throw DbError("database is locked"); };
    grid->beforeColUpdate = [](DataGrid::UpdateRequest&) { throw DbError("hook failed"); };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db->count(QStringLiteral("jd")), 3);
    EXPECT_FALSE(grid->commitCell(1, 1, QStringLiteral("x")));
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("混凝土"));
}

// Any window with a grid: closing it ends the cell still being typed into as leaving the cell would;
// what cannot be stored keeps the window open, what a hook puts in its place does not.
TEST_F(DataGridTest, ClosingTheWindowEndsTheCellBeingTypedInto) {
    QStringList shown;
    QObject::connect(binding, &DataBinding::writeFailed, [&](const QString& m) { shown << m; });
    struct Case {
        const char* name;
        const char* typed;
        std::function<void(DataGrid::UpdateRequest&)> hook;
        bool closes;
        QVariant stored;
    };
    const auto refuse = [](DataGrid::UpdateRequest& r) { r.cancel = true; };
    const auto correct = [](DataGrid::UpdateRequest& r) {
        r.cancel = true;
        r.oldValue = 7;
    };
    const Case cases[] = {
        {"taken", "15", nullptr, true, 15.0},
        {"refused by the table", "abc", nullptr, false, 12.5},
        {"refused by the hook", "16", refuse, false, 12.5},
        {"corrected by the hook", "17", correct, true, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        grid->beforeColUpdate = c.hook;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(typePending(grid, 0, "price", QString::fromLatin1(c.typed)));
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(stored(0, "price"), c.stored);
        EXPECT_EQ(shown.size(), c.name == std::string("refused by the table") ? 1 : 0);
        // What the table refused is put right before the next case.
        binding->setValue(QStringLiteral("price"), 12.5);
        binding->submit();
    }
}

// Esc on a cell that took two values its field refuses puts back the value the file holds, not the
// first text refused; so does Esc in the cell's editor.
TEST_F(DataGridTest, EscAfterTwoRefusedValuesPutsBackTheStoredValue) {
    for (const bool inEditor : {false, true}) {
        SCOPED_TRACE(inEditor ? "in the editor" : "on the row");
        ASSERT_TRUE(typeInto(grid, 0, "price", QStringLiteral("abc")));
        ASSERT_TRUE(typeInto(grid, 0, "price", QStringLiteral("xyz")));
        ASSERT_EQ(cellIndex(grid, 0, "price").data().toString(), QStringLiteral("xyz"));
        if (inEditor) {
            QPointer<QWidget> editor = openEditor(grid, 0, fieldColumn(grid, "price"));
            ASSERT_TRUE(editor);
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }));
        } else {
            clickCell(grid, 0, "price");
            QTest::keyClick(grid, Qt::Key_Escape);
        }
        EXPECT_EQ(cellIndex(grid, 0, "price").data().toString(), QStringLiteral("12.5"));
        EXPECT_FALSE(binding->model()->isDirty(0));
        clickCell(grid, 1, "price");
        EXPECT_EQ(stored(0, "price").toDouble(), 12.5);
    }
}

TEST_F(DataGridTest, ValueListsRowStylesAndTips) {
    grid->setValueList(2, {QStringLiteral("m3"), QStringLiteral("t"), QStringLiteral("kg")});
    auto* combo = openList(grid, 2, 2);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("t"));
    combo->setCurrentIndex(2);
    confirm(combo);
    EXPECT_EQ(grid->model()->index(2, 2).data().toString(), QStringLiteral("kg"));

    // A stored value that the list lacks survives confirming the cell.
    grid->setValueList(2, {QStringLiteral("t"), QStringLiteral("kg")});
    auto* other = openList(grid, 0, 2);
    ASSERT_TRUE(other);
    confirm(other);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("m3"));

    grid->addRowStyle(QStringLiteral("heading"), {true, QColor(Qt::yellow), QColor(Qt::blue)});
    grid->fetchRowStyle = [](int row) { return row == 1 ? QStringLiteral("heading") : QString(); };
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_TRUE(grid->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    EXPECT_EQ(grid->cellTipText(0, 1), QStringLiteral("土方开挖")) << "the proposed tip is the cell's text";
    grid->cellTip = [](int, int column, const QString& proposed) {
        return column == 3 ? proposed + QStringLiteral(" 元") : proposed;
    };
    EXPECT_EQ(grid->cellTipText(1, 3), QStringLiteral("410 元"));
}

// The first and last pixel columns of a cell (less what is cut off at its right) in which its text is
// drawn: where the text sits in the cell.
std::pair<int, int> inkColumns(DataGrid* grid, int row, int column, int cutOff = 0) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column)).adjusted(0, 0, -cutOff, 0);
    const QImage image = grid->viewport()->grab(cell).toImage();
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(DataGridTest, FiguresSitAtTheRightOfTheirCellsAndTextAtTheLeft) {
    const auto alignment = [](DataGrid* g, int row, int column) {
        return g->model()->index(row, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    // By the field's type, not by what a text happens to hold: "1" in the text column stays left.
    const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(alignment(grid, 0, column), expected[column]);
    }
    // A query's columns take the types of what it reads, whole numbers and computed figures too.
    DataBinding query(window.get());
    query.setDatabase(db.get());
    query.setQuery(QStringLiteral("SELECT mc, CAST(price AS INTEGER) AS whole, price * 2 AS twice FROM jd"));
    query.refresh();
    DataGrid queried(window.get());
    queried.setBinding(&query);
    EXPECT_EQ(alignment(&queried, 0, 0), Qt::AlignLeft);
    EXPECT_EQ(alignment(&queried, 0, 1), Qt::AlignRight);
    EXPECT_EQ(alignment(&queried, 0, 2), Qt::AlignRight);

    // A text column the window names as holding figures, and a figure typed where it is shown.
    grid->setFiguresColumn(0);
    EXPECT_EQ(alignment(grid, 0, 0), Qt::AlignRight);
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(openEditor(grid, 1, column));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask,
                  column == 0 ? Qt::AlignRight : Qt::AlignLeft);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); })) << "the editor is gone";
    }
    grid->setFiguresColumn(0, false);
    EXPECT_EQ(alignment(grid, 0, 0), Qt::AlignLeft);

    // Drawn so: the figure ends at the cell's right, clear of a cell button when there is one.
    grid->clearSelection();
    grid->setColumnWidth(3, 120);
    grid->setColumnWidth(1, 120);
    const QRect cell = grid->visualRect(grid->model()->index(0, 3));
    const auto [figureFrom, figureTo] = inkColumns(grid, 0, 3);
    EXPECT_GT(figureFrom, cell.width() / 2) << "12.5 is drawn at the right";
    const auto [textFrom, textTo] = inkColumns(grid, 0, 1);
    EXPECT_LT(textTo, cell.width() / 2) << "土方开挖 is drawn at the left";
    grid->setButtonColumn(3);
    // Less the button, the figure still ends short of the edge: it is not drawn on under the button.
    const int button = 16;
    const auto [buttonedFrom, buttonedTo] = inkColumns(grid, 1, 3, button);
    EXPECT_GT(buttonedFrom, cell.width() / 2);
    EXPECT_LT(buttonedTo, cell.width() - button - 2) << "410 ends before the button";
}

// A drag is taken anywhere over the rows, below the last one too (an empty grid is all below its
// last row): the handler gets the carried text and the cell, row -1 below the rows, and decides.
TEST_F(DataGridTest, ADropAnywhereOnTheGridHandsTheCarriedTextAndTargetCellToTheHandler) {
    QString got;
    int gotRow = -2;
    grid->dropHandler = [&](DataGrid*, const QString& text, int row, int) {
        got = text;
        gotRow = row;
        return true;
    };
    const struct {
        const char* where;
        QPoint at;
        int row;
    } drops[] = {{"on a row", cellCentre(1, 0), 1}, {"below the rows", belowTheRows(grid), -1}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.where);
        got.clear();
        EXPECT_TRUE(dropAt(nullptr, grid, drop.at, QStringLiteral("g1-1-1")));
        EXPECT_EQ(got, QStringLiteral("g1-1-1"));
        EXPECT_EQ(gotRow, drop.row);
    }
    // Without a handler the grid takes no drag.
    grid->dropHandler = nullptr;
    EXPECT_FALSE(dropAt(nullptr, grid, cellCentre(1, 0), QStringLiteral("g1-1-1")));
}

TEST_F(DataGridTest, ACellButtonCanBeTakenOffAgain) {
    int clicks = 0;
    QObject::connect(grid, &DataGrid::buttonClicked, grid, [&](int, int column) {
        EXPECT_EQ(column, 0);
        ++clicks;
    });
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    const QPoint onButton(cell.right() - 4, cell.center().y());
    grid->setButtonColumn(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 1);
    grid->setButtonColumn(0, false);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 1) << "no button once it is taken off";
}

TEST_F(DataGridTest, TheNewRowLineStoresARowWithTheFirstValueTyped) {
    std::vector<int> inserted;
    grid->afterInsert = [&](int row) { inserted.push_back(row); };
    grid->beforeColUpdate = [](DataGrid::UpdateRequest& r) { r.cancel = r.newValue.toString() == u"bad"; };
    grid->setAllowAddNew(true);
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_TRUE(grid->isNewRowLine(3));

    // Nothing typed, or a value the hook refuses, adds nothing.
    ASSERT_TRUE(typeInto(grid, 3, 1, QString()));
    ASSERT_TRUE(typeInto(grid, 3, 1, QStringLiteral("bad")));
    EXPECT_EQ(db->count(QStringLiteral("jd")), 3);
    EXPECT_TRUE(inserted.empty());

    // Leaving a row for the new-row line writes it; Delete there deletes nothing.
    ASSERT_TRUE(typeInto(grid, 0, 1, QStringLiteral("edited")));
    grid->setAllowDelete(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 2));
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("edited"));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db->count(QStringLiteral("jd")), 3);

    ASSERT_TRUE(typeInto(grid, 3, 1, QStringLiteral("mould")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->currentIndex().row() == 3; }));
    EXPECT_EQ(db->count(QStringLiteral("jd")), 4);
    EXPECT_EQ(stored(3, "mc").toString(), QStringLiteral("mould")) << "stored at once";
    EXPECT_EQ(inserted, (std::vector<int>{3}));
    EXPECT_EQ(binding->position(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 3) << "the new row is the current one";
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_TRUE(grid->isNewRowLine(4));
    // A value the field refuses is reported like any write; the row stays.
    QString failure;
    QObject listening;
    QObject::connect(binding, &DataBinding::writeFailed, &listening, [&](const QString& m) { failure = m; });
    ASSERT_TRUE(typeInto(grid, 4, 3, QStringLiteral("many")));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(db->count(QStringLiteral("jd")), 5);
}

// Values typed into the new-row line while the file refuses the row stay there; when the row is
// stored at last, each of them has its after-update, not only the last one typed.
TEST_F(DataGridTest, ARowKeptOnTheNewRowLineGetsTheAfterUpdateOfEachValueWhenStored) {
    grid->setAllowAddNew(true);
    std::vector<int> after;
    grid->afterColUpdate = [&](int row, int column) {
        EXPECT_EQ(row, binding->rowCount() - 1);
        after.push_back(column);
    };
    const struct {
        const char* how;
        std::function<void(int line)> store;
        std::vector<int> columns;
    } ways[] = {
        {"typed into again",
         [&](int line) { ASSERT_TRUE(typeInto(grid, line, 3, QStringLiteral("9"))); },
         {1, 2, 3}},
        {"editor committed as a window closes", [&](int) { EXPECT_TRUE(grid->commitEditor()); }, {1, 2}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const int line = binding->rowCount();
        {
            test::FileHeldByAnother other(*db);
            ASSERT_TRUE(typeInto(grid, line, 1, QStringLiteral("mould")));
            ASSERT_TRUE(typeInto(grid, line, 2, QStringLiteral("m2")));
            EXPECT_TRUE(grid->holdsNewRow());
            EXPECT_EQ(db->count(QStringLiteral("jd")), line);
        }
        after.clear();
        way.store(line);
        EXPECT_FALSE(grid->holdsNewRow());
        ASSERT_EQ(db->count(QStringLiteral("jd")), line + 1);
        EXPECT_EQ(stored(line, "mc").toString(), QStringLiteral("mould"));
        EXPECT_EQ(stored(line, "dw").toString(), QStringLiteral("m2"));
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, way.columns);
    }
}

// A table that refuses an empty new row (a field that must hold a value) says so once: what was typed
// leaves the line, and no move or commit afterwards tries the row again.
TEST_F(DataGridTest, ANewRowTheTableRefusesLeavesTheLineAndIsToldOnce) {
    db->exec(QStringLiteral("CREATE TABLE strict (code TEXT NOT NULL, note TEXT)"));
    db->exec(QStringLiteral("INSERT INTO strict VALUES ('A', 'first')"));
    auto* rows = new DataBinding(window.get());
    rows->setDatabase(db.get());
    rows->setRecordSource(QStringLiteral("strict"));
    rows->refresh();
    grid->setBinding(rows);
    grid->setAllowAddNew(true);
    QStringList told;
    QObject::connect(rows, &DataBinding::writeFailed, [&](const QString& m) { told << m; });

    ASSERT_TRUE(typeInto(grid, 1, 1, QStringLiteral("second")));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(db->count(QStringLiteral("strict")), 1);
    EXPECT_FALSE(grid->holdsNewRow());
    EXPECT_TRUE(grid->model()->index(1, 1).data().toString().isEmpty()) << "the line is empty again";

    clickCell(grid, 0, 1);
    clickCell(grid, 1, 0);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_TRUE(grid->commitEditor());
    EXPECT_EQ(told.size(), 1) << "told once";
    EXPECT_EQ(db->count(QStringLiteral("strict")), 1);
}

TEST_F(DataGridTest, ADropDownListsAnotherBindingsRowsAndPutsInTheValueField) {
    db->execScript(
        QStringLiteral("CREATE TABLE units (code TEXT, title TEXT);"
                       "INSERT INTO units VALUES ('m3', '立方米');"
                       "INSERT INTO units VALUES ('t', '吨');"));
    auto* units = new DataBinding(window.get());
    units->setDatabase(db.get());
    units->setRecordSource(QStringLiteral("units"));
    units->refresh();
    grid->setDropDown(2, {units,
                          QStringLiteral("code"),
                          {{QStringLiteral("title"), QStringLiteral("名称")},
                           {QStringLiteral("code"), QStringLiteral("代号")}}});
    grid->setValueList(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);

    auto* combo = openList(grid, 0, 2);
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("m3"));
    QAbstractItemModel* list = combo->view()->model();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(list->index(1, 0).data().toString(), QStringLiteral("吨"));
    // Choosing a row by its name puts its code into the cell.
    pick(combo, 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("t"));
    confirm(combo);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("t"));

    // A value typed that the list lacks is kept as typed.
    combo = openList(grid, 1, 2);
    ASSERT_TRUE(combo);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("kg"));
    confirm(combo);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("kg"));
    EXPECT_EQ(units->rowCount(), 2) << "the list's rows are not added to";

    // A value list shows as many entries at once as it was given.
    auto* values = openList(grid, 0, 1);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->maxVisibleItems(), 2);
}

TEST_F(DataGridTest, ADragsSourceCanBeNamedForDragsDeliveredByHand) {
    DataGrid other;
    std::vector<DataGrid*> sources;
    grid->dropHandler = [&](DataGrid* source, const QString&, int, int) {
        sources.push_back(source);
        return true;
    };
    QMimeData mime;
    mime.setData(DataGrid::dragMimeType(), QByteArray("x"));
    // The events a drag delivers on its way into the grid and at the release.
    const auto drop = [&] {
        const QPoint at = cellCentre(0, 0);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(grid->viewport(), &move);
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    DataGrid::setDragSource(&other);
    EXPECT_EQ(DataGrid::dragSource(), &other);
    drop();
    DataGrid::setDragSource(nullptr);
    drop();
    EXPECT_EQ(sources, (std::vector<DataGrid*>{&other, nullptr}));
}

}  // namespace

namespace {

// The stored number shows as its name; choosing a name stores its number; a number the names lack
// shows as it is. An editable list also keeps what is typed.
TEST_F(DataGridTest, AValueListShowsNamesForStoredValuesAndCanTakeTypedValues) {
    db->execScript(
        QStringLiteral("UPDATE jd SET price = 5 WHERE number = '1'; UPDATE jd SET price = 9 WHERE "
                       "number = '2'"));
    binding->refresh();
    grid->setValueNames(3, {{1, QStringLiteral("土方开挖")}, {5, QStringLiteral("混凝土浇筑")}});
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("混凝土浇筑"));
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), QStringLiteral("9"));
    auto* combo = openList(grid, 0, 3);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("混凝土浇筑"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("土方开挖")));
    confirm(combo);
    binding->moveTo(1);
    EXPECT_EQ(db->readAll(QStringLiteral("jd")).at(0).value(QStringLiteral("price")).toDouble(), 1.0);

    grid->setValueList(2, {QStringLiteral("m3"), QStringLiteral("t")}, 10, true);
    auto* editable = openList(grid, 1, 2);
    ASSERT_TRUE(editable && editable->isEditable());
    EXPECT_EQ(editable->currentText(), QStringLiteral("m3"));
    editable->lineEdit()->selectAll();
    QTest::keyClicks(editable->lineEdit(), QStringLiteral("km"));
    confirm(editable);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("km"));
}

// Clicks on the record selectors pick and drop rows; the picks are reported as rowids in the order
// shown, and go when the rows are read again.
TEST_F(DataGridTest, RecordSelectorsPickSeveralRows) {
    grid->setMultiRowSelect(true);
    QHeaderView* selectors = grid->verticalHeader();
    const auto clickSelector = [&](int row) {
        const int y = selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2;
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {}, QPoint(selectors->width() / 2, y));
    };
    const std::vector<Row> rows = db->readAll(QStringLiteral("jd"));
    clickSelector(2);
    clickSelector(0);
    clickSelector(1);
    clickSelector(1);
    EXPECT_EQ(grid->selectedRowIds(), (QList<qint64>{rows[0].rowid, rows[2].rowid}));
    EXPECT_TRUE(grid->isRowSelected(2));
    EXPECT_TRUE(grid->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(grid->model()->index(1, 1).data(Qt::BackgroundRole).isValid());
    binding->moveTo(0);
    binding->deleteCurrent();
    EXPECT_EQ(grid->selectedRowIds(), QList<qint64>{rows[2].rowid});
    binding->refresh();
    EXPECT_TRUE(grid->selectedRowIds().isEmpty());
}

// While another program reads the file the row typed into cannot be left: a click, a double click,
// an arrow key or Tab out of the row's last cell keeps the cursor, the selection and any editor in the
// cell the user was in; once the file is free the row is left and written.
TEST_F(DataGridTest, ARowThatCannotBeLeftKeepsTheCellTheUserWasIn) {
    QStringList reported;
    QObject::connect(binding, &DataBinding::writeFailed, [&](const QString& m) { reported << m; });
    ASSERT_TRUE(typeInto(grid, 0, 3, QStringLiteral("13")));
    const QModelIndex kept = grid->model()->index(0, 3);
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"click", [&] { clickCell(grid, 2, 1); }},
        {"double click", [&] { openEditor(grid, 2, 1); }},
        {"arrow key", [&] { QTest::keyClick(grid, Qt::Key_Down); }},
        {"Tab",
         [&] {
             QWidget* editor = typePending(grid, 0, "price", QStringLiteral("14"));
             ASSERT_TRUE(editor);
             QTest::keyClick(editor, Qt::Key_Tab);
             QApplication::processEvents();
         }},
    };
    test::FileHeldByAnother other(*db);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        reported.clear();
        way.leave();
        EXPECT_FALSE(reported.isEmpty());
        EXPECT_EQ(grid->currentIndex(), kept);
        EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{kept});
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(binding->position(), 0);
    }
    other.release();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 3));
    EXPECT_EQ(stored(0, "price").toDouble(), 14.0);
}

// The grid over a master whose rows each hold lines of their number in another table.
class MasterGridTest : public DataGridTest {
  protected:
    void SetUp() override {
        DataGridTest::SetUp();
        db->execScript(
            QStringLiteral("CREATE TABLE mx (number TEXT, note TEXT);"
                           "INSERT INTO mx VALUES ('1', 'a');"
                           "INSERT INTO mx VALUES ('2', 'b');"));
        lines = new DataBinding(window.get());
        lines->setDatabase(db.get());
        lines->setRecordSource(QStringLiteral("mx"), QString(), QStringLiteral("number"));
        lines->setMaster(binding, QStringLiteral("number"));
        binding->refresh();
        QObject::connect(binding, &DataBinding::writeFailed, [this](const QString& m) { told << m; });
    }
    // Another program deletes rows of a table.
    void deleteElsewhere(const QString& table, const QString& number) {
        test::PlainConnection other(db->path());
        other.exec(QStringLiteral("DELETE FROM %1 WHERE number = '%2'").arg(table, number));
    }

    DataBinding* lines = nullptr;
    QStringList told;
};

// A master row that another program deleted, found as what was typed into it is written outside a
// move of the grid (a command writing it first): the master stands on no row, and so does the
// grid's cursor, so that a value typed next goes into the row the user then chooses and is written.
TEST_F(MasterGridTest, AfterTheMastersRowIsFoundGoneTheValueTypedNextIsWritten) {
    ASSERT_TRUE(typeInto(grid, 0, 1, QStringLiteral("edited")));
    deleteElsewhere(QStringLiteral("jd"), QStringLiteral("1"));
    EXPECT_THROW(binding->submit(), RowGoneError);
    EXPECT_EQ(binding->position(), -1);
    EXPECT_FALSE(grid->currentIndex().isValid());

    ASSERT_TRUE(typeInto(grid, 0, 1, QStringLiteral("typed")));
    clickCell(grid, 1, 1);
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("typed"));
}

// A line the program edited while the cursor stood on the master's new-row line, then deleted by
// another program: the value typed on the line is told the line gone once, and adds its row.
TEST_F(MasterGridTest, ANewRowIsAddedWithWhatWasTypedPastALineAnotherProgramDeleted) {
    grid->setAllowAddNew(true);
    clickCell(grid, 3, 1);
    lines->setValue(QStringLiteral("note"), QStringLiteral("program"));
    deleteElsewhere(QStringLiteral("mx"), QStringLiteral("1"));
    ASSERT_TRUE(typeInto(grid, 3, 1, QStringLiteral("mould")));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("已不在文件中")));
    ASSERT_EQ(db->count(QStringLiteral("jd")), 4);
    EXPECT_EQ(stored(3, "mc").toString(), QStringLiteral("mould"));
    EXPECT_FALSE(grid->holdsNewRow());
}

// Past its last row the binding shows on the grid's new-row line; going to that line puts it there.
TEST_F(DataGridTest, ThePositionPastTheLastRowIsTheNewRowLine) {
    binding->setPastEndAllowed(true);
    grid->setAllowAddNew(true);
    binding->moveLast();
    binding->moveNext();
    EXPECT_TRUE(grid->isNewRowLine(grid->currentIndex().row()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_EQ(binding->position(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_TRUE(binding->isPastEnd());
}

}  // namespace
