/*
 * Tests PricePartItems on the grad6 scratch table: each item's hao, a quota number or a formula
 * after =, is priced from the unit-price results of the building (jdanjia1) or installation
 * (adanjia1) source, and the price and amounts are written back to the item's row. SetUp stores
 * number 12 twice, an empty price for 5 and a rate-form installation quota 7 (bj %), which the
 * cases rely on.
 */
#include <gtest/gtest.h>

#include "costs/itempricing.h"
#include "costsfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class ItemPricingTest : public PartCostProject {
  protected:
    void SetUp() override {
        PartCostProject::SetUp();
        // Number 12 is stored twice; the cases expect its first price, 100.5.
        for (const auto& [nn, price] : std::vector<std::pair<int, QVariant>>{
                 {12, 100.5}, {3, 7.0}, {4, 9.0}, {1, 2.0}, {0, 5.0}, {5, kNull}, {12, 999.0}})
            db().addRow(QStringLiteral("jdanjia1"),
                        {{QStringLiteral("nn"), nn}, {QStringLiteral("price2"), price}});
        db().addRow(QStringLiteral("adanjia1"), {{QStringLiteral("nn"), 7},
                                                 {QStringLiteral("bj"), QStringLiteral("%")},
                                                 {QStringLiteral("price2"), 2.0}});
        db().addRow(QStringLiteral("adanjia1"),
                    {{QStringLiteral("nn"), 8}, {QStringLiteral("price2"), 300.0}});
    }
    qint64 addItem(const QVariant& hao, const QVariant& num = 1.0, const QVariant& unitprice = kNull) {
        return db().addRow(QStringLiteral("grad6"), {{QStringLiteral("hao"), hao},
                                                     {QStringLiteral("num"), num},
                                                     {QStringLiteral("unitprice"), unitprice}});
    }
    void price(PriceSource source = PriceSource::Building) {
        PricePartItems(db(), UnitPriceResults::read(db(), source), f.ctx.FormulaEvaluator, source);
    }
    Row item(qint64 id) { return *db().readRow(QStringLiteral("grad6"), id); }
};

TEST_F(ItemPricingTest, NumbersAndFormulasPriceFromTheFirstUnitPriceOfTheirNumber) {
    struct Case {
        const char* hao;
        double danjia;
    };
    // A number is read from its leading digits after trimming, so 12abc is 12, while 12.5 prices
    // 0; an empty or non-numeric hao prices like number 0, at 5. In a formula each {n} becomes n's
    // price and an unknown number 0, so ={12}-{12}-{12} is 100.5 − 201 = −100.5.
    const Case cases[] = {
        {"12", 100.5},
        {" 12 ", 100.5},
        {"12abc", 100.5},
        {"12.5", 0},
        {"", 5},
        {"abc", 5},
        {"99", 0},
        {"={12}/2", 50.25},
        {"=({3}+{4})/2", 8},
        {"={3}+{3}", 14},
        {"=1.5*100", 150},
        {"={99}", 0},
        {"=2*{12", 4},
        {"={1}}", 2},
        {"={ 12 }", 100.5},
        {" =  ", 0},
        {"={12}-{12}-{12}", -100.5},
    };
    std::vector<qint64> ids;
    for (const Case& c : cases) ids.push_back(addItem(QString::fromUtf8(c.hao), 2.0));
    const qint64 noQuantity = addItem(QStringLiteral("12"), kNull);
    const qint64 emptyPrice = addItem(QStringLiteral("5"));
    price();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].hao);
        const Row row = item(ids[i]);
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("danjia")).toDouble(), cases[i].danjia);
        // Every case has quantity 2, so heji is twice the unit price.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("heji")).toDouble(), 2 * cases[i].danjia);
    }
    EXPECT_EQ(item(noQuantity).value(QStringLiteral("heji")).toDouble(), 0);
    // A found number with an empty price leaves both fields empty, unlike an unknown number, which
    // prices 0.
    EXPECT_TRUE(item(emptyPrice).isNull(QStringLiteral("danjia")));
    EXPECT_TRUE(item(emptyPrice).isNull(QStringLiteral("heji")));
}

