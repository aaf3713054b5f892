#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <optional>

#include "app/formxuanxiang.h"
#include "app/mainwindowfixture.h"
#include "common/database.h"
#include "common/datagrid.h"
#include "import/formdaoru.h"
#include "items/formshuru.h"
#include "items/partpages.h"
#include "prices/formcailiaoshuru.h"
#include "quota/formdaohang2.h"
#include "quota/quotaview.h"
#include "support/gridinput.h"
#include "unitprice/formdanjiashuru.h"

using namespace zv;
using Answer = Prompter::Answer;

namespace {

class RefusedCommit : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        showWindow();
    }
    Database& db() { return *f.ctx.ProjectDatabase; }

    // Another program begins reading the project: the command's statements run, its commit cannot.
    // The file's bytes then are what the command must leave.
    void holdFile() {
        if (!holding || reader) return;
        atHold = test::contents(db().path());
        reader.emplace(db());
    }

    bool holding = true;  // whether holdFile() holds the file
    std::optional<test::FileHeldByAnother> reader;
    QByteArray atHold;
};

// A building unit price with its five lines, written before the window opens.
void addBuildingUnitPrice(Database& db) {
    const qint64 id = db.addRow(QStringLiteral("jdanjiashuru1"),
                                {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("甲")}});
    for (int k = 0; k < 5; ++k) db.addRow(QStringLiteral("jdanjiashuru2"), {{QStringLiteral("nn"), id}});
}

struct Command {
    const char* what;
    // Seeds the project and opens the command's window, with the file free.
    std::function<void()> prepare;
    // Does what the user does to run the command; holdFile() is called by then.
    std::function<void()> press;
    const char* title;
};

}  // namespace

