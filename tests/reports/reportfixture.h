#pragma once

// What the report tests share: a project made from the template, a page surface that measures a
// text by a fixed rule, and look-ups into the recorded pages.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "common/database.h"
#include "common/vbnum.h"
#include "reports/pagesurface.h"
#include "reports/reportscheme.h"
#include "support/fixtures.h"

namespace zv::test {

// A half-width character is half the point size in tenths of twips wide, a full-width one twice
// that; bold makes every character half as wide again. So a text's place shows which font it was
// measured in.
inline double fixedTextWidth(const QString& text, const ReportFont& font) {
    double width = 0;
    for (QChar c : text) width += c.unicode() < 0x80 ? font.size * 10.0 : font.size * 20.0;
    return font.bold ? width * 1.5 : width;
}

inline const PageOp* findText(const std::vector<PageOp>& page, const QString& text) {
    for (const PageOp& op : page)
        if (op.kind == PageOp::Kind::Text && op.text == text) return &op;
    return nullptr;
}

// The texts of a page standing at y, left to right.
inline QStringList textsAt(const std::vector<PageOp>& page, double y) {
    std::vector<const PageOp*> found;
    for (const PageOp& op : page)
        if (op.kind == PageOp::Kind::Text && op.y1 == y) found.push_back(&op);
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->x1 < b->x1; });
    QStringList texts;
    for (const PageOp* op : found) texts << op->text;
    return texts;
}

// The texts of a page's row whose texts stand at y, a pitch high with its texts offset below its
// top line: each text whose middle lies in the row (one made smaller to fit keeps its middle), left
// to right, the lines of a text broken over its cell top to bottom.
inline QStringList rowTexts(const std::vector<PageOp>& page, double y, double pitch = 400,
                            double offset = 100) {
    const double top = y - offset;
    std::vector<const PageOp*> found;
    for (const PageOp& op : page) {
        const double middle = op.y1 + op.font.size * 10;
        if (op.kind == PageOp::Kind::Text && middle >= top && middle < top + pitch) found.push_back(&op);
    }
    std::sort(found.begin(), found.end(),
              [](auto* a, auto* b) { return a->x1 != b->x1 ? a->x1 < b->x1 : a->y1 < b->y1; });
    QStringList texts;
    for (const PageOp* op : found) texts << op->text;
    return texts;
}

inline std::vector<PageOp> opsOf(const std::vector<PageOp>& page, PageOp::Kind kind) {
    std::vector<PageOp> ops;
    for (const PageOp& op : page)
        if (op.kind == kind) ops.push_back(op);
    return ops;
}

// The y of every horizontal line of a page that runs from x1 to x2.
inline std::vector<double> horizontalLines(const std::vector<PageOp>& page, double x1, double x2) {
    std::vector<double> ys;
    for (const PageOp& op : opsOf(page, PageOp::Kind::Line))
        if (op.y1 == op.y2 && op.x1 == x1 && op.x2 == x2) ys.push_back(op.y1);
    return ys;
}

// The vertical line of a page at x, if any.
inline const PageOp* verticalLineAt(const std::vector<PageOp>& page, double x) {
    for (const PageOp& op : page)
        if (op.kind == PageOp::Kind::Line && op.x1 == op.x2 && std::abs(op.x1 - x) < 1e-6) return &op;
    return nullptr;
}

// The one frame of a page.
inline PageOp frameOf(const std::vector<PageOp>& page) {
    const auto frames = opsOf(page, PageOp::Kind::Rectangle);
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? PageOp{} : frames.front();
}

// x of the right end of a text as the fixed measure places it.
inline double rightEnd(const PageOp& op) {
    return op.x1 + fixedTextWidth(op.text, op.font);
}

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openProject(QStringLiteral("report.mdb"));
        f.prompter.clear();
    }
    Database& db() { return *f.ctx.ProjectDatabase; }
    ReportContext context() { return ReportContext{db(), f.prompter, surface}; }
    // Draws a report in the given money unit and number format.
    void print(void (*procedure)(ReportContext&), qint16 unitFlag = 1, const QString& format = "0.00") {
        ReportContext rc{db(), f.prompter, surface, {unitFlag, format}};
        procedure(rc);
    }
    const PageDocument& document() const { return *surface.document(); }
    const std::vector<PageOp>& page(int n) const { return document().pages.at(static_cast<size_t>(n - 1)); }
    void add(const QString& table, const FieldValues& values) { db().addRow(table, values); }
    void clearTable(const QString& table) { db().deleteAll(table); }
    // Sets the amounts of the table's rows in stored order, leaving the others as they are.
    void setAmounts(const QString& table, int row, const FieldValues& values) {
        const QString sql =
            QStringLiteral("select rowid from %1 order by rowid limit 1 offset %2").arg(table).arg(row - 1);
        Query q = db().exec(sql);
        ASSERT_TRUE(q.next());
        db().editRow(table, q.value(0).toLongLong(), values);
    }

    // A warning only: OK with the exclamation icon, this title and text.
    void expectWarning(const QString& title, const QString& text) {
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& a = f.prompter.asked().front();
        EXPECT_EQ(a.title, title);
        EXPECT_EQ(a.text, text);
        EXPECT_EQ(a.icon, Prompter::Icon::Exclamation);
        EXPECT_EQ(a.buttons, Prompter::Buttons::Ok);
    }

    ContextFixture f;
    PageSurface surface{fixedTextWidth};
};

}  // namespace zv::test
