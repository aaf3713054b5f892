#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "app/excelexport.h"
#include "app/formtoexcel.h"
#include "app/totalcalculation.h"
#include "common/estimateoptions.h"
#include "reports/pagesurface.h"
#include "reports/reportscheme.h"
#include "screenshots.h"
#include "support/failingreads.h"
#include "support/fixtures.h"
#include "support/scratchwrites.h"

namespace zv {
namespace {

// A workbook read back as its zip entries, with unzip: the test needs no spreadsheet program.
class Workbook {
  public:
    explicit Workbook(const QString& path) : path_(path) {
        QXmlStreamReader book(entry(QStringLiteral("xl/workbook.xml")));
        while (!book.atEnd())
            if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
                sheets << book.attributes().value(QStringLiteral("name")).toString();
        QXmlStreamReader strings(entry(QStringLiteral("xl/sharedStrings.xml")));
        while (!strings.atEnd())
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
                shared_ << strings.readElementText();
    }
    QByteArray entry(const QString& name) const {
        QProcess unzip;
        // unzip takes the name as a pattern, in which "[" opens a class: "[[]" is the bracket itself.
        QString pattern = name;
        pattern.replace(u'[', QStringLiteral("[[]"));
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path_, pattern});
        unzip.waitForFinished();
        return unzip.readAllStandardOutput();
    }
    QStringList names() const {
        QProcess list;
        list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path_});
        list.waitForFinished();
        return QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Every entry but the properties, which hold the time of writing: what two exports of the same
    // tables share.
    std::map<QString, QByteArray> content() const {
        std::map<QString, QByteArray> entries;
        for (const QString& name : names())
            if (name != QLatin1String("docProps/core.xml")) entries[name] = entry(name);
        return entries;
    }
    // Every entry inflates to its size and CRC (unzip's test), and each is well-formed XML.
    bool whole() const {
        QProcess test;
        test.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), path_});
        const QStringList all = names();
        if (!test.waitForFinished() || test.exitCode() != 0 || all.isEmpty()) return false;
        for (const QString& name : all) {
            QXmlStreamReader xml(entry(name));
            bool element = false;
            while (!xml.atEnd()) element |= xml.readNext() == QXmlStreamReader::StartElement;
            if (!element || xml.hasError()) return false;
        }
        return true;
    }
    // The cells of the n-th worksheet (from 1) by reference: a text, or a number as a double.
    QMap<QString, QVariant> cells(int n, QStringList* merges = nullptr) const {
        QMap<QString, QVariant> cells;
        QXmlStreamReader xml(entry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
        QString ref, type;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("c")) {
                ref = xml.attributes().value(QStringLiteral("r")).toString();
                type = xml.attributes().value(QStringLiteral("t")).toString();
            } else if (xml.name() == QLatin1String("v")) {
                const QString v = xml.readElementText();
                cells[ref] =
                    type == QLatin1String("s") ? QVariant(shared_.value(v.toInt())) : QVariant(v.toDouble());
            } else if (xml.name() == QLatin1String("mergeCell") && merges) {
                *merges << xml.attributes().value(QStringLiteral("ref")).toString();
            }
        }
        return cells;
    }
    // The rows of the n-th worksheet that hold values, top to bottom, each its values left to right.
    std::vector<QVariantList> rows(int n) const {
        std::map<std::pair<int, int>, QVariant> byPlace;
        const auto all = cells(n);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QString& ref = it.key();
            int column = 0, i = 0;
            for (; i < ref.size() && ref[i].isLetter(); ++i)
                column = column * 26 + (ref[i].unicode() - 'A' + 1);
            byPlace[{ref.mid(i).toInt(), column}] = it.value();
        }
        std::vector<QVariantList> result;
        int current = -1;
        for (const auto& [place, value] : byPlace) {
            if (place.first != current) result.emplace_back(), current = place.first;
            result.back() << value;
        }
        return result;
    }
    QStringList sheets;

  private:
    QString path_;
    QStringList shared_;
};

// Figures agree to a part in a billion; texts exactly.
bool sameRow(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const bool number = a[i].typeId() == QMetaType::Double;
        if (number != (b[i].typeId() == QMetaType::Double)) return false;
        if (!number && a[i] != b[i]) return false;
        if (number &&
            std::abs(a[i].toDouble() - b[i].toDouble()) > 1e-9 * std::max(1.0, std::abs(b[i].toDouble())))
            return false;
    }
    return true;
}
std::string describe(const QVariantList& row) {
    QStringList texts;
    for (const QVariant& v : row) texts << v.toString();
    return texts.join(u'|').toStdString();
}

class FormtoexcelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = &f.openProject(QStringLiteral("a.mdb"));
        window = std::make_unique<formtoexcel>(f.ctx);
        window->openFile = [this](const QString& path) {
            opened << path;
            return true;
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QString projectFolder() const { return QFileInfo(f.ctx.ProjectPath).absolutePath(); }
    QString inFolder(const QString& name) const { return QDir(projectFolder()).filePath(name); }
    void setName(const QString& name) {
        window->Text1->selectAll();
        QTest::keyClick(window->Text1, Qt::Key_Delete);
        QTest::keyClicks(window->Text1, name);
    }
    std::vector<bool> ticks() const {
        std::vector<bool> t;
        for (QCheckBox* box : window->Check1) t.push_back(box->isChecked());
        return t;
    }
    void start() { QTest::mouseClick(window->Command2[0], Qt::LeftButton); }
    void expectCritical(const QString& reasonPart) {
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& a = f.prompter.asked().front();
        EXPECT_EQ(a.title, QStringLiteral("输出到EXCEL文件"));
        EXPECT_EQ(a.icon, Prompter::Icon::Critical);
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("运行中出现错误,请仔细检查!"))) << a.text.toStdString();
        EXPECT_TRUE(a.text.contains(reasonPart)) << a.text.toStdString();
    }

    test::ContextFixture f;
    Database* db = nullptr;
    std::unique_ptr<formtoexcel> window;
    QStringList opened;
};

