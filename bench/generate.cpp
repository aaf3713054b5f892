// zvgenerate: writes the large program folder and project of the unit-price benchmark from a seed.
//
//   zvgenerate --seed N --out DIR [--data DIR]
//
// DIR/program/ gets GD.mdb, YD.mdb and gongyong.mdb (and the template newsg.mdb with zarnvale.ini),
// each built from the shipped SQL and then grown with generated quotas, materials and machines;
// DIR/project.mdb is a project made from the template with generated basic prices and unit prices.
// The same seed always gives the same files. project.mdb is written last, under another name first,
// so a project that exists is a complete one.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "common/database.h"
#include "prices/basicprices.h"

namespace {

using zv::Database;
using zv::DbError;

// What the issue asks of the benchmark project.
constexpr int kBuildingQuotasPerBook = 3000;
// Each of the two books gets this many installation quotas; with 14 chapters the loop in
// writeInstallBook numbers them up to index 72 per chapter (999 / 14 = 71, plus 1).
constexpr int kInstallQuotasPerBook = 1000;
// The total count of standard machines in tde, including those the shipped table already holds;
// makeMachines adds machines until ref.machines reaches it.
constexpr int kStandardMachines = 1244;
// Written to bujjixie with codes 8001 to 8040.
constexpr int kSupplementaryMachines = 40;
// Written to bujjixiezushi with codes 8501 to 8520.
constexpr int kMachineGroups = 20;
// Numbered B001 to B200 in bujde.
constexpr int kSupplementaryBuildingQuotas = 200;
// Numbered A001 to A100 in buade.
constexpr int kSupplementaryInstallQuotas = 100;
constexpr int kBuildingUnitPrices = 1000;
constexpr int kInstallUnitPrices = 300;
// Every building unit price gets exactly this many rows in jdanjiashuru2, because a line that
// never fits falls back to a repeat of the first line.
constexpr int kQuotaLinesPerUnitPrice = 5;
// Every installation unit price gets exactly this many rows in adanjiashuru2, blank or priced.
constexpr int kDeviceLinesPerUnitPrice = 9;
// Used when the template has no result tables yet to count the line slots of.
constexpr int kDefaultResultSlots = 40;

// The n/m field pairs of de and anzh; it also caps the room makeInstallQuota leaves for resource
// lines.
constexpr int kBookPairs = 26;
constexpr int kBujdePairs = 30;
constexpr int kBuadePairs = 31;
constexpr int kGroupMembers = 6;

// Resource codes with a meaning of their own.
constexpr int kConcrete = 700;
// Replaced in the same way by the line's mortar mix (751 to 770).
constexpr int kMortar = 251;
// LineCount counts codes below this as materials and codes above it as machines; this code itself
// is neither, so it adds no line.
constexpr int kNeither = 1000;
// Below kNeither, so LineCount counts it as one material line however often it occurs.
constexpr int kMaterialsPercent = 999;
constexpr int kSundriesPercent = 998;
// Above kNeither, so it counts as one machine line.
constexpr int kMachinesPercent = 9999;
// Below kNeither: a material line.
constexpr int kMaterialsOnLabour = 990;
// Above kNeither: a machine line.
constexpr int kMachinesOnLabour = 9900;

// splitmix64, with ranges of its own: the standard distributions give different numbers on different
// libraries, and the benchmark must be the same project everywhere.
class Rng {
  public:
    // The seed becomes the state as it is; a seed of 0 still gives mixed output because next()
    // adds the increment before mixing.
    explicit Rng(quint64 seed) : state_(seed) {}

    // Each call advances the state by a fixed increment and mixes it. Every value in the generated
    // files comes from one stream in call order, so adding, removing or reordering any draw
    // changes all later numbers for the same seed.
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1), never 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Inclusive at both ends by modulo: between(0, 3) is next() % 4, giving 0 to 3.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<quint64>(hi - lo + 1)); }
    // A number from lo to hi with the given decimals, as a user would type it.
    double amount(double lo, double hi, int decimals) {
        // Scaling by 10^decimals and rounding gives a value with at most that many decimals, e.g.
        // decimals 2 gives a scale of 100.
        const double scale = std::pow(10.0, decimals);
        // Worked case: amount(0.5, 5, 1) with unit() = 0.5 gives 0.5 + 0.5 * 4.5 = 2.75, times 10
        // is 27.5, rounded away from zero to 28, so 2.8.
        return std::round((lo + unit() * (hi - lo)) * scale) / scale;
    }
    // Because unit() is below 1, chance(1) is always true and chance(0) never is.
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        // Takes one draw per pick; the vector must not be empty, since the index is the draw
        // modulo its size.
        return items[static_cast<size_t>(next() % items.size())];
    }

  private:
    // The whole generator state: two Rng objects with the same seed give the same sequence.
    quint64 state_;
};

// One prepared INSERT reused for every row of a table: preparing once per row would cost more than
// the insert itself.
class Inserter {
  public:
    // Builds "INSERT INTO table (f1,f2,...) VALUES (?,?,...)" with every name quoted by
    // Database::quoteName and prepares it once on the database's own connection.
    Inserter(Database& db, const QString& table, const QStringList& fields) : query_(db.handle()) {
        QStringList names, marks;
        for (const QString& field : fields) {
            names << Database::quoteName(field);
            marks << QStringLiteral("?");
        }
        sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(Database::quoteName(table), names.join(u','), marks.join(u','));
        // A table or field the database lacks makes the prepare fail, which throws DbError with
        // the SQL and the driver's message.
        if (!query_.prepare(sql_)) fail();
        // Kept so that add can refuse a row of the wrong width before binding anything.
        fieldCount_ = fields.size();
    }

    // Binds the values positionally in the order of the constructor's fields, executes, and
    // returns the new row's id; the unit-price writers use that id as the nn of their detail rows.
    qint64 add(const QVariantList& values) {
        // A mismatch throws DbError carrying the SQL text, so a field list and a value list that
        // drift apart stop the run.
        if (values.size() != fieldCount_) throw DbError(("wrong value count for " + sql_).toStdString());
        for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values[i]);
        if (!query_.exec()) fail();
        // The id the driver reports for the insert; an invalid QVariant converts to 0.
        return query_.lastInsertId().toLongLong();
    }

  private:
    // The thrown message is the SQL, a colon and the driver's error text, so the failing table is
    // visible.
    [[noreturn]] void fail() { throw DbError((sql_ + ": " + query_.lastError().text()).toStdString()); }

    // Bound to the database's handle, so it must not outlive that Database.
    QSqlQuery query_;
    QString sql_;
    // The number of fields the prepared statement expects.
    qsizetype fieldCount_ = 0;
};

// Field names of the code/quantity pairs of a quota table: pairs 2 gives n1, m1, n2, m2.
QStringList pairFields(int pairs) {
    QStringList fields;
    for (int i = 1; i <= pairs; ++i) fields << QStringLiteral("n%1").arg(i) << QStringLiteral("m%1").arg(i);
    return fields;
}

// The fixed fields first, then the pairs, matching the order of the values that pairValues
// appends.
QStringList withPairs(QStringList fields, int pairs) {
    return fields + pairFields(pairs);
}

// ---------------------------------------------------------------------------------------------------
// The generated reference data, kept in memory so that the unit prices can point at what exists.

struct Material {
    // Code as written to matname and jcailiao1.
    int code = 0;
    QString name;
    // Compared with "t", "m3" and "kg" to choose price ranges and quantities.
    QString unit;
    // Inputs of the price: budgetPrice adds round3(yuanjia), round3(yju * yja) and cgf percent of
    // their sum.
    double yuanjia = 0, yju = 0, yja = 0, cgf = 0;
    double budgetPrice = 0;  // price4 as the material calculation makes it
};

// One code/quantity pair of a quota, written as one n/m field pair.
struct Resource {
    int code = 0;
    double quantity = 0;
};

// The in-memory copy of a written quota, kept so unit prices point at quotas that exist and their
// merged lines can be counted.
struct Quota {
    QString number;
    QString unit;
    // Written to the unitc field.
    double unitc = 1;
    // Written to day1 to day4 in that order.
    std::array<double, 4> day{};
    // Lines in written order; writers pop from the back when a quota has more lines than the
    // result table has slots.
    std::vector<Resource> lines;
    // Set only on installation quotas written as percent rates; such a quota has no lines and
    // kindt 0.
    bool rateForm = false;
    bool concrete = false;  // names the concrete placeholder 700
    bool mortar = false;    // names the mortar placeholder 251
};

// Everything generated that later steps draw from; it is filled in the order generate calls the
// writers, and a vector still empty when pick reads it would be an error.
struct Reference {
    std::vector<Material> materials;
    // Maps a material code to its position in materials; lookups use at(), so an unknown code
    // throws.
    std::map<int, size_t> materialIndex;
    std::vector<int> buildingCommon;  // materials building quotas use most
    std::vector<int> installCommon;
    // All 300 codes except 1, 2, 4 and 6.
    std::vector<int> quotaMaterials;  // every material a quota may name
    std::vector<int> machines;        // standard machines of tde
    std::vector<int> suppMachines;    // bujjixie
    std::vector<int> groups;          // bujjixiezushi
    std::vector<int> concreteMixes;
    std::vector<int> mortarMixes;
};

// The generated quotas of the estimate book (G), the budget book (Y) and the project's
// supplementary tables; BuildingLine and BookChoice point into these vectors.
struct Books {
    std::vector<Quota> buildingG, buildingY, buildingSupp;
    std::vector<Quota> installG, installY, installSupp;
};

// The 300 materials: codes 1 to 250 and 801 to 850, clear of the mix placeholders 251 and 700, the
// mix numbers 701 to 799 and the percent items 990, 998 and 999.
std::vector<int> materialCodes() {
    // 250 codes from the first range plus 50 from the second give the 300 materials.
    std::vector<int> codes;
    for (int code = 1; code <= 250; ++code) codes.push_back(code);
    for (int code = 801; code <= 850; ++code) codes.push_back(code);
    return codes;
}

// A material kind for codes the catalogue does not name; its range is the price range unless a
// code or unit range overrides it.
struct Kind {
    const char* name;
    const char* unit;
    // Lower and upper bound for Rng::amount.
    double lo, hi;  // source price range
};