// Each command that stores its writes with one commit, while another program reads the project:
// the commit is refused, and the command says so with the file's cause under its own title, not with
// SQLite's words or a call to check the input; the file keeps what it held, the connection is out of
// the transaction, and the same command once the reader has gone runs without a message.
TEST_F(RefusedCommit, EachCommandNamesTheFileAndItsCauseAndLeavesTheFileAsItWas) {
    auto& fx = f;
    MDIForm1& main = *window;
    const Command commands[] = {
        {"选项 确定",
         [&] {
             main.runCommand(QStringLiteral("menuxuanxiang"));
             auto* options = main.windows().find<Formxuanxiang>();
             ASSERT_TRUE(options);
             options->SSTab1->setCurrentIndex(1);
             QTest::mouseClick(options->Check1[0], Qt::LeftButton, {},
                               QPoint(8, options->Check1[0]->height() / 2));
         },
         [&] {
             holdFile();
             QTest::mouseClick(main.windows().find<Formxuanxiang>()->Command1[0], Qt::LeftButton);
         },
         "选项......"},
        // The unit price's row is stored as it is typed; its lines follow in one commit.
        {"a new unit price's lines", [&] { main.runCommand(QStringLiteral("menugongchengshuru")); },
         [&] {
             DataGrid* master = main.windows().find<Formdanjiashuru>()->TDBGrid1;
             const auto lines = master->afterInsert;
             master->afterInsert = [this, lines](int row) {
                 holdFile();
                 lines(row);
             };
             const int newRow = master->model()->rowCount() - 1;
             EXPECT_TRUE(test::typeInto(master, newRow, "nn", QString::number(newRow + 1)));
             master->afterInsert = lines;
         },
         "单价输入"},
        {"删除 of a unit price",
         [&] {
             addBuildingUnitPrice(db());
             main.runCommand(QStringLiteral("menugongchengshuru"));
         },
         [&] {
             auto* form = main.windows().find<Formdanjiashuru>();
             if (form->TDBGrid1->binding()->rowCount() == 0) return;  // deleted once the file was free
             test::clickCell(form->TDBGrid1, 0, "nn");
             holdFile();
             QTest::mouseClick(form->Command1[0], Qt::LeftButton);
             if (!reader) return;
             // Nothing went: the unit price and its lines are shown as stored.
             EXPECT_EQ(form->TDBGrid1->binding()->rowCount(), 1);
             EXPECT_EQ(form->TDBGrid2->binding()->rowCount(), 5);
         },
         "单价输入"},
        {"生成标准项目", [&] { main.runCommand(QStringLiteral("menushuru")); },
         [&] {
             auto* editor = main.windows().find<Formshuru>();
             editor->SSTab1->setCurrentIndex(3);
             holdFile();
             fx.prompter.push(Answer::Yes);
             QTest::mouseClick(editor->button(3, PartCommand::StandardItems), Qt::LeftButton);
         },
         "临时工程输入"},
        {"统计材料 with the inputs kept",
         [&] {
             db().addRow(QStringLiteral("jcailiao1"),
                         {{QStringLiteral("nn"), 1}, {QStringLiteral("yuanjia"), 10}});
             main.runCommand(QStringLiteral("MENUCAILIAO1"));
         },
         [&] {
             holdFile();
             fx.prompter.push(Answer::Yes);
             QTest::mouseClick(main.windows().find<formcailiaoshuru>()->Command2[0], Qt::LeftButton);
         },
         "统计材料"},
        {"存入补充定额",
         [&] {
             db().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                                   {QStringLiteral("unit"), QStringLiteral("m3")},
                                                   {QStringLiteral("kindt"), 1},
                                                   {QStringLiteral("n1"), 1},
                                                   {QStringLiteral("m1"), 2}});
             main.showPane(QStringLiteral("f2"));
             // The pane of the project before closes with it; the new project's comes a turn later.
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 auto* navigator = main.windows().find<Formdaohang2>();
                 return navigator && navigator->isVisible();
             }));
             FillQuotaView(fx.ctx, QuotaKind::Building, QuotaBook::Supplementary, QStringLiteral("B1"),
                           QStringLiteral("B1"));
         },
         [&] {
             holdFile();
             fx.prompter.push(Answer::Yes);  // 覆盖 the quota of that number
             QTest::mouseClick(main.windows().find<Formdaohang2>()->Command1, Qt::LeftButton);
         },
         "追入补充定额"},
        {"导入 of the labour rates",
         [&] {
             const QString source = fx.folder.newProject(QStringLiteral("source.mdb"));
             {
                 const std::unique_ptr<Database> other = Database::open(source);
                 other->exec(QStringLiteral("UPDATE man SET price2 = 9.75"));
             }
             main.runCommand(QStringLiteral("menu_daoru"));
             auto* form = main.windows().find<Formdaoru>();
             form->Text1->setText(source);
             QTest::mouseClick(form->Check1[0], Qt::LeftButton, {}, QPoint(8, form->Check1[0]->height() / 2));
         },
         [&] {
             holdFile();
             QTest::mouseClick(main.windows().find<Formdaoru>()->Command3[0], Qt::LeftButton);
         },
         "导入数据"},
    };
    int round = 0;
    for (const Command& c : commands) {
        SCOPED_TRACE(c.what);
        openNewProject(QStringLiteral("commit%1.mdb").arg(++round));
        f.prompter.clear();
        holding = true;
        c.prepare();
        for (const auto& asked : f.prompter.asked())
            ADD_FAILURE() << asked.title.toStdString() << ": " << asked.text.toStdString();
        f.prompter.clear();

        c.press();
        ASSERT_TRUE(reader);
        const QString cause =
            QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(db().path()));
        int messages = 0;
        for (const auto& asked : f.prompter.asked()) {
            if (asked.buttons != Prompter::Buttons::Ok) continue;  // the command's own question
            ++messages;
            EXPECT_EQ(asked.title, QString::fromUtf8(c.title));
            EXPECT_EQ(asked.text, cause);
        }
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(test::contents(db().path()), atHold);
        EXPECT_FALSE(db().inTransaction());

        reader.reset();
        f.prompter.clear();
        holding = false;
        c.press();
        for (const auto& asked : f.prompter.asked())
            if (asked.icon == Prompter::Icon::Critical)
                ADD_FAILURE() << asked.title.toStdString() << ": " << asked.text.toStdString();
        EXPECT_NE(test::contents(db().path()), atHold) << "stored once the file is free";
        f.prompter.clear();
    }
}