TEST_F(FormtoexcelTest, OpensWithDefaultsAndFollowsTheName) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("转换为EXCEL文件"));
    EXPECT_EQ(window->Label1->text(), QDir::toNativeSeparators(f.ctx.ProjectPath));
    EXPECT_EQ(window->Text1->text(), QDir::toNativeSeparators(inFolder(QStringLiteral("a.xlsx"))));
    EXPECT_EQ(ticks(), std::vector<bool>(22, true));
    EXPECT_FALSE(window->Check2->isChecked());
    EXPECT_TRUE(window->Command2[0]->isEnabled());
    QStringList tabs;
    for (int i = 0; i < window->SSTab1->count(); ++i) tabs << window->SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"文件选择", "正件表单选择", "附件表单选择"}));

    setName(QStringLiteral("   "));
    EXPECT_FALSE(window->Command2[0]->isEnabled());
    QTest::keyClicks(window->Text1, QStringLiteral("b"));
    EXPECT_TRUE(window->Command2[0]->isEnabled());

    // A cancelled 浏览 leaves the name; a chosen ".xls" name becomes ".xlsx".
    setName(QStringLiteral("kept.xlsx"));
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    ASSERT_EQ(f.chooser.requests().size(), 1u);
    const auto& request = f.chooser.requests().front();
    EXPECT_EQ(request.title, QStringLiteral("输出为..."));
    EXPECT_EQ(request.filter, QStringLiteral("EXCEL(*.XLSX)|*.XLSX"));
    EXPECT_EQ(request.fileName, QStringLiteral("kept.xlsx"));
    EXPECT_EQ(window->Text1->text(), QStringLiteral("kept.xlsx"));
    // The ending becomes .xlsx whatever the case of ".xls"; the base name stays as typed.
    const std::pair<const char*, const char*> names[] = {
        {"b.xls", "b.xlsx"},        {"UP.XLS", "UP.xlsx"},   {"Mix.Xls", "Mix.xlsx"},
        {"KEEP.XLSX", "KEEP.XLSX"}, {"plain", "plain.xlsx"}, {"a.xls.bak", "a.xls.bak.xlsx"}};
    for (const auto& [chosen, shown] : names) {
        f.chooser.push(inFolder(QString::fromLatin1(chosen)));
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        EXPECT_EQ(window->Text1->text(), QDir::toNativeSeparators(inFolder(QString::fromLatin1(shown))))
            << chosen;
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormtoexcelTest, TickAndCrossActOnTheirOwnTab) {
    const std::vector<int> annex = {14, 15, 16, 17, 18, 19, 21};
    const auto onAnnex = [&](int box) { return std::find(annex.begin(), annex.end(), box) != annex.end(); };
    window->Check2->setChecked(true);
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);  // cross of the estimate proper
    for (int box = 0; box < 22; ++box) EXPECT_EQ(window->Check1[box]->isChecked(), onAnnex(box)) << box;
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);  // cross of the annex
    EXPECT_EQ(ticks(), std::vector<bool>(22, false));
    QTest::mouseClick(window->Command3[2], Qt::LeftButton);  // tick of the annex
    for (int box = 0; box < 22; ++box) EXPECT_EQ(window->Check1[box]->isChecked(), onAnnex(box)) << box;
    QTest::mouseClick(window->Command3[0], Qt::LeftButton);
    EXPECT_EQ(ticks(), std::vector<bool>(22, true));
    EXPECT_TRUE(window->Check2->isChecked());
}

TEST_F(FormtoexcelTest, WritesOneWorksheetPerTickedTableWithTheFiguresThePagesShow) {
    db->addRow(QStringLiteral("jcailiao1"), {{"nn", 7},
                                             {"name", QStringLiteral("水泥")},
                                             {"unit", QStringLiteral("t")},
                                             {"price1", 300.0},
                                             {"price4", 312.3456}});
    db->addRow(QStringLiteral("tdefeiyong"),
               {{"nn", 1001}, {"name", QStringLiteral("挖掘机")}, {"price", 101.005}, {"zhejiu", 40.0}});
    start();
    EXPECT_TRUE(f.prompter.asked().empty());
    const QString path = inFolder(QStringLiteral("a.xlsx"));
    ASSERT_EQ(opened, QStringList{path});
    // Nothing left beside it but the project and the workbook.
    EXPECT_EQ(QDir(projectFolder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("a.xlsx")),
              QStringList{"a.xlsx"});

    const Workbook book(path);
    ASSERT_EQ(book.sheets.size(), 22);
    EXPECT_EQ(book.sheets.mid(8, 4), (QStringList{"建筑工程单价汇总表", "安装工程单价汇总表",
                                                  "材料预算价格汇总表", "机械台时费汇总表"}));
    EXPECT_EQ(book.sheets.last(), QStringLiteral("安装工程单位估价表"));
    EXPECT_EQ(book.cells(21).value("A2"), QStringLiteral("建筑单价库中无建筑单价"));

    // A table without rows: its title and the report's own message.
    const auto summary = book.cells(9);
    EXPECT_EQ(summary.value("A1"), QStringLiteral("建筑工程单价汇总表"));
    EXPECT_EQ(summary.value("A2"), QStringLiteral("建筑工程单价汇总库无记录!"));

    const auto materials = book.cells(11);
    EXPECT_EQ(materials.value("A1"), QStringLiteral("材料价格汇总表"));
    EXPECT_EQ(materials.value("B2"), QStringLiteral("材料名称"));
    EXPECT_EQ(materials.value("G2"), QStringLiteral("预算价(元)"));
    EXPECT_EQ(materials.value("A3"), QStringLiteral("7"));
    EXPECT_EQ(materials.value("D3"), QVariant(300.0));
    EXPECT_EQ(materials.value("G3"), QVariant(312.346));  // printed with three decimals
    EXPECT_FALSE(materials.contains("E3"));

    // Three heading rows: 编号 down all three, 其  中 across the six parts, two-line headings.
    QStringList merges;
    const auto machines = book.cells(12, &merges);
    EXPECT_EQ(machines.value("A2"), QStringLiteral("单位：元"));
    EXPECT_EQ(machines.value("A3"), QStringLiteral("编号"));
    EXPECT_EQ(machines.value("D3"), QStringLiteral("其  中"));
    EXPECT_EQ(machines.value("E4"), QStringLiteral("修理\n替换费"));
    EXPECT_TRUE(merges.contains("A3:A5"));
    EXPECT_TRUE(merges.contains("D3:I3"));
    EXPECT_TRUE(merges.contains("E4:E5"));
    EXPECT_EQ(machines.value("C6"), QVariant(101.01));
    EXPECT_EQ(machines.value("D6"), QVariant(40.0));

    // A free-form sheet: the four grades of the labour rates one below the other.
    const auto labour = book.cells(16);
    QStringList titles;
    for (const QVariant& v : labour)
        if (v.toString().contains(u' ') && v.toString().endsWith(u'工')) titles << v.toString();
    EXPECT_GE(titles.size(), 2);
    EXPECT_TRUE(labour.values().contains(QStringLiteral("工 长")));
}

// The row number of the first cell holding the text, "" when none does.
QString rowWith(const QMap<QString, QVariant>& cells, const QString& text) {
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value() == QVariant(text)) return it.key().mid(1);
    return {};
}