// Built once on first use; the order matters, because pick indexes into it.
const std::vector<Kind>& materialKinds() {
    static const std::vector<Kind> kinds = {
        {"钢板", "kg", 4, 7},       {"型钢", "kg", 4, 6.5},     {"圆钢", "t", 3800, 5200},
        {"钢管", "kg", 5, 9},       {"铁件", "kg", 5, 8},       {"螺栓", "kg", 8, 15},
        {"电焊条", "kg", 6, 12},    {"铜材", "kg", 45, 70},     {"铝材", "kg", 18, 26},
        {"电缆", "m", 8, 160},      {"导线", "m", 1, 12},       {"阀门", "个", 40, 900},
        {"法兰", "套", 30, 400},    {"原木", "m3", 900, 1400},  {"板枋材", "m3", 1300, 1900},
        {"土工膜", "m2", 6, 18},    {"止水铜片", "kg", 50, 70}, {"橡胶止水带", "m", 30, 90},
        {"沥青", "t", 2800, 4200},  {"油漆", "kg", 12, 30},     {"机油", "kg", 9, 16},
        {"砖", "千块", 220, 380},   {"石灰", "t", 220, 320},    {"膨胀螺栓", "套", 1, 6},
        {"钢丝绳", "kg", 8, 14},    {"塑料管", "m", 4, 40},     {"绝缘子", "个", 15, 80},
        {"接地扁钢", "kg", 5, 8},   {"炸药", "kg", 8, 14},      {"导火线", "m", 0.5, 1.5},
        {"钻头", "个", 40, 260},    {"合金片", "kg", 180, 320}, {"草袋", "个", 1, 3},
        {"编织袋", "个", 0.6, 1.5}, {"水玻璃", "kg", 1, 2.5},   {"速凝剂", "kg", 2, 5},
    };
    return kinds;
}

// Names the sample catalogue does not give to the codes the sand-and-stone difference looks at.
const std::map<int, std::pair<const char*, const char*>>& aggregateNames() {
    // Consulted only for codes missing from the shipped matname catalogue.
    static const std::map<int, std::pair<const char*, const char*>> names = {
        {17, {"碎石", "m3"}}, {21, {"毛石", "m3"}},        {22, {"料石", "m3"}},
        {27, {"砾石", "m3"}}, {28, {"碎石 二级配", "m3"}}, {31, {"人工砂石料", "m3"}},
    };
    return names;
}

// The program's own three-decimal rounding, so prices here match those the calculation would
// store.
double round3(double x) {
    return zv::ThreeDecimalRounding(x);
}

// Price of a material as 计算材料 computes it from the inputs.
double budgetPrice(const Material& m) {
    // Worked case: yuanjia 5, yju 10, yja 0.005 and cgf 2 give p1 = 5 and p2 = 0.05.
    const double p1 = round3(m.yuanjia);
    const double p2 = round3(m.yju * m.yja);
    // p3 = round3(5.05 * 2 / 100) = 0.101 in that case.
    const double p3 = round3((p1 + p2) * m.cgf / 100);
    // Giving 5.151; each part is rounded before the sum, as writeMaterialList also stores them.
    return round3(p1 + p2 + p3);
}

// Reads the shared matname catalogue, inserts names only for codes it lacks, and draws prices for
// every one of the 300 codes, appending them to ref in code order.
void makeMaterials(Rng& rng, Database& shared, Reference& ref) {
    std::map<int, std::pair<QString, QString>> catalogue;
    {
        // Collects code, name and unit of the catalogue; existing rows are never changed.
        zv::Query query = shared.exec(QStringLiteral("SELECT nn, name, unit FROM matname ORDER BY rowid"));
        while (query.next())
            catalogue.emplace(query.value(0).toInt(),
                              std::make_pair(query.value(1).toString(), query.value(2).toString()));
    }
    // Prepared once; rows are added only in the else branch below.
    Inserter matname(shared, QStringLiteral("matname"),
                     {QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("unit")});

    // Fixed prices of fuel, power and the mix components, with the spread a real list has.
    const std::map<int, std::pair<double, double>> fixedRanges = {
        {1, {6.8, 7.6}},  {2, {6.1, 6.9}},  {3, {0.55, 0.85}},  {4, {0.12, 0.2}}, {5, {0.4, 0.9}},
        {6, {0.7, 1.1}},  {10, {45, 110}},  {11, {45, 110}},    {12, {50, 95}},   {14, {0.2, 0.35}},
        {15, {3, 8}},     {16, {45, 110}},  {17, {45, 110}},    {21, {50, 95}},   {22, {55, 120}},
        {27, {45, 110}},  {28, {45, 110}},  {31, {45, 110}},    {72, {300, 420}}, {74, {290, 360}},
        {76, {330, 420}}, {78, {380, 460}}, {44, {3900, 5100}}, {80, {8, 14}},
    };

    // A kind is drawn for every code, including catalogued ones, and no branch below draws, so the
    // draw sequence is the same whatever the catalogue holds.
    for (int code : materialCodes()) {
        Material m;
        m.code = code;
        const Kind& kind = rng.pick(materialKinds());
        // A catalogued code keeps its name and unit and gets no new row.
        if (const auto found = catalogue.find(code); found != catalogue.end()) {
            m.name = found->second.first;
            m.unit = found->second.second;
        } else {
            // Codes with an aggregate name get it; other missing codes get the kind's name with
            // the code appended.
            if (const auto aggregate = aggregateNames().find(code); aggregate != aggregateNames().end()) {
                m.name = QString::fromUtf8(aggregate->second.first);
                m.unit = QString::fromUtf8(aggregate->second.second);
            } else {
                m.name = QStringLiteral("%1 规格%2").arg(QString::fromUtf8(kind.name)).arg(code);
                m.unit = QString::fromUtf8(kind.unit);
            }
            // The row for a code the catalogue lacked, so matname then names all 300 codes.
            matname.add({code, m.name, m.unit});
        }
        // Range choice: a fixed range by code first, else a range by unit (t, m3, kg), else the
        // kind's own range.
        double lo = kind.lo, hi = kind.hi;
        if (const auto fixed = fixedRanges.find(code); fixed != fixedRanges.end()) {
            lo = fixed->second.first;
            hi = fixed->second.second;
        } else if (m.unit == QStringLiteral("t")) {
            lo = 2000, hi = 6000;
        } else if (m.unit == QStringLiteral("m3")) {
            lo = 60, hi = 1600;
        } else if (m.unit == QStringLiteral("kg")) {
            lo = 1, hi = 30;
        }
        // Ranges with an upper bound below 10 get three decimals: code 3, whose range is 0.55 to
        // 0.85, gets three, code 44 gets two.
        m.yuanjia = rng.amount(lo, hi, hi < 10 ? 3 : 2);
        // A whole number from 0 to 60.
        m.yju = rng.between(0, 60);
        // With yju 0 no draw is made and yja is 0; otherwise it lies between 0.05% and 0.2% of
        // yuanjia, with four decimals.
        m.yja = m.yju == 0 ? 0 : rng.amount(m.yuanjia * 0.0005, m.yuanjia * 0.002, 4);
        // 2 with chance 0.5, 2.2 with 0.25 and 3 with 0.25.
        m.cgf = rng.chance(0.5) ? 2 : (rng.chance(0.5) ? 2.2 : 3);
        // Stored in memory so later writers (mixes, material list) use the same price.
        m.budgetPrice = budgetPrice(m);
        // Taken before the push, so the index equals the material's position.
        ref.materialIndex[code] = ref.materials.size();
        ref.materials.push_back(m);
    }

    // Building quotas draw from this list with chance 0.6, the rest from quotaMaterials.
    ref.buildingCommon = {5,  7,  8,  9,  10, 11, 12, 13, 16,  17,  21,  22,
                          27, 28, 31, 44, 72, 80, 90, 91, 104, 105, 106, 107};
    // The same role for installation quotas.
    ref.installCommon = {3,   5,   7,   9,   100, 101, 102, 103, 104, 110,
                         111, 112, 120, 121, 122, 123, 124, 125, 126};
    // Fuel other than water and power comes into the unit prices through the machines only.
    for (int code : materialCodes())
        if (code != 1 && code != 2 && code != 4 && code != 6) ref.quotaMaterials.push_back(code);
}

// A group of four machine names sharing one code range, one unit and one main fuel.
struct Family {
    // Machine codes of the family are first + 1, first + 2 and on, skipping codes already present.
    int first;  // code of the family's first machine minus one
    const char* names[4];
    const char* unit;
    // Index 1 to 6 into the machine's six consumption fields m1 to m6.
    int fuel;  // the material 1 to 6 it consumes most
};

// makeMachines takes families in turn, so each gets about an eighth of the new machines.
const std::vector<Family>& machineFamilies() {
    static const std::vector<Family> families = {
        {1000, {"单斗挖掘机 液压", "推土机", "装载机 轮胎式", "振动碾 自行式"}, "台时", 2},
        {2000, {"混凝土搅拌机", "混凝土泵", "振动器 插入式", "混凝土搅拌楼"}, "台时", 3},
        {3000, {"自卸汽车", "载重汽车", "机动翻斗车", "混凝土搅拌车"}, "台时", 2},
        {4000, {"汽车起重机", "门座式起重机", "塔式起重机", "卷扬机 单筒慢速"}, "台时", 2},
        {5000, {"颚式破碎机", "圆振动筛", "棒磨机", "胶带输送机"}, "台时", 3},
        {6000, {"地质钻机", "风钻 手持式", "灌浆泵 中压", "潜孔钻 液压履带式"}, "台时", 3},
        {7000, {"绞吸式挖泥船", "拖轮", "泥驳", "机艇"}, "艘时", 2},
        {9000, {"电焊机 交流", "空气压缩机 移动式", "车床", "离心水泵 单级"}, "台时", 3},
    };
    return families;
}

// A consumption amount with one decimal; the range depends on which of the six consumption fields
// it goes to.
double machineConsumption(Rng& rng, int fuel) {
    switch (fuel) {
        // Indexes 1 and 2 share a range.
        case 1:
        case 2:
            return rng.amount(2, 40, 1);
        case 3:
            return rng.amount(1, 120, 1);
        case 4:
            return rng.amount(50, 300, 1);
        // Indexes 5 and 6, and any other value, take the smallest range.
        default:
            return rng.amount(0.5, 10, 1);
    }
}

