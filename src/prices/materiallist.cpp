#include "prices/materiallist.h"

#include <QSet>
#include <cmath>
#include <exception>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/quotadata.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"

namespace zv {

namespace {

constexpr int kFixedMaterials = 15;
constexpr int kBuildingSlots = 5;
constexpr double kConcretePlaceholder = 700;
constexpr double kMortarPlaceholder = 251;
constexpr double kPercentItems[] = {998, 999};

const QString kList = QStringLiteral("jcailiao1");
const QString kBackup = QStringLiteral("jcailiao2");

bool isPercentItem(double code) {
    for (double item : kPercentItems)
        if (code == item) return true;
    return false;
}

// The rows being written, with the codes already listed so that each material comes once.
class ListWriter {
  public:
    explicit ListWriter(Database& db) : db_(db) {}

    void add(double code) {
        // The code field holds whole numbers; a fractional code is stored as the field rounds it. A
        // code beyond the field (1e20, an infinity from a file) names no material.
        const double rounded = vb::roundHalfEven(code);
        if (!(std::fabs(rounded) < 9e18)) return;
        const auto whole = static_cast<qint64>(rounded);
        if (listed_.contains(whole)) return;
        db_.addRow(kList, {{QStringLiteral("nn"), whole}});
        listed_.insert(whole);
    }

    // Walks the resource lines of the quota a reference names; a reference to no quota adds nothing.
    void addQuotaMaterials(AppContext& ctx, QuotaKind kind, const QVariant& reference) {
        const QuotaRef ref = ParseQuotaRef(reference, true);
        if (ref.book == QuotaBook::None) return;
        const std::optional<Row> quota = findQuota(ctx, kind, ref);
        if (!quota) return;
        const bool building = kind == QuotaKind::Building;
        if (!building && IsRateFormQuota(quota->value(QStringLiteral("bj")))) return;
        for (const QuotaLine& line : quotaLines(*quota, quotaTable(ctx, kind, ref.book).pairs)) {
            const double code = vb::nz(line.code);
            if (vb::nz(line.quantity) == 0 || code >= kNeitherResourceCode || isPercentItem(code)) continue;
            // The building walk leaves the mix placeholders to the mixes and lets an empty code (0)
            // through; the installation walk does the opposite.
            if (building && (code == kConcretePlaceholder || code == kMortarPlaceholder)) continue;
            if (!building && code == 0) continue;
            add(code);
        }
    }

  private:
    Database& db_;
    QSet<qint64> listed_;
};

void nameRows(Database& project, Database& shared) {
    for (const Row& row : project.readAll(kList)) {
        const QVariant code = row.value(QStringLiteral("nn"));
        FieldValues values;
        if (const auto kept = project.seekFirst(kBackup, QStringLiteral("NN"), code)) {
            for (const char* field : {"NAME", "UNIT", "YUANJIA", "YJU", "YJA", "CGF"}) {
                const QString name = QString::fromLatin1(field);
                values.emplace_back(name.toLower(), kept->value(name));
            }
        } else if (const auto known =
                       shared.seekFirst(QStringLiteral("matname"), QStringLiteral("nn"), code)) {
            values = {{QStringLiteral("name"), known->value(QStringLiteral("name"))},
                      {QStringLiteral("unit"), known->value(QStringLiteral("unit"))}};
        } else {
            // Known nowhere: empty texts, so the list shows an empty name rather than nothing.
            values = {{QStringLiteral("name"), QStringLiteral("")},
                      {QStringLiteral("unit"), QStringLiteral("")}};
        }
        project.editRow(kList, row.rowid, values);
    }
}

void rebuild(AppContext& ctx) {
    if (!ctx.ProjectDatabase) throw DbError("没有打开的工程");
    if (!ctx.SharedDatabase) throw DbError("公用数据库没有打开");
    Database& project = *ctx.ProjectDatabase;
    // One transaction for speed; what was written before a failure is kept.
    KeepingWrites(project, [&] {
        project.deleteAll(kList);
        ListWriter list(project);
        for (int code = 1; code <= kFixedMaterials; ++code) list.add(code);

        // A mix without a cement code names no material.
        for (const Row& mix : project.readAll(QStringLiteral("hnt")))
            if (!mix.isNull(QStringLiteral("shuinih")))
                list.add(vb::nz(mix.value(QStringLiteral("shuinih"))));

        for (const Row& price : project.readAll(QStringLiteral("jdanjiashuru")))
            for (int slot = 1; slot <= kBuildingSlots; ++slot)
                list.addQuotaMaterials(ctx, QuotaKind::Building,
                                       price.value(QStringLiteral("de%1").arg(slot)));
        for (const Row& price : project.readAll(QStringLiteral("adanjiashuru")))
            list.addQuotaMaterials(ctx, QuotaKind::Installation, price.value(QStringLiteral("de")));

        nameRows(project, *ctx.SharedDatabase);
    });
}

}  // namespace

void FlattenUnitPriceInputsForMaterialList(AppContext& ctx) {
    if (ctx.FlattenUnitPriceInputs) ctx.FlattenUnitPriceInputs(ctx);
}

void BackUpMaterialInputs(AppContext& ctx, bool keepInputs) {
    if (!ctx.ProjectDatabase) throw DbError("没有打开的工程");
    Database& project = *ctx.ProjectDatabase;
    // All or nothing, inside the caller's transaction when there is one.
    Savepoint backup(project);
    project.deleteAll(kBackup);
    if (keepInputs)
        project.exec(
            QStringLiteral("INSERT INTO jcailiao2 (NN, NAME, UNIT, YUANJIA, YJU, YJA, CGF) "
                           "SELECT nn, name, unit, yuanjia, yju, yja, cgf FROM jcailiao1 ORDER BY rowid"));
    backup.release();
}

void BuildMaterialList(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("统计材料"), QStringLiteral("统计材料出错! "), [&] { rebuild(ctx); });
}

}  // namespace zv