TEST_F(FormtoexcelTest, WritesTheAnalysisSheetOfEveryUnitPriceOneBelowTheOther) {
    const auto man = db->readAll(QStringLiteral("man"));
    db->editRow(QStringLiteral("man"), man.at(0).rowid, {{"price2", 10}});
    const auto addResult = [&](const char* table, int nn, const QString& name, const FieldValues& more) {
        FieldValues row{{"nn", nn},
                        {"name", name},
                        {"dinge", QStringLiteral("[10001]×1")},
                        {"unitc", QStringLiteral("100m3")},
                        {"method", QStringLiteral("人工挖土")},
                        {"pricezhijiegongcheng", 1234.5},
                        {"pricezhijie", 1000},
                        {"feiluqtzjf", 0.025},
                        {"priceqitazhijie", 25},
                        {"price2", 14.925}};
        row.insert(row.end(), more.begin(), more.end());
        db->addRow(QString::fromLatin1(table), row);
    };
    addResult("jdanjia1", 2, QStringLiteral("石方开挖"), {});
    db->addRow(QStringLiteral("jdanjia2"), {{"nn", 2}, {"kindm", 0}, {"kindc", 0}});
    addResult("jdanjia1", 1, QStringLiteral("土方开挖"), {});
    db->addRow(QStringLiteral("jdanjia2"), {{"nn", 1},
                                            {"kindm", 1},
                                            {"kindc", 0},
                                            {"day1", 1.25},
                                            {"pay1", 12.5},
                                            {"n1", 7},
                                            {"nm1", QStringLiteral("水泥")},
                                            {"nj1", 312.3456},
                                            {"m1", 1.5},
                                            {"p1", 468.5184}});
    addResult("adanjia1", 5, QStringLiteral("闸门安装"), {{"pricezzcailiao", 1000}});
    db->addRow(QStringLiteral("adanjia2"), {{"nn", 5},
                                            {"kindm", 0},
                                            {"kindc", 0},
                                            {"zkindt", 1},
                                            {"znm1", QStringLiteral("闸门")},
                                            {"zdw1", QStringLiteral("t")},
                                            {"zm1", 2},
                                            {"znj1", 500},
                                            {"zp1", 1000}});
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);
    window->Check1[17]->setChecked(true);
    window->Check1[18]->setChecked(true);
    start();
    EXPECT_TRUE(f.prompter.asked().empty());
    const Workbook book(inFolder(QStringLiteral("a.xlsx")));
    ASSERT_EQ(book.sheets, (QStringList{"建筑工程单位估价表", "安装工程单位估价表"}));

    // The head, the method over the frame's first two rows, the column headings, then the lines.
    QStringList merges;
    const auto building = book.cells(1, &merges);
    EXPECT_EQ(building.value("A1"), QStringLiteral("1  土方开挖"));
    EXPECT_EQ(building.value("A2"), QStringLiteral("定额及系数:[10001]×1"));
    EXPECT_EQ(building.value("A3"), QStringLiteral("单位:100m3"));
    EXPECT_EQ(building.value("A4"), QStringLiteral("施工方法: 人工挖土"));
    EXPECT_TRUE(merges.contains("A4:F5"));
    EXPECT_EQ(building.value("B6"), QStringLiteral("名称及规格"));
    EXPECT_EQ(building.value("F6"), QStringLiteral("合价(元)"));
    EXPECT_EQ(building.value("A7"), QStringLiteral("一"));
    EXPECT_EQ(building.value("F7"), QVariant(1234.5));
    // Labour, a material (a code the material list lacks is counted in 元; its price as printed, to
    // three decimals) and a fee with its rate as a percentage.
    EXPECT_EQ(building.value("B10"), QStringLiteral("   工  长"));
    EXPECT_EQ((QVariantList{building.value("D10"), building.value("E10"), building.value("F10")}),
              (QVariantList{1.25, 10.0, 12.5}));
    EXPECT_EQ(building.value("B15"), QStringLiteral("   水泥"));
    EXPECT_EQ((QVariantList{building.value("C15"), building.value("D15"), building.value("E15"),
                            building.value("F15")}),
              (QVariantList{QStringLiteral("元"), 1.5, 312.346, 468.518}));
    const QString fee = rowWith(building, QStringLiteral("其他直接费"));
    ASSERT_FALSE(fee.isEmpty());
    EXPECT_EQ(building.value("D" + fee), QVariant(1000.0));
    EXPECT_EQ(building.value("E" + fee), QVariant(0.025));
    const QString average = rowWith(building, QStringLiteral("单位平均"));
    EXPECT_EQ(building.value("F" + average), QVariant(14.925));
    // The next sheet follows after one blank row.
    const int next = average.toInt() + 2;
    EXPECT_EQ(building.value(QStringLiteral("A%1").arg(next)), QStringLiteral("2  石方开挖"));

    const auto install = book.cells(2);
    EXPECT_EQ(install.value("A1"), QStringLiteral("5  闸门安装"));
    EXPECT_EQ(install.value("A4"), QStringLiteral("设备规格型号及施工方法: 人工挖土"));
    const QString device = rowWith(install, QStringLiteral("   闸门"));
    ASSERT_FALSE(device.isEmpty());
    EXPECT_EQ((QVariantList{install.value("C" + device), install.value("D" + device),
                            install.value("E" + device), install.value("F" + device)}),
              (QVariantList{QStringLiteral("t"), 2.0, 500.0, 1000.0}));
}

// A unit price's name the format cannot hold as it is (typed, pasted or imported) is written as it
// can be, and the export finishes with the workbook whole: past the cell's limit it is cut, before a
// character outside the basic plane that the limit falls inside; what XML cannot carry (U+FFFE,
// U+FFFF, controls other than tab and line feed) is left out; a carriage return becomes the line
// feed every XML reader makes of it.
TEST_F(FormtoexcelTest, ANameTheFormatCannotHoldIsWrittenAsItCanAndTheExportFinishes) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* what;
        QString name;
        QString cell;
    } cases[] = {
        {"beyond the limit", QString(32763, u'x') + emoji + QString(8000, u'y'),
         QStringLiteral("1  ") + QString(32763, u'x')},
        // SQLite gives U+FFFE and U+FFFF back as U+FFFD, which XML carries.
        {"what XML cannot carry",
         QStringLiteral("闸\uFFFE门\uFFFF") + QChar(0x01) + QStringLiteral("A\r\nB\rC") + QChar(0x1F) +
             QStringLiteral("\tD"),
         QStringLiteral("1  闸\uFFFD门\uFFFDA\nB\nC\tD")},
    };
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);
    window->Check1[17]->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->deleteAll(QStringLiteral("jdanjia1"));
        db->deleteAll(QStringLiteral("jdanjia2"));
        db->addRow(QStringLiteral("jdanjia1"), {{"nn", 1}, {"name", c.name}, {"price2", 14.925}});
        db->addRow(QStringLiteral("jdanjia2"), {{"nn", 1}, {"kindm", 0}, {"kindc", 0}});
        f.prompter.clear();
        f.prompter.push(Prompter::Answer::Yes);  // over the workbook of the case before
        start();
        for (const auto& a : f.prompter.asked())
            EXPECT_NE(a.icon, Prompter::Icon::Critical) << a.text.toStdString();
        const Workbook book(inFolder(QStringLiteral("a.xlsx")));
        EXPECT_TRUE(book.whole());
        ASSERT_EQ(book.sheets, QStringList{"建筑工程单位估价表"});
        EXPECT_EQ(book.cells(1).value("A1").toString(), c.cell);
    }
}