// Reads the codes tde already holds, keeps them in ref.machines except 9999, then adds generated
// machines family by family until there are kStandardMachines.
void makeMachines(Rng& rng, Database& shared, Reference& ref) {
    std::set<int> present;
    {
        // Every existing code is remembered so a generated code never duplicates it.
        zv::Query query = shared.exec(QStringLiteral("SELECT nn FROM tde ORDER BY rowid"));
        while (query.next()) {
            const int code = query.value(0).toInt();
            present.insert(code);
            // 9999 stays in tde but is never picked as a quota's machine.
            if (code != kMachinesPercent) ref.machines.push_back(code);
        }
    }
    // The tde fields in the order the values are added below; the six m fields follow day1.
    QStringList fields = {QStringLiteral("nn"),     QStringLiteral("name"),  QStringLiteral("unit"),
                          QStringLiteral("zhejiu"), QStringLiteral("xiuli"), QStringLiteral("anchai"),
                          QStringLiteral("day1")};
    for (int i = 1; i <= 6; ++i) fields << QStringLiteral("m%1").arg(i);
    fields << QStringLiteral("qita");
    // Prepared after the read, on the same database.
    Inserter tde(shared, QStringLiteral("tde"), fields);

    const auto& families = machineFamilies();
    // The next offset per family, starting at 1.
    std::vector<int> nextIndex(families.size(), 1);
    // The family of the next machine, rotating.
    size_t family = 0;
    // The count includes the shipped machines, so fewer are generated when tde already holds many.
    while (ref.machines.size() < static_cast<size_t>(kStandardMachines)) {
        const Family& f = families[family];
        // Worked case: for first 1000, if 1001 is already present the loop moves on to 1002, and
        // the offset keeps rising for later machines of that family.
        int code = f.first + nextIndex[family]++;
        while (present.count(code)) code = f.first + nextIndex[family]++;
        present.insert(code);
        ref.machines.push_back(code);
        // Round robin: machine after machine the families alternate.
        family = (family + 1) % families.size();

        // One of the family's four names, with the code added below.
        const QString base = QString::fromUtf8(f.names[rng.between(0, 3)]);
        // Some names run past the 20 characters that the machine costs keep.
        const QString name =
            rng.chance(0.1)
                ? QStringLiteral("%1 %2型 加长规格说明文字%3").arg(base).arg(code).arg(rng.between(1, 99))
                : QStringLiteral("%1 %2型").arg(base).arg(code);
        // All six consumptions start at 0.
        std::array<QVariant, 6> use = {0, 0, 0, 0, 0, 0};
        // The family's main fuel gets a consumption; f.fuel is 1 to 6, so the index is 0 to 5.
        use[static_cast<size_t>(f.fuel - 1)] = machineConsumption(rng, f.fuel);
        // One in five machines also consumes another of the six; if it draws the main fuel, that
        // value is replaced.
        if (rng.chance(0.2)) {
            const int other = rng.between(1, 6);
            use[static_cast<size_t>(other - 1)] = machineConsumption(rng, other);
        }
        // zhejiu, xiuli and anchai get two-decimal amounts; day1 is 0 for 15% of machines; qita is
        // non-zero for 30%.
        tde.add({code, name, QString::fromUtf8(f.unit), rng.amount(0.2, 160, 2), rng.amount(0.2, 150, 2),
                 rng.amount(0, 10, 2), rng.chance(0.15) ? 0.0 : rng.amount(0.5, 3, 1), use[0], use[1], use[2],
                 use[3], use[4], use[5], rng.chance(0.3) ? rng.amount(0.1, 5, 2) : 0.0});
    }
}

// ---------------------------------------------------------------------------------------------------
// Quotas.

struct Chapter {
    // Written as the title stem of quotas.
    const char* title;
    // Written to the method field of building quotas; empty for installation chapters.
    const char* method;
    // Each quota takes one of the two.
    const char* units[2];
};

// Chapter numbers are 1-based indexes into this list; chapter 1, 3, 4 and 8 get special treatment
// in makeBuildingQuota.
const std::vector<Chapter>& buildingChapters() {
    static const std::vector<Chapter> chapters = {
        {"土方开挖", "挖掘机挖装，自卸汽车运输", {"m3", "m3"}},
        {"石方开挖", "风钻钻孔，爆破开挖", {"m3", "m3"}},
        {"砌石工程", "人工砌筑，砂浆拌制", {"m3", "m3"}},
        {"混凝土浇筑", "混凝土浇筑，振捣养护", {"m3", "m2"}},
        {"模板工程", "模板制作安装拆除", {"m2", "m2"}},
        {"砂石备料", "筛分冲洗，堆存", {"t", "m3"}},
        {"钻孔灌浆", "钻孔，制浆灌浆", {"m", "根"}},
        {"疏浚工程", "挖泥船挖泥，管道输送", {"m3", "m3"}},
        {"其他工程", "人工施工", {"m3", "m2"}},
    };
    return chapters;
}

// Fourteen chapters; chapter numbers index this list from 1.
const std::vector<Chapter>& installChapters() {
    static const std::vector<Chapter> chapters = {
        {"水轮机安装", "", {"台", "t"}},      {"发电机安装", "", {"台", "t"}},
        {"水泵安装", "", {"台", "台"}},       {"进水阀安装", "", {"台", "t"}},
        {"调速系统安装", "", {"台", "套"}},   {"辅助设备安装", "", {"台", "套"}},
        {"电气设备安装", "", {"台", "套"}},   {"变电设备安装", "", {"台", "台"}},
        {"通信设备安装", "", {"套", "项"}},   {"电气调整", "", {"系统", "项"}},
        {"起重设备安装", "", {"台", "t"}},    {"闸门安装", "", {"t", "t"}},
        {"压力钢管制作安装", "", {"t", "t"}}, {"设备运输", "", {"t", "项"}},
    };
    return chapters;
}

// The distinct material and machine lines a set of resource codes fills after the merge; percent
// items of one code merge into one line.
struct LineCount {
    // Sets, so a code repeated across quota lines or a repeated quota counts once.
    std::set<int> materials, machines;
    // The number of merged lines a unit price fills, compared with the result table's slots.
    size_t size() const { return materials.size() + machines.size(); }
    // Code 0 (a placeholder left without its mix) counts as a material line; code 1000 is dropped.
    void add(int code) {
        if (code < kNeither)
            materials.insert(code);
        else if (code > kNeither)
            machines.insert(code);
    }
};

// For quotas of the project's own tables, 40% of machines come from the project: supplementary
// machines with chance 0.24 overall, groups 0.16, standard machines 0.6.
int pickMachine(Rng& rng, const Reference& ref, bool supplementary) {
    if (supplementary && rng.chance(0.4))
        return rng.chance(0.6) ? rng.pick(ref.suppMachines) : rng.pick(ref.groups);
    return rng.pick(ref.machines);
}

// Adds distinct codes from a source until count are there.
void addDistinct(std::vector<Resource>& lines, std::set<int>& used, int count, Rng& rng,
                 const std::function<int()>& pickCode, const std::function<double(int)>& quantity) {
    // Stops after count * 10 draws even if fewer codes were added, so a small source or one
    // already largely used can yield fewer lines than asked.
    for (int tries = 0; count > 0 && tries < count * 10; ++tries) {
        const int code = pickCode();
        // A duplicate is skipped without drawing a quantity; used is shared between the material
        // and machine calls of one quota, so a code never appears twice.
        if (!used.insert(code).second) continue;
        lines.push_back({code, quantity(code)});
        // Worked case: count 3 ends after the third new code or after 30 draws.
        --count;
    }
}

// Quantities scaled by unit: volumes 0.5 to 120, tonnes 0.05 to 8, other units 0.5 to 600.
double buildingQuantity(Rng& rng, const Reference& ref, int code) {
    const Material& m = ref.materials[ref.materialIndex.at(code)];
    if (m.unit == QStringLiteral("m3")) return rng.amount(0.5, 120, 2);
    if (m.unit == QStringLiteral("t")) return rng.amount(0.05, 8, 3);
    return rng.amount(0.5, 600, 2);
}

// Draws one quota of a building chapter (1 to 9); supplementary quotas may name the project's
// machines and groups.
Quota makeBuildingQuota(Rng& rng, const Reference& ref, int chapter, const QString& number,
                        bool supplementary) {
    // chapter - 1 indexes the chapter list.
    const Chapter& c = buildingChapters()[static_cast<size_t>(chapter - 1)];
    Quota q;
    q.number = number;
    // One of the chapter's two units.
    q.unit = QString::fromUtf8(c.units[rng.between(0, 1)]);
    // Chapter 8 always 10000; otherwise 100 with chance 0.8, 1 with 0.1, 10 with 0.05 and 1000
    // with 0.05.
    q.unitc = chapter == 8 ? 10000
                           : (rng.chance(0.8) ? 100 : (rng.chance(0.5) ? 1 : (rng.chance(0.5) ? 10 : 1000)));
    // A zero scale makes all four day values 0 in chapter 8, though the draws still happen.
    const double scale = chapter == 8 ? 0 : 1;
    // day1 is non-zero for half the quotas, day2 for 40%; day3 and day4 are always drawn.
    q.day = {rng.chance(0.5) ? rng.amount(0, 40, 1) * scale : 0,
             rng.chance(0.4) ? rng.amount(0, 80, 1) * scale : 0, rng.amount(0, 600, 1) * scale,
             rng.amount(1, 900, 1) * scale};

    // Codes already on this quota, shared by both addDistinct calls.
    std::set<int> used;
    // One quota in a hundred has no resource lines at all; the draws above are still made.
    if (rng.chance(0.01)) return q;  // labour only

    // Mixes first, as the books list them.
    const bool concrete = chapter == 4 ? rng.chance(0.85) : rng.chance(0.08);
    // Chapter 3 gets mortar with chance 0.6, others 0.08; concrete likewise 0.85 in chapter 4.
    const bool mortar = chapter == 3 ? rng.chance(0.6) : rng.chance(0.08);
    // Mix lines come before all others, so truncation to the result slots removes them last.
    if (concrete) {
        q.lines.push_back({kConcrete, rng.amount(100, 112, 1)});
        q.concrete = true;
    }
    // A quota may name both placeholders.
    if (mortar) {
        q.lines.push_back({kMortar, rng.amount(20, 40, 1)});
        q.mortar = true;
    }

    // Chapters 1 and 8 may have no materials; others have 1 to 5.
    const int materialCount = chapter == 1 || chapter == 8 ? rng.between(0, 2) : rng.between(1, 5);
    // Materials come 60% from the common building list; addDistinct may add fewer than
    // materialCount.
    addDistinct(
        q.lines, used, materialCount, rng,
        [&] { return rng.chance(0.6) ? rng.pick(ref.buildingCommon) : rng.pick(ref.quotaMaterials); },
        [&](int code) { return buildingQuantity(rng, ref, code); });
    // The percent line depends on the count asked for, not on how many were added.
    if (materialCount > 0 && rng.chance(0.7)) {
        q.lines.push_back({kMaterialsPercent, rng.amount(0.5, 5, 1)});
        // The same percent item twice in a quota adds up.
        if (rng.chance(0.01)) q.lines.push_back({kMaterialsPercent, rng.amount(0.5, 2, 1)});
    }
    // Independent of materials: a quarter of quotas get the sundries percent.
    if (rng.chance(0.25)) q.lines.push_back({kSundriesPercent, rng.amount(1, 10, 1)});

    // Chapter 8 has 2 or 3 machines, chapter 1 at least one, others 0 to 4.
    const int machineCount = chapter == 8 ? rng.between(2, 3) : rng.between(chapter == 1 ? 1 : 0, 4);
    // Machine codes share the used set with the materials, though their ranges differ.
    addDistinct(
        q.lines, used, machineCount, rng, [&] { return pickMachine(rng, ref, supplementary); },
        [&](int) { return rng.amount(0.2, 150, 2); });
    // Appears only when machines were asked for.
    if (machineCount > 0 && rng.chance(0.6)) q.lines.push_back({kMachinesPercent, rng.amount(1, 20, 1)});
    // Code 1000 is neither material nor machine and must come to nothing.
    if (rng.chance(0.005)) q.lines.push_back({kNeither, rng.amount(1, 3, 1)});
    // Lines in draw order; writers may pop trailing ones to fit the slots.
    return q;
}