TEST_F(ItemPricingTest, AFormulaThatCannotBePricedFailsAndKeepsTheRowsPricedBefore) {
    // Each formula cannot be evaluated, an empty price inside braces among them; the row priced
    // first keeps its 7 and the failing row stays empty.
    for (const char* hao : {"=2*{", "={5}*2", "=2*", "=}1+{1}"}) {
        SCOPED_TRACE(hao);
        db().deleteAll(QStringLiteral("grad6"));
        const qint64 before = addItem(QStringLiteral("3"));
        const qint64 failing = addItem(QString::fromUtf8(hao));
        EXPECT_ANY_THROW(price());
        EXPECT_EQ(item(before).value(QStringLiteral("danjia")).toDouble(), 7);
        EXPECT_TRUE(item(failing).isNull(QStringLiteral("danjia")));
    }
}

// Four hundred thousand characters are refused with 表达式过长, while 400 groups of 13 characters, each
// replaced by 7+, come to about 800 characters and sum to 400 × 7 = 2800.
TEST_F(ItemPricingTest, AFormulaIsRefusedAsTooLongOnceItsTextPassesTheLimit) {
    const UnitPriceResults prices = UnitPriceResults::read(db(), PriceSource::Building);
    const auto evaluate = [&](const QString& body) {
        return EvaluateItemPriceFormula(body, vb::Num(), prices, f.ctx.FormulaEvaluator);
    };
    // A hundred thousand groups from a file made elsewhere.
    try {
        evaluate(QStringLiteral("{3}+").repeated(100000) + QStringLiteral("{4}"));
        ADD_FAILURE() << "evaluated";
    } catch (const EvalError& e) {
        EXPECT_STREQ(e.what(), "表达式过长");
    }
    // The limit is the replaced text's: long groups of short prices stay under it.
    EXPECT_EQ(evaluate(QStringLiteral("{0000000003}+").repeated(400) + QStringLiteral("0")), 2800);
}

TEST_F(ItemPricingTest, InstallationPricesARateFormQuotaOnTheEquipmentPriceAndTotalsBothAmounts) {
    const qint64 rate = addItem(QStringLiteral("7"), 1.0, 5000.0);
    const qint64 rateFormula = addItem(QStringLiteral("={7}*2"), 1.0, 5000.0);
    const qint64 both = addItem(QStringLiteral("8"), 2.0, 1500.0);
    const qint64 noQuantity = addItem(QStringLiteral("8"), kNull, 1500.0);
    const qint64 noEquipmentPrice = addItem(QStringLiteral("8"), 2.0, kNull);
    price(PriceSource::Installation);
    // Quota 7 is a rate form: 2 % of the 5000 equipment price is 100, and the formula doubling it
    // gives 200.
    EXPECT_EQ(item(rate).value(QStringLiteral("danjia")).toDouble(), 100);
    EXPECT_EQ(item(rateFormula).value(QStringLiteral("danjia")).toDouble(), 200);
    const auto amounts = [&](qint64 id) {
        const Row row = item(id);
        QStringList out;
        for (const char* field : {"shebeiheji", "anzhuangheji", "heji"}) {
            const QVariant v = row.value(QString::fromLatin1(field));
            out << (v.isNull() ? QStringLiteral("empty") : v.toString());
        }
        return out;
    };
    // Quota 8 at 300 for two items: installation 600, equipment 2 × 1500 = 3000, total 3600.
    EXPECT_EQ(amounts(both), (QStringList{"3000", "600", "3600"}));
    EXPECT_EQ(amounts(noQuantity), (QStringList{"0", "0", "0"}));
    // Without an equipment price the item still carries its installation amount in its total.
    EXPECT_EQ(amounts(noEquipmentPrice), (QStringList{"empty", "600", "600"}));
}

}  // namespace