TEST_F(FormtoexcelTest, ExportsOnlyTheTickedTables) {
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);
    window->Check1[9]->setChecked(true);
    window->Check1[21]->setChecked(true);
    window->Check2->setChecked(true);
    setName(QStringLiteral("only.xls"));
    start();
    EXPECT_TRUE(opened.isEmpty());  // left closed
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().icon, Prompter::Icon::Information);
    EXPECT_EQ(window->Text1->text(), QDir::toNativeSeparators(inFolder(QStringLiteral("only.xlsx"))));
    const Workbook book(inFolder(QStringLiteral("only.xlsx")));
    EXPECT_EQ(book.sheets, (QStringList{"材料预算价格汇总表", "建设单位人员经常费用指标表"}));
    const auto staff = book.cells(2);
    EXPECT_EQ(staff.value("A1"), QStringLiteral("建设单位人员经常费用指标表"));
    EXPECT_EQ(staff.value("C2"), QStringLiteral("计 算 公 式"));
}

// With no table ticked, 转换开始 asks for one under the dialog's title: nothing is written and the
// file there stays as it was, unasked about.
TEST_F(FormtoexcelTest, StartWithNoTableTickedAsksForATable) {
    const QString path = inFolder(QStringLiteral("a.xlsx"));
    test::writeFile(path, "an older workbook");
    const QStringList beside =
        QDir(projectFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);
    ASSERT_EQ(ticks(), std::vector<bool>(22, false));
    start();
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    const auto& told = f.prompter.asked().front();
    EXPECT_EQ(told.title, QStringLiteral("转换为EXCEL文件"));
    EXPECT_EQ(told.text, QStringLiteral("请选择要输出的表格。"));
    EXPECT_EQ(told.icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(told.buttons, Prompter::Buttons::Ok);
    EXPECT_EQ(test::contents(path), QByteArray("an older workbook"));
    EXPECT_EQ(QDir(projectFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              beside);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// On a desktop with no program for a workbook (no office suite) the written file is not opened: the
// export then says where it wrote it, as it does when the workbook is left closed.
TEST_F(FormtoexcelTest, AWorkbookNoProgramOpensIsNamedWhereItWasWritten) {
    window->openFile = [this](const QString& path) {
        opened << path;
        return false;
    };
    QTabBar* tabs = window->SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(window->SSTab1->currentIndex(), 1);
    QTest::mouseClick(window->Command3[1], Qt::LeftButton);
    QCheckBox* materials = window->Check1[9];
    QTest::mouseClick(materials, Qt::LeftButton, {}, QPoint(6, materials->height() / 2));
    ASSERT_TRUE(materials->isChecked());
    start();
    const QString path = inFolder(QStringLiteral("a.xlsx"));
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(test::contents(path).startsWith("PK"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    const auto& said = f.prompter.asked().front();
    EXPECT_EQ(said.title, QStringLiteral("转换为EXCEL文件"));
    EXPECT_EQ(said.text, QStringLiteral("输出结束: ") + QDir::toNativeSeparators(path));
    EXPECT_EQ(said.icon, Prompter::Icon::Information);
    EXPECT_EQ(said.buttons, Prompter::Buttons::Ok);
}

// A workbook written over a link replaces the file the link names, which keeps its mode, and the link
// stays.
TEST_F(FormtoexcelTest, OverALinkTheFileItNamesIsReplacedAndTheLinkKept) {
    const QString elsewhere = inFolder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString named = elsewhere + QStringLiteral("/book.xlsx");
    const QString link = inFolder(QStringLiteral("linked.xlsx"));
    test::writeFile(named, "old");
    test::setFileOwner(named, 65534, 65534);
    test::setFileMode(named, 0660);
    ASSERT_TRUE(QFile::link(named, link));
    setName(QStringLiteral("linked.xlsx"));
    f.prompter.push(Prompter::Answer::Yes);
    start();
    ASSERT_EQ(f.prompter.asked().size(), 1u) << "only the question before replacing";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), named);
    EXPECT_TRUE(test::contents(named).startsWith("PK"));
    EXPECT_EQ(test::fileMode(named), 0660);
    EXPECT_EQ(test::fileOwner(named), QStringLiteral("65534:65534"));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("book.xlsx")});
}

// A workbook the system refuses says what refused it under the message: a folder that takes no new
// file (as an ordinary user), a full disk, a link whose folder is not there. The file there stays as
// it was, nothing is left beside it, and the window stays open with its settings.
TEST_F(FormtoexcelTest, AWorkbookTheSystemRefusesNamesWhatRefusedIt) {
    enum class Cause { ReadOnlyFolder, FullDisk, LinkToNoFolder };
    const QString folder = inFolder(QStringLiteral("place"));
    const QString book = folder + QStringLiteral("/book.xlsx");
    const QString noDisk = test::FullDisk(inFolder(QStringLiteral("probe"))).why();
    for (const Cause cause : {Cause::ReadOnlyFolder, Cause::FullDisk, Cause::LinkToNoFolder}) {
        if (cause == Cause::FullDisk && !noDisk.isEmpty()) continue;
        SCOPED_TRACE(static_cast<int>(cause));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<test::FullDisk> disk;
        QString refusal;
        if (cause == Cause::LinkToNoFolder) {
            const QString named = folder + QStringLiteral("/gone/book.xlsx");
            ASSERT_TRUE(QFile::link(named, book));
            refusal = QStringLiteral("文件 %1 无法读写（%2）。")
                          .arg(QDir::toNativeSeparators(named), QStringLiteral("找不到它或它所在的文件夹"));
        } else {
            if (cause == Cause::FullDisk) {
                disk = std::make_unique<test::FullDisk>(folder);
                ASSERT_TRUE(disk->mounted()) << disk->why().toStdString();
            }
            test::writeFile(book, "earlier");
            if (disk) disk->fill();
            if (cause == Cause::ReadOnlyFolder) test::setFileMode(folder, 0555);
            refusal = cause == Cause::FullDisk
                          ? QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(book))
                          : QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder));
        }
        const QStringList beside =
            QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        f.prompter.clear();
        if (QFileInfo::exists(book)) f.prompter.push(Prompter::Answer::Yes);
        setName(QStringLiteral("place/book.xlsx"));
        {
            const test::AsOrdinaryUser user;
            start();
        }
        test::setFileMode(folder, 0755);
        ASSERT_FALSE(f.prompter.asked().empty());
        const auto& told = f.prompter.asked().back();
        EXPECT_EQ(told.title, QStringLiteral("输出到EXCEL文件"));
        EXPECT_EQ(told.icon, Prompter::Icon::Critical);
        EXPECT_EQ(told.text, QStringLiteral("运行中出现错误,请仔细检查!\n") + refusal);
        EXPECT_EQ(test::contents(book),
                  cause == Cause::LinkToNoFolder ? QByteArray() : QByteArray("earlier"));
        EXPECT_EQ(
            QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            beside);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(opened.isEmpty());

        disk.reset();
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    if (!noDisk.isEmpty()) GTEST_SKIP() << "the full disk was not tried: " << noDisk.toStdString();
}