// Draws one installation quota of chapter 1 to 14; maxLines is the result table's slot count and
// bounds the lines through room.
Quota makeInstallQuota(Rng& rng, const Reference& ref, int chapter, const QString& number, bool supplementary,
                       int maxLines) {
    // chapter - 1 indexes the installation chapter list.
    const Chapter& c = installChapters()[static_cast<size_t>(chapter - 1)];
    Quota q;
    q.number = number;
    // With chance 0.08 the quota is a rate quota and returns with no lines.
    if (rng.chance(0.08)) {
        // Rates in percent of the equipment price; the resource lines are never read.
        q.rateForm = true;
        // Rate quotas have unit 项 and unitc 1 whatever the chapter.
        q.unit = QStringLiteral("项");
        q.unitc = 1;
        // day3 is 0 for half of them.
        q.day = {rng.amount(1, 15, 1), rng.amount(0.5, 10, 1), rng.chance(0.5) ? rng.amount(0.5, 5, 1) : 0,
                 rng.amount(0.2, 5, 1)};
        return q;
    }
    // One of the chapter's two units.
    q.unit = QString::fromUtf8(c.units[rng.between(0, 1)]);
    // 1 with chance 0.85, 10 and 100 with 0.075 each.
    q.unitc = rng.chance(0.85) ? 1 : (rng.chance(0.5) ? 10 : 100);
    // One factor from 0.05 to 1 scales all four day values, so a quota is small or large as a
    // whole.
    const double size = rng.amount(0.05, 1, 2);
    q.day = {rng.amount(0, 300, 1) * size, rng.amount(0, 1500, 1) * size, rng.amount(10, 3000, 1) * size,
             rng.amount(0, 600, 1) * size};

    std::set<int> used;
    // Five percent items may join; the rest of the slots take materials and machines.
    const int room = std::min(kBookPairs, maxLines) - 5;
    // Worked case: with 40 slots room is min(26, 40) - 5 = 21 and materials number 1 to 12; with
    // the least slots generate accepts, 10, room is 5 and exactly one material is asked.
    const int materialCount = rng.between(1, std::min(12, room - 4));
    // Materials come 60% from the common installation list.
    addDistinct(
        q.lines, used, materialCount, rng,
        [&] { return rng.chance(0.6) ? rng.pick(ref.installCommon) : rng.pick(ref.quotaMaterials); },
        [&](int) { return rng.amount(0.1, 400, 2); });
    // The labour-based material item appears in 60% of quotas.
    if (rng.chance(0.6)) q.lines.push_back({kMaterialsOnLabour, rng.amount(3, 30, 1)});
    if (rng.chance(0.2)) q.lines.push_back({kMaterialsPercent, rng.amount(0.5, 5, 1)});
    if (rng.chance(0.15)) q.lines.push_back({kSundriesPercent, rng.amount(1, 8, 1)});
    // Machines take what room the materials left, at most 6; with room 21 and 12 materials, 0 to
    // 6.
    const int machineCount = rng.between(0, std::min(6, room - materialCount));
    addDistinct(
        q.lines, used, machineCount, rng, [&] { return pickMachine(rng, ref, supplementary); },
        [&](int) { return rng.amount(0.5, 300, 2); });
    // The labour-based machine item, in half of the quotas.
    if (rng.chance(0.5)) q.lines.push_back({kMachinesOnLabour, rng.amount(2, 20, 1)});
    // Only when machines were asked for.
    if (machineCount > 0 && rng.chance(0.15)) q.lines.push_back({kMachinesPercent, rng.amount(1, 10, 1)});
    // The neither-code line, in one quota of two hundred.
    if (rng.chance(0.005)) q.lines.push_back({kNeither, rng.amount(1, 3, 1)});
    return q;
}

// Numbers of the quotas a shipped book already holds, upper-cased; the writers test generated
// numbers against this set.
std::set<QString> existingNumbers(Database& book, const QString& table) {
    std::set<QString> numbers;
    // The table name is quoted, since it comes from the caller.
    zv::Query query = book.exec(QStringLiteral("SELECT number FROM %1").arg(Database::quoteName(table)));
    while (query.next()) numbers.insert(query.value(0).toString().toUpper());
    return numbers;
}

// Code and quantity for each of the first lines, then `unused` for both fields of every further
// pair; the books take null, the supplementary tables 0.
QVariantList pairValues(const Quota& q, int pairs, const QVariant& unused) {
    QVariantList values;
    for (int i = 0; i < pairs; ++i) {
        // Worked case: 3 lines and 26 pairs give 6 values from the lines and 46 unused ones.
        if (i < static_cast<int>(q.lines.size())) {
            values << q.lines[static_cast<size_t>(i)].code << q.lines[static_cast<size_t>(i)].quantity;
        } else {
            values << unused << unused;
        }
    }
    return values;
}

// Takes one draw, so every title costs the stream one number.
QString quotaTitle(Rng& rng, const char* stem, int index) {
    return QStringLiteral("%1 规格%2 类别%3").arg(QString::fromUtf8(stem)).arg(index).arg(rng.between(1, 12));
}

// Writes kBuildingQuotasPerBook quotas into the book's de table and returns them in written order
// for the unit prices to choose from.
std::vector<Quota> writeBuildingBook(Rng& rng, Database& book, const Reference& ref, int maxLines) {
    // Read before any insert, so only the shipped quotas are avoided.
    const std::set<QString> taken = existingNumbers(book, QStringLiteral("de"));
    // Thirteen fixed fields, then 26 pairs; the values below follow this order.
    Inserter de(book, QStringLiteral("de"),
                withPairs({QStringLiteral("number"), QStringLiteral("title"), QStringLiteral("method"),
                           QStringLiteral("syfw"), QStringLiteral("gznr"), QStringLiteral("tip"),
                           QStringLiteral("unit"), QStringLiteral("unitc"), QStringLiteral("kindt"),
                           QStringLiteral("day1"), QStringLiteral("day2"), QStringLiteral("day3"),
                           QStringLiteral("day4")},
                          kBookPairs));
    std::vector<Quota> quotas;
    // Nine chapters, cycled through by i.
    const int chapters = static_cast<int>(buildingChapters().size());
    for (int i = 0; i < kBuildingQuotasPerBook; ++i) {
        // Worked case: i = 10 gives chapter 2 and index 2, number "20002"; indexes run to 334.
        const int chapter = 1 + i % chapters;
        int index = 1 + i / chapters;
        // Captures index by reference, so a bumped index changes the number.
        auto numberOf = [&] { return QStringLiteral("%1%2").arg(chapter).arg(index, 4, 10, QChar(u'0')); };
        QString number = numberOf();
        // Clear of the sample quotas the shipped book already holds.
        while (taken.count(number)) {
            // A taken number moves up by 5000, "10001" to "15001", keeping four digits while
            // indexes stay below 5000.
            index += 5000;
            number = numberOf();
        }
        // The quota is cut to the result slots before kindt is written, so kindt equals the stored
        // pairs.
        Quota q = makeBuildingQuota(rng, ref, chapter, number, false);
        while (static_cast<int>(q.lines.size()) > maxLines) q.lines.pop_back();
        const Chapter& c = buildingChapters()[static_cast<size_t>(chapter - 1)];
        // A few quotas without a method empty the method text of their unit prices.
        const QVariant method = rng.chance(0.01) ? QVariant() : QVariant(QString::fromUtf8(c.method));
        // kindt is the number of lines; tip is empty for 70% of quotas.
        QVariantList values = {q.number,
                               quotaTitle(rng, c.title, index),
                               method,
                               QStringLiteral("%1，一般部位").arg(QString::fromUtf8(c.title)),
                               QStringLiteral("准备、施工、清理"),
                               rng.chance(0.7) ? QVariant() : QVariant(QStringLiteral("按设计要求调整")),
                               q.unit,
                               q.unitc,
                               static_cast<int>(q.lines.size()),
                               q.day[0],
                               q.day[1],
                               q.day[2],
                               q.day[3]};
        // The fixed values plus 52 pair values, matching the 65 fields.
        de.add(values + pairValues(q, kBookPairs, QVariant()));
        // Kept in the same order as written, so Books and the table agree.
        quotas.push_back(std::move(q));
    }
    return quotas;
}