// A write of the workbook the system refuses is told with the cause of that write, also one the
// program has no words of its own for, and so is a close of the new file that reports a failed write
// (as a network file system's may); the file there stays as it was and nothing is left beside it.
TEST_F(FormtoexcelTest, AWriteTheSystemRefusesIsToldWithItsOwnCause) {
    const QString book = inFolder(QStringLiteral("book.xlsx"));
    const QString failed = QStringLiteral("文件 %1 无法读写（%2）。")
                               .arg(QDir::toNativeSeparators(book), QStringLiteral("读写出错"));
    const struct {
        FileCall call;
        int error;
        QString said;
    } cases[] = {
        {FileCall::Write, EIO, failed},
        {FileCall::Write, ENOSPC,
         QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(book))},
        {FileCall::Close, EIO, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        SCOPED_TRACE(c.error);
        test::writeFile(book, "earlier");
        const QStringList beside =
            QDir(projectFolder())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        f.prompter.clear();
        f.prompter.push(Prompter::Answer::Yes);
        setName(QStringLiteral("book.xlsx"));
        {
            const test::FileCallsWatched watch(
                [&](FileCall call, const QString&, qint64) { return call == c.call ? c.error : 0; });
            start();
        }
        ASSERT_FALSE(f.prompter.asked().empty());
        const auto& told = f.prompter.asked().back();
        EXPECT_EQ(told.icon, Prompter::Icon::Critical);
        EXPECT_EQ(told.text, QStringLiteral("运行中出现错误,请仔细检查!\n") + c.said);
        EXPECT_EQ(test::contents(book), QByteArray("earlier"));
        EXPECT_EQ(QDir(projectFolder())
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  beside);
        EXPECT_TRUE(opened.isEmpty());
    }
}

// The generated benchmark project in a folder of its own, calculated from labour to the total
// estimate, with the export's window over it.
class GeneratedProjectWorkbook : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QProcess generate;
        generate.start(QStringLiteral(ZV_GENERATOR), {QStringLiteral("--seed"), QStringLiteral("3"),
                                                      QStringLiteral("--out"), folder.path()});
        ASSERT_TRUE(generate.waitForFinished(-1));
        ASSERT_EQ(generate.exitCode(), 0) << generate.readAllStandardError().toStdString();
        ctx.ProgramFolder = folder.filePath(QStringLiteral("program"));
        ctx.TempFolder = folder.path();
        ctx.EstimateQuotaDatabase = Database::open(ctx.programFile(QStringLiteral("GD.mdb")));
        ctx.BudgetQuotaDatabase = Database::open(ctx.programFile(QStringLiteral("YD.mdb")));
        ctx.SharedDatabase = Database::open(ctx.programFile(QStringLiteral("gongyong.mdb")));
        ctx.ProjectPath = folder.filePath(QStringLiteral("project.mdb"));
        ctx.ProjectDatabase = Database::open(ctx.ProjectPath);
        ctx.ProjectIsOpen = true;
        for (const CalculationStep& step : calculationSteps())
            if (step.run) step.run(ctx);
        for (const auto& a : prompter.asked()) ADD_FAILURE() << a.text.toStdString();
        prompter.clear();
        window = std::make_unique<formtoexcel>(ctx);
        window->openFile = [this](const QString& path) {
            opened << path;
            return true;
        };
        window->show();
    }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    AppContext ctx{prompter, chooser};
    std::unique_ptr<formtoexcel> window;
    QStringList opened;
};

// The tables of the estimate proper exported: each estimate table's worksheet holds, row for row and
// in order, what its pages show, over many pages of headings, items and sums.
TEST_F(GeneratedProjectWorkbook, EstimateTablesReadBackAsTheirPagesShowThem) {
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);  // the annex's tables cleared
    QTest::mouseClick(window->Command2[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1) << (prompter.asked().empty() ? ""
                                                             : prompter.asked().back().text.toStdString());
    const Workbook book(opened.front());

    Database& db = *ctx.ProjectDatabase;
    const ReportOptions options = readReportOptions(db);
    int longest = 0;
    for (const ExportTable& table : exportTables()) {
        const QString caption = QString::fromUtf8(table.caption);
        if (!window->Check1[static_cast<size_t>(table.box)]->isChecked()) continue;
        SCOPED_TRACE(caption.toStdString());
        const int sheet = static_cast<int>(book.sheets.indexOf(caption)) + 1;
        ASSERT_GT(sheet, 0);
        std::vector<FormedTable> formed;
        PageSurface surface;
        ScriptedPrompter quiet;
        for (const auto report : table.reports) {
            ReportContext rc{db, quiet, surface, options, &formed};
            report(rc);
        }
        ASSERT_FALSE(formed.empty()) << (quiet.asked().empty() ? ""
                                                               : quiet.asked().back().text.toStdString());
        const std::vector<QVariantList> rows = book.rows(sheet);
        size_t at = 0;
        for (const FormedTable& t : formed) {
            ASSERT_FALSE(t.form.rows.empty());
            std::vector<QVariantList> expected;
            for (const auto& cells : t.form.rows) {
                QVariantList values;
                for (const TableCell& cell : cells) {
                    bool printed = false;
                    const double figure = cell.text.trimmed().toDouble(&printed);
                    if (cell.number)
                        values << (printed ? figure : *cell.number);
                    else if (!cell.text.isEmpty())
                        values << cell.text;
                }
                expected.push_back(values);
            }
            // The table's first row, then every row after it in order.
            while (at < rows.size() && !sameRow(rows[at], expected.front())) ++at;
            ASSERT_LT(at, rows.size()) << "the first row of " << t.form.title.toStdString();
            for (size_t r = 0; r < expected.size(); ++r, ++at) {
                ASSERT_LT(at, rows.size()) << "row " << r << " of " << expected.size();
                if (sameRow(rows[at], expected[r])) continue;
                ADD_FAILURE() << "row " << r << ": " << describe(rows[at]) << " | " << describe(expected[r]);
                break;  // the first row that differs says enough
            }
            longest = std::max(longest, static_cast<int>(expected.size()));
        }
    }
    EXPECT_GT(longest, 100) << "tables over many pages";
}