// Writes kInstallQuotasPerBook quotas into anzh and returns them; lines were bounded inside
// makeInstallQuota, so nothing is cut here.
std::vector<Quota> writeInstallBook(Rng& rng, Database& book, const Reference& ref, int maxLines) {
    // The shipped installation quotas to avoid.
    const std::set<QString> taken = existingNumbers(book, QStringLiteral("anzh"));
    // Thirteen fixed fields, bj among them, then 26 pairs.
    Inserter anzh(book, QStringLiteral("anzh"),
                  withPairs({QStringLiteral("number"), QStringLiteral("title"), QStringLiteral("syfw"),
                             QStringLiteral("gznr"), QStringLiteral("tip"), QStringLiteral("unit"),
                             QStringLiteral("unitc"), QStringLiteral("bj"), QStringLiteral("kindt"),
                             QStringLiteral("day1"), QStringLiteral("day2"), QStringLiteral("day3"),
                             QStringLiteral("day4")},
                            kBookPairs));
    std::vector<Quota> quotas;
    const int chapters = static_cast<int>(installChapters().size());
    // Fourteen chapters cycled, indexes up to 72.
    for (int i = 0; i < kInstallQuotasPerBook; ++i) {
        const int chapter = 1 + i % chapters;
        int index = 1 + i / chapters;
        auto numberOf = [&] {
            // Worked case: chapter 3, index 7 gives "03007".
            return QStringLiteral("%1%2").arg(chapter, 2, 10, QChar(u'0')).arg(index, 3, 10, QChar(u'0'));
        };
        QString number = numberOf();
        while (taken.count(number)) {
            // A taken number moves up by 100: "01001" becomes "01101".
            index += 100;
            number = numberOf();
        }
        Quota q = makeInstallQuota(rng, ref, chapter, number, false, maxLines);
        const Chapter& c = installChapters()[static_cast<size_t>(chapter - 1)];
        // Rate quotas get a tip text and bj "%"; other quotas leave both null.
        QVariantList values = {q.number,
                               quotaTitle(rng, c.title, index),
                               QStringLiteral("%1，设备本体及附件").arg(QString::fromUtf8(c.title)),
                               QStringLiteral("开箱检查、安装、调整试验"),
                               q.rateForm ? QVariant(QStringLiteral("按设备原价的百分率计算")) : QVariant(),
                               q.unit,
                               q.unitc,
                               q.rateForm ? QVariant(QStringLiteral("%")) : QVariant(),
                               static_cast<int>(q.lines.size()),
                               q.day[0],
                               q.day[1],
                               q.day[2],
                               q.day[3]};
        // Unused pairs stay null in the books.
        anzh.add(values + pairValues(q, kBookPairs, QVariant()));
        quotas.push_back(std::move(q));
    }
    return quotas;
}