// A project from elsewhere may keep more decimals than the options offer (5 to 9): its amounts are
// exported in the general form, each as the workbook library prints it (16 digits, a tie rounded to
// even), and the workbook is put in place.
TEST_F(GeneratedProjectWorkbook, AmountsInTheGeneralFormAreExportedWhole) {
    Database& db = *ctx.ProjectDatabase;
    EstimateOptions options = readEstimateOptions(db);
    options.decimalsText = QStringLiteral("7 位");
    writeEstimateOptions(db, options);
    ASSERT_EQ(readReportOptions(db).numberFormat, QString());
    QTest::mouseClick(window->Command3[3], Qt::LeftButton);  // the annex's tables cleared
    QTest::mouseClick(window->Command2[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1) << (prompter.asked().empty() ? ""
                                                             : prompter.asked().back().text.toStdString());
    EXPECT_TRUE(Workbook(opened.front()).whole());
}

// The workbook library writes each part of a workbook into a scratch file in TMPDIR (else /tmp) and
// does not check those writes. With that folder on a full disk, from no room to more than a large
// workbook needs, for a small workbook and a large one: the export is refused naming the scratch
// folder full, whatever part the library was writing when the room ran out, and the workbook it was to
// replace stays byte for byte with nothing beside it; or the library had room enough and the workbook
// is whole. Never a workbook with a part cut short in place of the old one.
TEST_F(GeneratedProjectWorkbook, AFullScratchFolderRefusesTheWorkbookOrItIsWrittenWhole) {
    const QString scratch = folder.filePath(QStringLiteral("scratch"));
    if (const QString noDisk = test::FullDisk(scratch).why(); !noDisk.isEmpty())
        GTEST_SKIP() << "no full disk can be made: " << noDisk.toStdString();
    const QString book = folder.filePath(QStringLiteral("project.xlsx"));
    const QByteArray old = "an older workbook";
    // Replacing it is agreed to once, as a user does before the first export over it.
    test::writeFile(book, old);
    prompter.push(Prompter::Answer::Yes);
    QTest::mouseClick(window->Command2[0], Qt::LeftButton);
    ASSERT_EQ(prompter.asked().size(), 1u);
    const auto entries = [](const QString& in) {
        return QDir(in).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const struct {
        const char* workbook;
        bool everyTable;  // else the total estimate alone
        qint64 room;
    } cases[] = {{"small", false, 0},       {"small", false, 4096},    {"small", false, 65536},
                 {"large", true, 0},        {"large", true, 4096},     {"large", true, 65536},
                 {"large", true, 1 << 20},  {"large", true, 4 << 20},  {"large", true, 8 << 20},
                 {"large", true, 12 << 20}, {"large", true, 16 << 20}, {"large", true, 24 << 20}};
    int refused = 0, whole = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workbook) + " workbook, room " + std::to_string(c.room));
        QTest::mouseClick(window->Command3[c.everyTable ? 0 : 1], Qt::LeftButton);
        QTest::mouseClick(window->Command3[c.everyTable ? 2 : 3], Qt::LeftButton);
        if (!c.everyTable) window->Check1[0]->click();
        test::writeFile(book, old);
        // Room for the largest workbook and more.
        const test::FullDisk disk(scratch, 32 << 20);
        ASSERT_TRUE(disk.mounted()) << disk.why().toStdString();
        disk.fill(c.room);
        const QStringList beside = entries(folder.path()), inScratch = entries(scratch);
        prompter.clear();
        opened.clear();
        {
            const test::ScopedEnvironment tmpdir("TMPDIR", scratch);
            QTest::mouseClick(window->Command2[0], Qt::LeftButton);
        }
        EXPECT_EQ(entries(scratch), inScratch) << "nothing left in the scratch folder";
        if (prompter.asked().empty()) {
            EXPECT_NE(c.room, 0) << "a workbook in no room";
            EXPECT_EQ(opened, QStringList{book});
            EXPECT_TRUE(Workbook(book).whole());
            std::printf("%s workbook, room %lld: whole\n", c.workbook, static_cast<long long>(c.room));
            ++whole;
            continue;
        }
        ++refused;
        ASSERT_EQ(prompter.asked().size(), 1u);
        const auto& told = prompter.asked().front();
        EXPECT_EQ(told.title, QStringLiteral("输出到EXCEL文件"));
        EXPECT_EQ(told.icon, Prompter::Icon::Critical);
        EXPECT_EQ(told.text, QStringLiteral("运行中出现错误,请仔细检查!\n文件夹 %1 所在的磁盘已满。")
                                 .arg(QDir::toNativeSeparators(scratch)));
        EXPECT_EQ(test::contents(book), old);
        EXPECT_EQ(entries(folder.path()), beside);
        EXPECT_TRUE(opened.isEmpty());
    }
    std::printf("full scratch folder: %d exports refused, %d whole\n", refused, whole);
}

// One write of a scratch part refused once, as by a scratch folder full for a moment and then freed:
// the C library drops that buffer and the workbook library zips the part cut, with a CRC of what was
// cut and often as well-formed XML. At points in the shared strings and in two large worksheets of
// the generated project's workbook: the export is refused, telling what it found wrong, and the old
// workbook stays byte for byte with nothing beside it; or the workbook is whole, as an export with
// nothing refused writes it. Never a cut workbook told as written.
TEST_F(GeneratedProjectWorkbook, AScratchWriteRefusedOnceNeverPutsACutWorkbookInPlace) {
    const QString book = folder.filePath(QStringLiteral("project.xlsx"));
    const QByteArray old = "an older workbook";
    // Replacing it is agreed to once, as a user does before the first export over it.
    test::writeFile(book, old);
    prompter.push(Prompter::Answer::Yes);
    QTest::mouseClick(window->Command2[0], Qt::LeftButton);
    for (const auto& a : prompter.asked())
        ASSERT_NE(a.icon, Prompter::Icon::Critical) << a.text.toStdString();
    const std::map<QString, QByteArray> reference = Workbook(book).content();
    const auto sizeOf = [&](const char* part) {
        const auto found = reference.find(QString::fromLatin1(part));
        return found == reference.end() ? qint64(0) : qint64(found->second.size());
    };
    const qint64 strings = sizeOf("xl/sharedStrings.xml"), sheet21 = sizeOf("xl/worksheets/sheet21.xml"),
                 sheet22 = sizeOf("xl/worksheets/sheet22.xml");
    ASSERT_GT(strings, 100000);
    ASSERT_GT(sheet21, 100000);
    ASSERT_GT(sheet22, 100000);
    const struct {
        QByteArray root;
        int nth;
        qint64 at;
    } points[] = {
        {"sst", 1, 0},
        {"sst", 1, 49252},
        {"sst", 1, strings / 2},
        {"sst", 1, strings - 10},
        {"worksheet", 21, 4099},
        {"worksheet", 21, sheet21 / 2},
        {"worksheet", 22, sheet22 / 3},
        {"worksheet", 22, sheet22 - 10},
    };
    const auto entries = [&] {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    int refused = 0;
    for (const auto& p : points) {
        SCOPED_TRACE(p.root.toStdString() + " " + std::to_string(p.nth) + " at " + std::to_string(p.at));
        test::writeFile(book, old);
        const QStringList beside = entries();
        prompter.clear();
        opened.clear();
        {
            const test::ScratchWriteRefused refusal(p.root, p.nth, p.at);
            QTest::mouseClick(window->Command2[0], Qt::LeftButton);
            ASSERT_TRUE(refusal.refused()) << "the planted write was never made";
        }
        if (prompter.asked().empty()) {
            EXPECT_EQ(Workbook(book).content(), reference);
            continue;
        }
        ++refused;
        ASSERT_EQ(prompter.asked().size(), 1u);
        const auto& told = prompter.asked().front();
        EXPECT_EQ(told.icon, Prompter::Icon::Critical);
        const QString lead = QStringLiteral("运行中出现错误,请仔细检查!\n");
        EXPECT_TRUE(told.text.startsWith(lead + QStringLiteral("工作表“")) ||
                    told.text.startsWith(lead + QStringLiteral("工作簿")))
            << told.text.toStdString();
        EXPECT_EQ(test::contents(book), old);
        EXPECT_EQ(entries(), beside);
        EXPECT_TRUE(opened.isEmpty());
    }
    std::printf("one scratch write refused: %d of %zu exports refused, the others whole\n", refused,
                std::size(points));
}

TEST_F(FormtoexcelTest, ReplacesAFileOnlyWhenTheUserAgreesAndNeverTheProject) {
    const QString path = inFolder(QStringLiteral("old.xlsx"));
    test::writeFile(path, "old");
    setName(QStringLiteral("old.xlsx"));
    f.prompter.push(Prompter::Answer::No);
    start();
    EXPECT_EQ(test::contents(path), QByteArray("old"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().buttons, Prompter::Buttons::YesNo);
    f.prompter.clear();
    f.prompter.push(Prompter::Answer::Yes);
    test::setFileMode(path, 0640);
    start();
    EXPECT_TRUE(test::contents(path).startsWith("PK"));
    EXPECT_EQ(test::fileMode(path), 0640) << "the replaced file's mode";
    {
        // A new workbook has the mode of any new file of the user.
        const test::ScopedUmask umask(027);
        QFile::remove(path);
        f.prompter.clear();
        start();
        EXPECT_EQ(test::fileMode(path), 0640);
    }

    // A name that leads to the project file is refused before the question, and the project is untouched.
    const QByteArray project = test::contents(f.ctx.ProjectPath);
    ASSERT_TRUE(QFile::link(f.ctx.ProjectPath, inFolder(QStringLiteral("link.xlsx"))));
    f.prompter.clear();
    setName(QStringLiteral("link.xlsx"));
    start();
    expectCritical(QStringLiteral("不能写入工程或系统数据库文件 ") +
                   QDir::toNativeSeparators(f.ctx.ProjectPath));
    f.prompter.clear();
    EXPECT_EQ(test::contents(f.ctx.ProjectPath), project);

    // A folder that is not there: the reason, and no file.
    setName(QStringLiteral("missing/x.xlsx"));
    start();
    expectCritical(QStringLiteral("missing"));
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("missing/x.xlsx"))));
}

// A project named as a workbook (p.xlsx) is the workbook's name the window starts with: the export
// refuses it before it asks whether to replace it, whether the name is typed or chosen in the dialog, and
// the project is untouched.
TEST_F(FormtoexcelTest, AProjectNamedAsTheWorkbookIsRefusedBeforeTheQuestion) {
    db = &f.openProject(QStringLiteral("p.xlsx"));
    window = std::make_unique<formtoexcel>(f.ctx);
    window->openFile = [](const QString&) { return true; };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString named = QDir::toNativeSeparators(f.ctx.ProjectPath);
    ASSERT_EQ(window->Text1->text(), named);
    const QByteArray project = test::contents(f.ctx.ProjectPath);
    for (const bool browsing : {false, true}) {
        SCOPED_TRACE(browsing ? "chosen in the dialog" : "typed");
        f.prompter.clear();
        if (browsing) {
            window->Text1->setText(QStringLiteral("other.xlsx"));
            f.chooser.push(f.ctx.ProjectPath);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
            EXPECT_EQ(window->Text1->text(), QStringLiteral("other.xlsx"));
        } else {
            start();
        }
        expectCritical(QStringLiteral("不能写入工程或系统数据库文件 ") + named);
        EXPECT_EQ(test::contents(f.ctx.ProjectPath), project);
    }
}

// The template calculated from a few inputs through every step, with a machine group and a mix
// added: every table of the export has rows to draw, each of its kinds of report among them.
void calculateEveryTable(test::ContextFixture& f) {
    f.openSharedDatabases();
    Database& db = *f.ctx.ProjectDatabase;
    db.addRow(QStringLiteral("jcailiao1"),
              {{"nn", 20}, {"name", QStringLiteral("水泥")}, {"yuanjia", 100.0}});
    db.addRow(
        QStringLiteral("bujde"),
        {{"number", QStringLiteral("B1")}, {"unit", QStringLiteral("m3")}, {"unitc", 100.0}, {"day3", 10.0}});
    db.addRow(QStringLiteral("buade"),
              {{"number", QStringLiteral("A1")}, {"unit", QStringLiteral("台")}, {"day3", 5.0}});
    for (int nn : {1, 2}) {
        const qint64 id =
            db.addRow(QStringLiteral("jdanjiashuru1"), {{"nn", nn},
                                                        {"name", QStringLiteral("土方开挖%1").arg(nn)},
                                                        {"fei", QStringLiteral("01、枢纽土石方工程")}});
        db.addRow(QStringLiteral("jdanjiashuru2"),
                  {{"nn", id}, {"de", QStringLiteral("B1")}, {"xs", QStringLiteral("2")}});
    }
    db.addRow(QStringLiteral("adanjiashuru1"), {{"nn", 3},
                                                {"name", QStringLiteral("闸门安装")},
                                                {"de", QStringLiteral("A1")},
                                                {"xs", QStringLiteral("3")}});
    test::addMachineGroup(db);
    for (const CalculationStep& step : calculationSteps())
        if (step.run) step.run(f.ctx);
    for (const auto& a : f.prompter.asked())
        ADD_FAILURE() << a.title.toStdString() << ' ' << a.text.toStdString();
    f.prompter.clear();
    // A mix as its table keeps it; the template has none to calculate.
    db.addRow(QStringLiteral("hnt"), {{"nn", 701}, {"name", QStringLiteral("C20")}});
}