// The line slots a result table offers: its "nm" fields.
int resultSlots(Database& project, const QString& table) {
    if (!project.hasTable(table)) return kDefaultResultSlots;
    // Compiled once for all calls.
    static const QRegularExpression slot(QStringLiteral("^nm\\d+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    // Only names are looked at; types are ignored.
    for (const auto& [name, type] : project.columns(table))
        if (slot.match(name).hasMatch()) ++count;
    return count > 0 ? count : kDefaultResultSlots;
}

// ---------------------------------------------------------------------------------------------------
// The project.

void writeMaterialList(Database& project, const Reference& ref) {
    // The project's material list in the order of ref.materials, which is rising code order.
    Inserter list(
        project, QStringLiteral("jcailiao1"),
        {QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("yuanjia"),
         QStringLiteral("yju"), QStringLiteral("yja"), QStringLiteral("cgf"), QStringLiteral("price1"),
         QStringLiteral("price2"), QStringLiteral("price3"), QStringLiteral("price4")});
    // Rising codes: the fixed materials 1 to 15 come first, as the rebuild leaves them. The prices
    // are those 计算材料 gives, so the unit prices can run without it.
    for (const Material& m : ref.materials) {
        // The same three rounded parts as budgetPrice, stored as price1 to price3, with price4 the
        // total.
        const double p1 = round3(m.yuanjia);
        const double p2 = round3(m.yju * m.yja);
        const double p3 = round3((p1 + p2) * m.cgf / 100);
        list.add({m.code, m.name, m.unit, m.yuanjia, m.yju, m.yja, m.cgf, p1, p2, p3, m.budgetPrice});
    }
}

// Writes concrete mixes 701 to 740 and mortar mixes 751 to 770 into hnt, storing each component's
// quantity, price and rounded amount, and records the numbers in ref.
void writeMixes(Rng& rng, Database& project, Reference& ref) {
    // After nn, name and the cement code come six components with three fields each, then the
    // total price.
    QStringList fields = {QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("shuinih")};
    for (const char* part : {"shuini", "sha", "shi", "water", "fen", "wai"})
        for (int k = 1; k <= 3; ++k) fields << QStringLiteral("%1%2").arg(QString::fromLatin1(part)).arg(k);
    // The mix's total, the sum of the six amounts.
    fields << QStringLiteral("price");
    Inserter hnt(project, QStringLiteral("hnt"), fields);

    // A lookup of a material's in-memory price; at() throws for an unknown code.
    auto price = [&](int code) { return ref.materials[ref.materialIndex.at(code)].budgetPrice; };
    // The template's base prices of sand and stone cap the mix components, as 计算混凝土 does.
    const double sandPrice = std::min(price(10), 70.0);
    // Sand and stone prices are capped at 70 each: a price of 85 counts as 70.
    const double stonePrice = std::min(price(11), 70.0);
    // Cement 76 appears three times in seven, 74 twice, 72 and 78 once, which weights the draw.
    const std::vector<int> cements = {74, 74, 76, 76, 76, 72, 78};
    const std::vector<int> grades = {10, 15, 20, 25, 30, 35, 40};
    const std::vector<int> mortarGrades = {5, 7, 10, 15, 20};

    // Seventy numbers are visited; 741 to 750 are skipped, leaving 40 concrete and 20 mortar
    // mixes.
    for (int n = 701; n <= 770; ++n) {
        const bool concrete = n <= 740;
        // The skip comes before any draw, so the gap takes no numbers from the stream.
        if (!concrete && n < 751) continue;
        // A cement is drawn for mortar too and stored as shuinih.
        const int cement = rng.pick(cements);
        const QString name =
            concrete
                ? QStringLiteral("C%1混凝土 %2级配 %3号").arg(rng.pick(grades)).arg(rng.between(1, 4)).arg(n)
                : QStringLiteral("M%1水泥砂浆 %2号").arg(rng.pick(mortarGrades)).arg(n);
        // Quantities of cement, sand, stone, water and two optional parts; mortar has no stone and
        // neither optional part.
        const double q[6] = {rng.amount(0.2, 0.42, 3),
                             concrete ? rng.amount(0.38, 0.6, 2) : rng.amount(1.05, 1.15, 2),
                             concrete ? rng.amount(0.7, 1.05, 2) : 0.0,
                             rng.amount(0.125, 0.19, 3),
                             concrete && rng.chance(0.2) ? rng.amount(40, 70, 0) : 0.0,
                             concrete && rng.chance(0.2) ? rng.amount(0.5, 1.2, 2) : 0.0};
        // Prices in the same order: the drawn cement, capped sand and stone, then materials 5, 14
        // and 15.
        const double p[6] = {price(cement), sandPrice, stonePrice, price(5), price(14), price(15)};
        // Values start with number, name and cement, then take three per component.
        QVariantList values = {n, name, cement};
        double total = 0;
        for (int k = 0; k < 6; ++k) {
            // A zero quantity gives an amount of 0; otherwise round3 of the product, e.g. 0.3 *
            // 350 = 105.
            const double amount = q[k] == 0 ? 0 : round3(q[k] * p[k]);
            // The total adds rounded amounts, so it matches the stored parts.
            total += amount;
            values << q[k] << p[k] << amount;
        }
        values << total;
        // The row is written before the number is recorded in ref.
        hnt.add(values);
        (concrete ? ref.concreteMixes : ref.mortarMixes).push_back(n);
    }
}

// Writes the project's 40 supplementary machines and 20 machine groups, and records their codes in
// ref for pickMachine and the groups.
void writeSupplementaryMachines(Rng& rng, Database& project, Reference& ref) {
    // The same fields as the standard machine table tde.
    QStringList fields = {QStringLiteral("nn"),     QStringLiteral("name"),  QStringLiteral("unit"),
                          QStringLiteral("zhejiu"), QStringLiteral("xiuli"), QStringLiteral("anchai"),
                          QStringLiteral("day1")};
    for (int i = 1; i <= 6; ++i) fields << QStringLiteral("m%1").arg(i);
    fields << QStringLiteral("qita");
    // Prepared on the project, not on the shared database.
    Inserter bujjixie(project, QStringLiteral("bujjixie"), fields);
    for (int i = 1; i <= kSupplementaryMachines; ++i) {
        // Codes 8001 to 8040.
        const int code = 8000 + i;
        // Main fuel is index 2 or 3, equally likely.
        const int fuel = rng.chance(0.5) ? 2 : 3;
        // Doubles, all 0 except the main fuel.
        std::array<double, 6> use{};
        use[static_cast<size_t>(fuel - 1)] = machineConsumption(rng, fuel);
        // Columns follow the field list: three cost amounts, day1, six consumptions and qita.
        bujjixie.add({code, QStringLiteral("补充机械 %1").arg(code), QStringLiteral("台时"),
                      rng.amount(1, 120, 2), rng.amount(1, 100, 2), rng.amount(0, 8, 2),
                      rng.amount(0.5, 2.7, 1), use[0], use[1], use[2], use[3], use[4], use[5],
                      rng.chance(0.3) ? rng.amount(0.1, 4, 2) : 0.0});
        ref.suppMachines.push_back(code);
    }

    // Group rows: four fixed fields and six member pairs.
    Inserter groups(project, QStringLiteral("bujjixiezushi"),
                    withPairs({QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("unit"),
                               QStringLiteral("kindt")},
                              kGroupMembers));
    // Member counts drawn per member; 1 is twice as likely as each other value.
    const std::vector<double> counts = {1, 1, 2, 3, 0.5, 1.5};
    for (int i = 1; i <= kMachineGroups; ++i) {
        // Codes 8501 to 8520.
        const int code = 8500 + i;
        // Two to six members; kindt holds this count.
        const int members = rng.between(2, kGroupMembers);
        QVariantList values = {code, QStringLiteral("机械组 %1").arg(code), QStringLiteral("组时"), members};
        std::set<int> used;
        for (int f = 1; f <= kGroupMembers; ++f) {
            if (f > members) {
                // Pairs beyond the members hold 0 and 0.
                values << 0 << 0;
                continue;
            }
            int member = 0;
            // Draws until a new member, so a group never lists a machine twice; 30% of draws come
            // from the supplementary machines.
            do {
                member = rng.chance(0.3) ? rng.pick(ref.suppMachines) : rng.pick(ref.machines);
            } while (!used.insert(member).second);
            // The member code and its count.
            values << member << rng.pick(counts);
        }
        groups.add(values);
        // Recorded after the row, for pickMachine.
        ref.groups.push_back(code);
    }
}

// Writes B001 to B200 into bujde, cut to the result slots like the book quotas, and returns them.
std::vector<Quota> writeSupplementaryBuildingQuotas(Rng& rng, Database& project, const Reference& ref,
                                                    int maxLines) {
    Inserter bujde(project, QStringLiteral("bujde"),
                   withPairs({QStringLiteral("number"), QStringLiteral("method"), QStringLiteral("unit"),
                              QStringLiteral("unitc"), QStringLiteral("day1"), QStringLiteral("day2"),
                              QStringLiteral("day3"), QStringLiteral("day4"), QStringLiteral("kindt")},
                             kBujdePairs));
    std::vector<Quota> quotas;
    for (int i = 1; i <= kSupplementaryBuildingQuotas; ++i) {
        // Chapters 1 to 9 in turn.
        const int chapter = 1 + (i - 1) % static_cast<int>(buildingChapters().size());
        // supplementary is true, so these quotas may name the project's machines and groups.
        Quota q =
            makeBuildingQuota(rng, ref, chapter, QStringLiteral("B%1").arg(i, 3, 10, QChar(u'0')), true);
        while (static_cast<int>(q.lines.size()) > maxLines) q.lines.pop_back();
        // kindt comes last here, after the four day values.
        QVariantList values = {q.number,
                               QString::fromUtf8(buildingChapters()[static_cast<size_t>(chapter - 1)].method),
                               q.unit,
                               q.unitc,
                               q.day[0],
                               q.day[1],
                               q.day[2],
                               q.day[3],
                               static_cast<int>(q.lines.size())};
        // Unused pairs keep the table's 0, as the supplementary quota editor leaves them.
        bujde.add(values + pairValues(q, kBujdePairs, 0));
        // Kept in the order written.
        quotas.push_back(std::move(q));
    }
    return quotas;
}

// Writes A001 to A100 into buade and returns them.
std::vector<Quota> writeSupplementaryInstallQuotas(Rng& rng, Database& project, const Reference& ref,
                                                   int maxLines) {
    Inserter buade(project, QStringLiteral("buade"),
                   withPairs({QStringLiteral("number"), QStringLiteral("type"), QStringLiteral("unit"),
                              QStringLiteral("unitc"), QStringLiteral("bj"), QStringLiteral("day1"),
                              QStringLiteral("day2"), QStringLiteral("day3"), QStringLiteral("day4"),
                              QStringLiteral("kindt")},
                             kBuadePairs));
    std::vector<Quota> quotas;
    for (int i = 1; i <= kSupplementaryInstallQuotas; ++i) {
        // Chapters 1 to 14 in turn.
        const int chapter = 1 + (i - 1) % static_cast<int>(installChapters().size());
        // The lines are bounded by room inside makeInstallQuota.
        Quota q = makeInstallQuota(rng, ref, chapter, QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')), true,
                                   maxLines);
        // The chapter title goes to type; bj is "%" only for rate quotas.
        QVariantList values = {q.number,
                               QString::fromUtf8(installChapters()[static_cast<size_t>(chapter - 1)].title),
                               q.unit,
                               q.unitc,
                               q.rateForm ? QVariant(QStringLiteral("%")) : QVariant(),
                               q.day[0],
                               q.day[1],
                               q.day[2],
                               q.day[3],
                               static_cast<int>(q.lines.size())};
        // Unused pairs hold 0, as in bujde.
        buade.add(values + pairValues(q, kBuadePairs, 0));
        quotas.push_back(std::move(q));
    }
    return quotas;
}

// Building unit prices take the last category with chance 0.03 and otherwise one of the first 13.
const std::vector<QString>& feeCategories() {
    static const std::vector<QString> texts = {
        QStringLiteral("01、枢纽土石方工程"),   QStringLiteral("02、枢纽砂石备料工程"),
        QStringLiteral("03、枢纽模板工程"),     QStringLiteral("04、枢纽混凝土浇筑工程"),
        QStringLiteral("05、枢纽基础处理工程"), QStringLiteral("06、枢纽其他工程"),
        QStringLiteral("07、河道土方工程"),     QStringLiteral("08、河道石方工程"),
        QStringLiteral("09、河道模板工程"),     QStringLiteral("10、河道混凝土浇筑工程"),
        QStringLiteral("11、河道基础处理工程"), QStringLiteral("12、河道疏浚工程"),
        QStringLiteral("13、河道其他工程"),     QStringLiteral("14、机电、金结安装工程"),
    };
    return texts;
}

// Coefficients as users type them: mostly 1, some products and a leading-point number.
const std::vector<QString>& coefficientTexts() {
    // Half the entries are "1", so about half the lines get coefficient 1; the others are
    // expressions as typed.
    static const std::vector<QString> texts = {
        QStringLiteral("1"),           QStringLiteral("1"),        QStringLiteral("1"),
        QStringLiteral("1"),           QStringLiteral("1"),        QStringLiteral("1.05*2"),
        QStringLiteral("0.8"),         QStringLiteral("1.1*1.05"), QStringLiteral("1.15"),
        QStringLiteral("(1+0.1)*0.9"), QStringLiteral(".5"),       QStringLiteral("2"),
    };
    return texts;
}

// Stems of building unit-price names; the number nn is appended.
const std::vector<QString>& workNames() {
    static const std::vector<QString> names = {
        QStringLiteral("土方开挖"),   QStringLiteral("石方开挖"), QStringLiteral("土石方填筑"),
        QStringLiteral("浆砌块石"),   QStringLiteral("干砌块石"), QStringLiteral("坝体混凝土"),
        QStringLiteral("闸墩混凝土"), QStringLiteral("平面模板"), QStringLiteral("钢筋制作安装"),
        QStringLiteral("帷幕灌浆"),   QStringLiteral("固结灌浆"), QStringLiteral("砂浆锚杆"),
        QStringLiteral("喷混凝土"),   QStringLiteral("河道疏浚"), QStringLiteral("围堰填筑"),
    };
    return names;
}

// Stems of installation unit-price names.
const std::vector<QString>& equipmentNames() {
    static const std::vector<QString> names = {
        QStringLiteral("水轮机"),     QStringLiteral("发电机"),     QStringLiteral("主变压器"),
        QStringLiteral("桥式起重机"), QStringLiteral("平板闸门"),   QStringLiteral("启闭机"),
        QStringLiteral("压力钢管"),   QStringLiteral("高压开关柜"), QStringLiteral("蝴蝶阀"),
        QStringLiteral("离心水泵"),   QStringLiteral("通信设备"),   QStringLiteral("电缆敷设"),
    };
    return names;
}

// A quota reference as the input window stores it: the book letter (now and then in lower case, or
// with blanks around) and the number; a supplementary quota by its number alone.
QString quotaRefText(Rng& rng, QChar book, const QString& number) {
    // A null letter means a supplementary quota, written as its number alone.
    if (book.isNull()) return number;
    // One reference in twenty has a lower-case letter.
    QString ref = (rng.chance(0.05) ? book.toLower() : book) + number;
    // One in a hundred gets a blank on each side.
    if (rng.chance(0.01)) ref = QStringLiteral(" %1 ").arg(ref);
    return ref;
}

// The book a unit-price line draws its quota from and the letter written before the number.
struct BookChoice {
    QChar letter;  // null for the project's supplementary quotas
    // Points into Books, which is complete before any unit price is written.
    const std::vector<Quota>* quotas;
};

// Splits [0, 1) three ways: with suppShare 0.15, r below 0.15 is supplementary, below 0.575 the G
// book, else the Y book.
BookChoice chooseBook(Rng& rng, const std::vector<Quota>& estimate, const std::vector<Quota>& budget,
                      const std::vector<Quota>& supplementary, double suppShare) {
    // One draw decides the book.
    const double r = rng.unit();
    if (r < suppShare) return {QChar(), &supplementary};
    if (r < suppShare + (1 - suppShare) / 2) return {QChar(u'G'), &estimate};
    return {QChar(u'Y'), &budget};
}

// One quota line of a building unit price as chosen, before it is written.
struct BuildingLine {
    // The quota reference text as written to the de field.
    QString ref;
    // Points into Books; set on every line written.
    const Quota* quota = nullptr;
    int concreteMix = 0;  // 0: the line names none
    // 0 when the line names no mortar mix.
    int mortarMix = 0;
};

// The merged lines a quota line adds, with its mixes put in for the placeholders.
void countLines(LineCount& count, const BuildingLine& line) {
    // Each quota line's code, with placeholders replaced by the line's mixes, goes into the count.
    for (const Resource& r : line.quota->lines) {
        int code = r.code;
        // A placeholder without a mix becomes code 0.
        if (code == kConcrete) code = line.concreteMix;
        // Mortar mixes are below 1000, so they count as materials.
        if (code == kMortar) code = line.mortarMix;
        count.add(code);
    }
}

// Writes kBuildingUnitPrices masters with five quota lines each, choosing lines so that the merged
// lines never exceed slotCount.
void writeBuildingUnitPrices(Rng& rng, Database& project, const Books& books, const Reference& ref,
                             int slotCount) {
    // Master rows: number, name and fee category.
    Inserter masters(project, QStringLiteral("jdanjiashuru1"),
                     {QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("fei")});
    // Detail rows: master id, quota reference, coefficient and the two mix numbers.
    Inserter lines(project, QStringLiteral("jdanjiashuru2"),
                   {QStringLiteral("nn"), QStringLiteral("de"), QStringLiteral("xs"), QStringLiteral("hnt"),
                    QStringLiteral("sha")});
    // Unit prices are numbered 1 to kBuildingUnitPrices; the part tables refer to these numbers.
    for (int nn = 1; nn <= kBuildingUnitPrices; ++nn) {
        // One of the first 13 categories, or the last with chance 0.03.
        const QString fei = rng.chance(0.03) ? feeCategories().back()
                                             : feeCategories()[static_cast<size_t>(rng.between(0, 12))];
        // Detail rows refer to the master by this insert id, not by nn.
        const qint64 id =
            masters.add({nn, QStringLiteral("%1 %2号").arg(rng.pick(workNames())).arg(nn), fei});

        // Merged lines of the lines accepted so far.
        LineCount count;
        // Accepted lines, the pool for repeats.
        std::vector<BuildingLine> chosen;
        // Every unit price gets five lines.
        for (int i = 0; i < kQuotaLinesPerUnitPrice; ++i) {
            // Declared outside the tries, so a rejected try leaves its value for the next one to
            // overwrite.
            BuildingLine line;
            // Set when the candidate keeps the merged count within the slots.
            bool fits = false;
            // At most 30 candidates per line.
            for (int tries = 0; tries < 30 && !fits; ++tries) {
                // After the first line, a tenth of candidates repeat an earlier line, mixes
                // included.
                if (!chosen.empty() && rng.chance(0.1)) {
                    // The same quota on two lines: its resources merge.
                    line = rng.pick(chosen);
                } else {
                    // 15% supplementary, the rest split between G and Y.
                    const BookChoice book =
                        chooseBook(rng, books.buildingG, books.buildingY, books.buildingSupp, 0.15);
                    // A quota drawn from the chosen book.
                    line.quota = &rng.pick(*book.quotas);
                    // Written as the letter and number, or the bare number.
                    line.ref = quotaRefText(rng, book.letter, line.quota->number);
                    // Now and then a concrete placeholder is left without its mix: a line of code 0.
                    line.concreteMix =
                        line.quota->concrete && !rng.chance(0.01) ? rng.pick(ref.concreteMixes) : 0;
                    // Every mortar placeholder gets a mix.
                    line.mortarMix = line.quota->mortar ? rng.pick(ref.mortarMixes) : 0;
                }
                // A copy, so a candidate that does not fit leaves count unchanged.
                LineCount trial = count;
                countLines(trial, line);
                // Worked case: count 35, a candidate adding 7 new codes gives 42; with 40 slots it
                // is rejected.
                fits = static_cast<int>(trial.size()) <= slotCount;
                // Only a fitting candidate is added to count.
                if (fits) count = trial;
            }
            // A repeat of the first line adds no merged line, so it always fits.
            if (!fits) line = chosen.front();
            // The line is stored even if it is a repeat, so the pool grows.
            chosen.push_back(line);
            // Mix numbers are stored as text and are null when the line has none.
            lines.add({id, line.ref, rng.pick(coefficientTexts()),
                       line.concreteMix ? QVariant(QString::number(line.concreteMix)) : QVariant(),
                       line.mortarMix ? QVariant(QString::number(line.mortarMix)) : QVariant()});
        }
    }
}

// Writes kInstallUnitPrices masters, each naming one quota and its coefficient, and nine device
// rows under each.
void writeInstallUnitPrices(Rng& rng, Database& project, const Books& books, const Reference& ref) {
    // The quota reference and coefficient belong to the master here, not to detail rows.
    Inserter masters(
        project, QStringLiteral("adanjiashuru1"),
        {QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("de"), QStringLiteral("xs")});
    // Two inserters on the same table: blank rows set only nn, priced rows set the device fields.
    Inserter blank(project, QStringLiteral("adanjiashuru2"), {QStringLiteral("nn")});
    // Device fields: material code, name, unit, quantity and price.
    Inserter device(project, QStringLiteral("adanjiashuru2"),
                    {QStringLiteral("nn"), QStringLiteral("cnn"), QStringLiteral("ctype"),
                     QStringLiteral("cdw"), QStringLiteral("cnum"), QStringLiteral("cprice")});
    // Units drawn for priced device rows.
    const std::vector<QString> units = {QStringLiteral("m3"),    QStringLiteral("m2"),  QStringLiteral("m"),
                                        QStringLiteral("km"),    QStringLiteral("t"),   QStringLiteral("kg"),
                                        QStringLiteral("双10m"), QStringLiteral("kwh"), QStringLiteral("元"),
                                        QStringLiteral("套")};
    // Numbered 1 to kInstallUnitPrices.
    for (int nn = 1; nn <= kInstallUnitPrices; ++nn) {
        // 20% supplementary, the rest split between G and Y.
        const BookChoice book = chooseBook(rng, books.installG, books.installY, books.installSupp, 0.2);
        // Rate quotas may be chosen too.
        const Quota& quota = rng.pick(*book.quotas);
        // Detail rows refer to this insert id.
        const qint64 id =
            masters.add({nn, QStringLiteral("%1安装 %2号").arg(rng.pick(equipmentNames())).arg(nn),
                         quotaRefText(rng, book.letter, quota.number), rng.pick(coefficientTexts())});

        // Nine lines as the window creates them; some carry a price, anywhere among the nine.
        std::array<int, kDeviceLinesPerUnitPrice> kind{};  // 0 blank, 1 priced, 2 share of the materials
        // Up to six positions are drawn; positions may repeat, so draws 2, 5, 2 price only two
        // lines.
        const int priced = rng.between(0, 6);
        // Each draw marks a position priced.
        for (int k = 0; k < priced; ++k)
            kind[static_cast<size_t>(rng.between(0, kDeviceLinesPerUnitPrice - 1))] = 1;
        // With chance 0.15 one position becomes a share line, possibly replacing a priced one.
        if (rng.chance(0.15)) kind[static_cast<size_t>(rng.between(0, kDeviceLinesPerUnitPrice - 1))] = 2;
        // Nine kinds, so nine rows per master whatever they hold.
        for (int k : kind) {
            if (k == 0) {
                // Only nn is set.
                blank.add({id});
            } else if (k == 1) {
                // Any of the 300 materials.
                const Material& m = rng.pick(ref.materials);
                // Name is the material's name with a prefix; quantity 0.5 to 500 and price 5 to
                // 8000.
                device.add({id, m.code, QStringLiteral("装置性材料 %1").arg(m.name), rng.pick(units),
                            rng.amount(0.5, 500, 2), rng.amount(5, 8000, 2)});
            } else {
                // The share of the material cost, entered as a fraction.
                device.add({id, QVariant(), QStringLiteral("未计价装置性材料费"), QStringLiteral("%"), 1,
                            rng.amount(0.05, 0.3, 2)});
            }
        }
    }
}

// The project's own settings that reach more of the calculation than the template's do: a high
// site, so that the altitude coefficients are not 1, and fee categories whose fees go on labour.
void adjustFeeRates(Database& project) {
    // Row 1's hb takes the text "2500-3000"; rows are matched by id, so a template without that id
    // leaves the table unchanged.
    project.exec(QStringLiteral("UPDATE feilu SET hb = ? WHERE id = 1"), {QStringLiteral("2500-3000")});
    // Two flags on row 2.
    project.exec(QStringLiteral("UPDATE feilu SET m3 = 1, m9 = 1 WHERE id = 2"));
    // One flag on row 3.
    project.exec(QStringLiteral("UPDATE feilu SET m9 = 1 WHERE id = 3"));
}

// The five part tables: headings on five levels (now and then a level skipped), items that name a
// unit price of their page or a formula over unit prices, equipment freight rows on parts 2 and 3,
// the two parameter rows of part 4, and formulas in A to D on part 5.
void writePartTables(Rng& rng, Database& project) {
    // Ten labels per level, so a level can hold ten headings under one parent.
    const std::vector<QString> levels[5] = {
        {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"},
        {"(一)", "(二)", "(三)", "(四)", "(五)", "(六)", "(七)", "(八)", "(九)", "(十)"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
        {"(1)", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)", "(8)", "(9)", "(10)"},
        {"1)", "2)", "3)", "4)", "5)", "6)", "7)", "8)", "9)", "10)"}};
    // Units drawn for item rows.
    const std::vector<QString> units = {"m3", "m2", "m", "t", "km", "个", "kg", "元"};
    // One entry per part table: its row count, how many unit prices its items may name, and
    // whether it carries equipment rows.
    const struct {
        const char* table;
        int rows;
        int unitPrices;  // 0: part 5, formulas only
        // Parts 2 and 3 give items a unit price and equipment freight rows.
        bool equipment;
    } parts[] = {{"jianzhu", 3000, kBuildingUnitPrices, false},
                 {"jidian", 800, kInstallUnitPrices, true},
                 {"jinjie", 300, kInstallUnitPrices, true},
                 {"linshi", 400, kBuildingUnitPrices, false},
                 {"qita", 60, 0, false}};
    // Parts are written in list order, each with its own inserter.
    for (const auto& part : parts) {
        const QString table = QString::fromLatin1(part.table);
        // Part 5 has only formula rows and different fields.
        const bool independent = part.unitPrices == 0;
        // Common leading fields; the rest depend on the part.
        QStringList fields{"xu", "bianhao", "name", "unit"};
        fields << (independent ? QStringList{"gongshi", "fuzhu"}
                               : QStringList{"num", "unitprice", "hao", "gcl", "fuzhu"});
        // Prepared per part with that part's fields.
        Inserter rows(project, table, fields);
        // Headings used at each level under the current parent.
        std::array<int, 5> counters{};
        int depth = 0;  // the level of the last heading, 0 before the first
        // Rows are numbered xu from 1 in order.
        for (int xu = 1; xu <= part.rows; ++xu) {
            // The part opens ten level-1 chapters at even steps; the headings between them go deeper
            // by one (sometimes two), stay or go back up. A level has ten labels under one parent, as
            // real outlines do: a full level goes one deeper, so no two headings share a code; with
            // every level full the row is an item.
            const int chapter = (part.rows + 9) / 10;
            // 0 makes the row an item.
            int level = 0;
            // Worked case: jianzhu has 3000 rows, so rows 1, 301, …, 2701 are level 1; qita with
            // 60 rows uses rows 1, 7, …, 55.
            if ((xu - 1) % chapter == 0) {
                level = 1;
            } else if (rng.chance(0.12)) {
                // One to two levels up, the same level or one deeper, held to 2 to 5: from depth 3
                // the result is 2, 3 or 4.
                level = std::clamp(depth + rng.between(-2, 1), 2, 5);
                // A tenth of deeper headings skip a level.
                if (level > depth && level < 5 && rng.chance(0.1)) ++level;
                while (level <= 5 && counters[static_cast<size_t>(level - 1)] >= 10) ++level;
                // With levels full up to 5 the row becomes an item.
                if (level > 5) level = 0;
            }
            // Heading rows fill only number, label and name.
            if (level > 0) {
                // Deeper levels start their labels again under a new heading.
                for (int k = level; k < 5; ++k) counters[static_cast<size_t>(k)] = 0;
                // The heading takes the next of ten labels; the full-level check above keeps n
                // below 10.
                const int n = counters[static_cast<size_t>(level - 1)]++;
                // Later headings move relative to this one.
                depth = level;
                const QString label = levels[level - 1][static_cast<size_t>(n)];
                // Names show the level and row number.
                const QString name = QStringLiteral("第%1级项目 %2").arg(level).arg(xu);
                if (independent)
                    rows.add({xu, label, name, QVariant(), QVariant(), QVariant()});
                else
                    rows.add({xu, label, name, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                              QVariant()});
                // Headings consume no further draws.
                continue;
            }
            // Drawn for every item row, part 5 included, so the stream does not depend on the row
            // kind.
            const QString unit = rng.pick(units);
            // Part 5 items get a formula such as "B*0.0123" in gongshi.
            if (independent) {
                const char* letters[] = {"A", "B", "C", "D"};
                // Unit 元 and an empty fuzhu.
                rows.add({xu, QVariant(), QStringLiteral("独立费用 %1").arg(xu), QStringLiteral("元"),
                          QStringLiteral("%1*%2")
                              .arg(QString::fromLatin1(letters[rng.between(0, 3)]))
                              .arg(rng.amount(0.001, 0.05, 4)),
                          QVariant()});
                continue;
            }
            // On parts 2 and 3, 5% of items are freight rows.
            if (part.equipment && rng.chance(0.05)) {
                // Unit %, the rate 0.03 to 0.08 in unitprice and a marker in fuzhu.
                rows.add({xu, QVariant(), QStringLiteral("设备运杂费"), QStringLiteral("%"), QVariant(),
                          rng.amount(0.03, 0.08, 3), QVariant(), QVariant(), QStringLiteral("设备运杂费")});
                continue;
            }
            // A unit-price number within the part's range: building for parts 1 and 4,
            // installation for parts 2 and 3.
            const int nn = rng.between(1, part.unitPrices);
            // One item in ten uses a formula, e.g. "={12}*1.25"; the rest name the number plainly.
            const QString hao = rng.chance(0.1)
                                    ? QStringLiteral("={%1}*%2").arg(nn).arg(rng.amount(0.5, 1.5, 2))
                                    : QString::number(nn);
            // Equipment comes by the piece: a few sets, not thousands.
            const QVariant num = part.equipment ? QVariant(rng.between(1, 12)) : QVariant(rng.amount(1, 50000, 2));
            // unitprice is set only for equipment parts; gcl is 1 to 8 for 60% of items.
            rows.add({xu, QVariant(), QStringLiteral("项目 %1").arg(xu), unit, num,
                      part.equipment ? QVariant(rng.amount(100, 500000, 2)) : QVariant(), hao,
                      rng.chance(0.6) ? QVariant(rng.between(1, 8)) : QVariant(), QVariant()});
        }
        // The temporary works part gets two closing rows, numbered after the last.
        if (table == QLatin1String("linshi")) {
            // Marked in fuzhu; quantity and price are left empty.
            rows.add({part.rows + 1, QVariant(), QStringLiteral("办公、生活及文化福利建筑"),
                      QStringLiteral("m2"), QVariant(), QVariant(), QVariant(), QVariant(),
                      QStringLiteral("生活建筑")});
            // The second closing row, marked in fuzhu in the same way.
            rows.add({part.rows + 2, QVariant(), QStringLiteral("其他施工临时工程"), QStringLiteral("元"),
                      QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("其他临时")});
        }
    }
}

// ---------------------------------------------------------------------------------------------------

// A database's SQL: its main file, then the files of its parts in name order, as the build runs them.
QStringList sqlSources(const QDir& data, const QString& base) {
    // Worked case: base "GD" gives GD.sql, then every GD_*.sql in the folder.
    QStringList sources{data.filePath(base + QStringLiteral(".sql"))};
    // Sorted by name, so GD_a.sql runs before GD_b.sql.
    for (const QString& part : data.entryList({base + QStringLiteral("_*.sql")}, QDir::Files, QDir::Name))
        sources << data.filePath(part);
    return sources;
}

// Command-line settings.
struct Options {
    // Any 64-bit value; the same value gives the same files.
    quint64 seed = 0;
    QString out;
    // The default comes from the build's ZV_DATA_DIR definition.
    QString data = QStringLiteral(ZV_DATA_DIR);
};

// Builds the four databases and the project from SQL, then fills them from one Rng in a fixed
// order; any failure throws and leaves no project.mdb.
void generate(const Options& options) {
    QElapsedTimer timer;
    // Timing for the closing message only.
    timer.start();
    const QDir data(options.data);
    // Only this file is checked here; other missing SQL surfaces when the build reads it.
    if (!data.exists(QStringLiteral("newsg.sql")))
        throw DbError(("no newsg.sql in " + options.data).toStdString());
    const QDir out(options.out);
    const QString programDir = out.filePath(QStringLiteral("program"));
    // Creates the output folder and program inside it.
    if (!QDir().mkpath(programDir)) throw DbError(("cannot create " + programDir).toStdString());
    const QDir program(programDir);
    const QString projectPath = out.filePath(QStringLiteral("project.mdb"));
    // The project is built under this name and renamed only after its last commit.
    const QString partPath = projectPath + QStringLiteral(".part");
    // An old project must not outlive the program folder it was made with.
    QFile::remove(projectPath);

    // The two books, the shared database and the template, each from its SQL into the program
    // folder.
    for (const char* name : {"GD", "YD", "gongyong", "newsg"}) {
        const QString base = QString::fromLatin1(name);
        zv::buildDatabaseFromSqlFiles(sqlSources(data, base),
                                      program.filePath(base + QStringLiteral(".mdb")));
    }
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(program.filePath(QStringLiteral("zarnvale.ini")));
    QFile::copy(data.filePath(QStringLiteral("zarnvale.ini")),
                program.filePath(QStringLiteral("zarnvale.ini")));
    // The project starts as a second copy of the template.
    zv::buildDatabaseFromSqlFiles(sqlSources(data, QStringLiteral("newsg")), partPath);

    // One stream for all writers: the call order below fixes every number.
    Rng rng(options.seed);
    Reference ref;
    Books books;
    // Filled from the project's result tables before any quota is written.
    int buildingSlots = 0, installSlots = 0;
    {
        // The four databases live in this block and close at its end, before the rename.
        std::unique_ptr<Database> shared = Database::open(program.filePath(QStringLiteral("gongyong.mdb")));
        std::unique_ptr<Database> project = Database::open(partPath);
        std::unique_ptr<Database> estimate = Database::open(program.filePath(QStringLiteral("GD.mdb")));
        std::unique_ptr<Database> budget = Database::open(program.filePath(QStringLiteral("YD.mdb")));
        // Building quotas and unit prices are sized to this.
        buildingSlots = resultSlots(*project, QStringLiteral("jdanjia2"));
        // Installation quotas are sized to this.
        installSlots = resultSlots(*project, QStringLiteral("adanjia2"));
        // With fewer than 10 slots makeInstallQuota would have no room left for a material.
        if (installSlots < 10) throw DbError("adanjia2 has too few line slots for an installation quota");

        {
            // Materials and machines are committed together or not at all.
            zv::Transaction transaction(*shared);
            // Materials come before machines, and both before any quota that names them.
            makeMaterials(rng, *shared, ref);
            makeMachines(rng, *shared, ref);
            transaction.commit();
        }
        // All project writes share one transaction, committed at the end.
        zv::Transaction projectTransaction(*project);
        // Stores the prices computed in makeMaterials.
        writeMaterialList(*project, ref);
        // Needs material prices and fills the mix numbers the building lines draw.
        writeMixes(rng, *project, ref);
        // Before the supplementary quotas, which may pick these machines and groups.
        writeSupplementaryMachines(rng, *project, ref);
        // Cut to the building result slots.
        books.buildingSupp = writeSupplementaryBuildingQuotas(rng, *project, ref, buildingSlots);
        // Bounded by the installation result slots.
        books.installSupp = writeSupplementaryInstallQuotas(rng, *project, ref, installSlots);
        // The estimate book first, then the budget book, each in its own transaction.
        for (auto [book, building, install] : {std::tuple{estimate.get(), &books.buildingG, &books.installG},
                                               std::tuple{budget.get(), &books.buildingY, &books.installY}}) {
            // Rolled back if a writer throws.
            zv::Transaction transaction(*book);
            *building = writeBuildingBook(rng, *book, ref, buildingSlots);
            *install = writeInstallBook(rng, *book, ref, installSlots);
            transaction.commit();
        }
        // All Books vectors are complete here, so the pointers in the lines stay valid.
        writeBuildingUnitPrices(rng, *project, books, ref, buildingSlots);
        // Uses the installation quotas of all three sources.
        writeInstallUnitPrices(rng, *project, books, ref);
        // After the unit prices, with no draws.
        adjustFeeRates(*project);
        // The last step that draws numbers.
        writePartTables(rng, *project);
        // Until this commit the .part file holds none of the generated project rows.
        projectTransaction.commit();
    }
    // The rename makes the finished project appear under its final name.
    if (!QFile::rename(partPath, projectPath))
        throw DbError(("cannot rename " + partPath + " to " + projectPath).toStdString());

    // One summary line on standard output, with the elapsed seconds to one decimal.
    QTextStream(stdout)
        << QStringLiteral(
               "zvgenerate: seed %1 into %2: %3 building and %4 installation quotas per book, "
               "%5 standard machines, %6 materials, %7 building and %8 installation unit "
               "prices (result slots %9/%10), %11 s\n")
               .arg(options.seed)
               .arg(QDir::toNativeSeparators(options.out))
               .arg(books.buildingG.size())
               .arg(books.installG.size())
               .arg(ref.machines.size())
               .arg(ref.materials.size())
               .arg(kBuildingUnitPrices)
               .arg(kInstallUnitPrices)
               .arg(buildingSlots)
               .arg(installSlots)
               .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1);
}

// Exit status 2 for any bad argument.
int usage() {
    std::fputs("usage: zvgenerate --seed N --out DIR [--data DIR]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A core application only: the generator shows nothing.
    QCoreApplication app(argc, argv);
    Options options;
    // Required; set by a successful parse of --seed.
    bool haveSeed = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Arguments come in flag-value pairs.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A flag with no value after it is a usage error.
        if (i + 1 >= args.size()) return usage();
        // Consumes the value, so the loop moves to the next flag.
        const QString value = args[++i];
        if (arg == QStringLiteral("--seed")) {
            // Parsed as a decimal unsigned 64-bit number; text that is not one gives usage.
            options.seed = value.toULongLong(&haveSeed);
            if (!haveSeed) return usage();
        } else if (arg == QStringLiteral("--out")) {
            // The last --out given wins.
            options.out = value;
        } else if (arg == QStringLiteral("--data")) {
            // Overrides the built-in SQL folder.
            options.data = value;
        } else {
            // Any other flag is a usage error.
            return usage();
        }
    }
    // --data may be left out; --seed and --out may not.
    if (!haveSeed || options.out.isEmpty()) return usage();
    try {
        // All generation errors arrive as exceptions.
        generate(options);
    } catch (const std::exception& e) {
        // The message, prefixed with the program name, goes to standard error.
        std::fprintf(stderr, "zvgenerate: %s\n", e.what());
        // Status 1 for a failed generation, apart from 2 for usage.
        return 1;
    }
    // 0 only after project.mdb has been renamed into place.
    return 0;
}