// One read of the project fails, once, at each point of an export of every table in turn, as when a
// sector of the disk or a network share cannot be read: the export ends with its message naming the
// file and the cause, and the workbook it was to replace as it was, byte for byte, with nothing left
// beside it; or the failing read came where nothing was lost, and the workbook is whole. Never a
// workbook with a table cut short or a worksheet holding the failure in place of its table.
TEST_F(FormtoexcelTest, AReadThatFailsAnywhereInTheExportEndsItWithTheCauseOrWritesTheWorkbookWhole) {
    calculateEveryTable(f);
    {
        const ReportOptions options = readReportOptions(*db);
        for (const ExportTable& table : exportTables()) {
            std::vector<FormedTable> formed;
            PageSurface surface;
            ScriptedPrompter quiet;
            for (const auto report : table.reports) {
                ReportContext rc{*db, quiet, surface, options, &formed, f.ctx.SharedDatabase.get()};
                report(rc);
            }
            EXPECT_FALSE(formed.empty())
                << table.caption << ' '
                << (quiet.asked().empty() ? "" : quiet.asked().back().text.toStdString());
        }
    }
    const QString path = inFolder(QStringLiteral("a.xlsx"));
    start();
    ASSERT_TRUE(f.prompter.asked().empty()) << f.prompter.asked().front().text.toStdString();
    const std::map<QString, QByteArray> whole = Workbook(path).content();
    const QByteArray old = "an older workbook";
    // Replacing it is agreed to once, as a user does before the first export over it.
    test::writeFile(path, old);
    f.prompter.push(Prompter::Answer::Yes);
    start();
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    f.prompter.clear();
    const QStringList files =
        QDir(projectFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    int wholeWorkbooks = 0;
    test::FailingReads reads;
    const test::ReadPoints points = test::RunAtEachFailingRead(
        f, reads,
        [&] {
            test::writeFile(path, old);
            start();
            if (f.prompter.asked().empty()) {
                const std::map<QString, QByteArray> written = Workbook(path).content();
                QStringList differing;
                for (const auto& [name, bytes] : whole)
                    if (!written.count(name) || written.at(name) != bytes) differing << name;
                EXPECT_EQ(differing, QStringList());
                EXPECT_EQ(written.size(), whole.size());
                ++wholeWorkbooks;
            } else {
                EXPECT_EQ(test::contents(path), old);
            }
            EXPECT_EQ(QDir(projectFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      files);
        },
        QStringLiteral("输出到EXCEL文件"), QStringLiteral("运行中出现错误,请仔细检查!\n"));
    std::printf("read points %d: %d ended with the cause and the old workbook, %d with a whole one\n",
                points.tried, points.old, wholeWorkbooks - 1);
    // Every read is the copy's: the export reads the project only to copy it, in one read, its bytes
    // in chunks of whole pages, and forms its tables from the copy.
    EXPECT_GT(points.tried, 15);
    EXPECT_EQ(points.old + wholeWorkbooks - 1, points.tried);
    EXPECT_GT(points.old, points.tried / 2);
}

// Another program commits a change of the report options, the fund flow and the labour rates together
// while the export runs: just before the export reads its options, or after the fund flow's worksheet
// was read and before the labour rates' was. The workbook is the state the project had before that
// commit, options and every table alike, never the new labour rates beside the old fund flow nor the
// old figures in the new format. In either journal mode the commit goes through at once: the export
// holds nothing of the project while it forms its reports.
TEST_F(FormtoexcelTest, AnExportIsOneStateOfTheProjectWhileAnotherProgramCommits) {
    calculateEveryTable(f);
    const QString path = inFolder(QStringLiteral("a.xlsx"));
    // The worksheets of the two tables, in the order of the export's tables.
    const int fundFlow = 8, labourRates = 16;
    struct Exported {
        std::map<QString, QByteArray> content;
        QMap<QString, QVariant> fundFlow, labourRates;
    };
    const auto exported = [&] {
        QFile::remove(path);
        f.prompter.clear();
        start();
        for (const auto& a : f.prompter.asked()) ADD_FAILURE() << a.text.toStdString();
        const Workbook book(path);
        Exported read{book.content(), book.cells(fundFlow), book.cells(labourRates)};
        QFile::remove(path);
        return read;
    };
    const QByteArray change =
        QByteArray(test::kOptionsAndFundFlowChange) + "; UPDATE man SET j1 = coalesce(j1, 0) + 1";
    for (const bool logMode : {false, true}) {
        if (logMode) db->exec(QStringLiteral("PRAGMA journal_mode = WAL")).next();
        for (const bool atTheOptions : {true, false}) {
            SCOPED_TRACE(std::string(logMode ? "write-ahead log" : "rollback journal") +
                         (atTheOptions ? ", at the options' read" : ", between the two worksheets"));
            const Exported before = exported();
            bool fundFlowRead = false;
            test::CommitBetweenStatements commit(
                db->path(),
                [&](const QString& sql) {
                    if (atTheOptions) return sql.contains(QLatin1String("xuanxiang"));
                    fundFlowRead = fundFlowRead || sql.contains(QLatin1String("zongliuliang"));
                    return fundFlowRead && sql.contains(QLatin1String("\"man\""));
                },
                change);
            const Exported during = exported();
            ASSERT_TRUE(commit.committed().has_value()) << "no statement came where the commit was to land";
            EXPECT_TRUE(*commit.committed()) << "the export held the project while it formed its reports";
            const Exported after = exported();
            EXPECT_TRUE(during.content == before.content);
            EXPECT_TRUE(during.fundFlow == before.fundFlow);
            EXPECT_TRUE(during.labourRates == before.labourRates);
            // The change shows in both worksheets.
            EXPECT_FALSE(after.fundFlow == before.fundFlow);
            EXPECT_FALSE(after.labourRates == before.labourRates);
        }
    }
}

// Each of the three tabs shows its boxes whole; their pictures are kept when ZV_SCREENSHOT_DIR names
// a folder.
TEST_F(FormtoexcelTest, EveryTabShowsItsBoxesWhole) {
    const QString folder = test::screenshotFolder();
    int boxesShown = 0;
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        window->SSTab1->setCurrentIndex(tab);
        window->adjustSize();
        test::expectCaptionsShownWhole(window.get());
        for (QCheckBox* box : window->Check1) boxesShown += box->isVisibleTo(window.get());
        test::saveScreenshot(window.get(), folder, QStringLiteral("export-tab%1").arg(tab + 1));
    }
    EXPECT_EQ(boxesShown, 22) << "each table's box on one of the tabs";
}

}  // namespace
}  // namespace zv
