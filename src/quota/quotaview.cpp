#include "quota/quotaview.h"

#include <array>
#include <cmath>

#include "common/appcontext.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "common/windowregistry.h"
#include "quota/formdaohang2.h"

namespace zv {

namespace {

const QString kView = QStringLiteral("viewde");

// A value as the text field num holds it: numbers in VB's CStr form (1, not 1.0), Null kept.
QVariant viewText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QVariant();
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return vb::cstr(value.toDouble());
        default:
            return value.toString();
    }
}

void addViewRow(Database& db, double code, const QVariant& name, const QVariant& num,
                const std::optional<QVariant>& unit = std::nullopt) {
    FieldValues values{
        {QStringLiteral("nn"), code}, {QStringLiteral("name"), name}, {QStringLiteral("num"), num}};
    if (unit) values.emplace_back(QStringLiteral("unit"), *unit);
    db.addRow(kView, values);
}

struct HeaderField {
    const char* field;
    bool numeric;
};
// The header rows of a view, by position, and the fields of the supplementary table they go into.
const std::array<HeaderField, 7> kBuildingHeader{{{"number", false},
                                                  {"unit", false},
                                                  {"unitc", true},
                                                  {"day1", true},
                                                  {"day2", true},
                                                  {"day3", true},
                                                  {"day4", true}}};
const std::array<HeaderField, 8> kInstallationHeader{{{"number", false},
                                                      {"unit", false},
                                                      {"unitc", true},
                                                      {"bj", false},
                                                      {"day1", true},
                                                      {"day2", true},
                                                      {"day3", true},
                                                      {"day4", true}}};

// Why a store is refused; nothing has been written when it is thrown.
struct StoreRefused {};

QVariant headerValue(const HeaderField& header, const QVariant& num) {
    if (num.isNull() || !num.isValid()) return QVariant();
    const QString text = num.toString();
    if (!header.numeric) return text.isEmpty() ? QVariant() : QVariant(text);
    if (vb::trim(text).isEmpty()) return QVariant();
    double value = 0;
    if (!vb::parseNumber(text, &value) || !std::isfinite(value)) throw StoreRefused();
    return value;
}

}  // namespace

std::optional<int> WriteQuotaView(AppContext& ctx, QuotaKind kind, QuotaBook book, const QString& number,
                                  const QString& numberHeader) {
    if (!ctx.ProjectIsOpen || !ctx.ProjectDatabase) return 0;
    Database& db = *ctx.ProjectDatabase;
    int written = 0;
    const auto fill = [&] {
        db.deleteAll(kView);
        if (number.isEmpty()) return;
        const QuotaTable where = quotaTable(ctx, kind, book);
        const std::optional<Row> quota = findQuota(ctx, kind, QuotaRef{book, number});
        if (!quota) return;

        const auto header = [&](const char* label, const QVariant& value) {
            addViewRow(db, 0, QString::fromUtf8(label), value);
            ++written;
        };
        header("定额号", numberHeader);
        // A quota without a unit shows empty text there, not an empty value.
        header("单位", quota->isNull(QStringLiteral("unit")) ? QVariant(QStringLiteral(""))
                                                             : quota->value(QStringLiteral("unit")));
        header("单位系数", viewText(quota->value(QStringLiteral("unitc"))));
        const auto day = [&](int i) { return viewText(quota->value(QStringLiteral("day%1").arg(i))); };
        if (kind == QuotaKind::Installation) {
            const QVariant bj = quota->value(QStringLiteral("bj"));
            header("定额类型", viewText(bj));
            if (IsRateFormQuota(bj)) {
                // A rate-form quota is priced by its four rates alone: no resource lines, whatever kindt.
                header("人工费(%)", day(1));
                header("材料费(%)", day(2));
                header("装置性材料费(%)", day(3));
                header("机械费(%)", day(4));
                return;
            }
        }
        header("工长", day(1));
        header("高级工", day(2));
        header("中级工", day(3));
        header("初级工", day(4));

        for (const QuotaLine& line : quotaLines(*quota, where.pairs)) {
            const double code = vb::nz(line.code);
            if (line.code.isNull() || code == 0) continue;
            std::optional<ResourceName> named;
            try {
                named = LookupResourceName(ctx, code);
            } catch (const FileRefusedError&) {
                // Not a name the file lacks: the view is not written without it.
                throw;
            } catch (const std::exception&) {
                // A name that cannot be looked up leaves the line unnamed.
                named = ResourceName{};
            }
            if (named)
                addViewRow(db, code, named->name, viewText(line.quantity), QVariant(named->unit));
            else
                addViewRow(db, code, QVariant(), viewText(line.quantity));
            ++written;
        }
    };
    try {
        KeepingWrites(db, [&] {
            try {
                fill();
            } catch (const FileRefusedError&) {
                // No later write of the view could be stored either.
                throw;
            } catch (const std::exception&) {
                // The view keeps the rows written so far; the fill reports nothing.
            }
        });
    } catch (const std::exception& e) {
        // The file refused the view's rows: it holds none of them. The user asked for the quota and
        // is told, once for the press.
        ctx.prompter.critical(QStringLiteral("定额导航_2"), OperationFailedText(e));
        return std::nullopt;
    }
    return written;
}

bool FillQuotaView(AppContext& ctx, QuotaKind kind, QuotaBook book, const QString& number,
                   const QString& numberHeader) {
    Formdaohang2* viewer = ctx.shell ? ctx.shell->windows().find<Formdaohang2>() : nullptr;
    // The line the viewer is editing is written before the view is emptied under it.
    if (viewer && !viewer->writeEditedLine()) return false;
    if (!WriteQuotaView(ctx, kind, book, number, numberHeader)) return false;
    // Only a view written takes the kind: the store puts what the view holds where it belongs.
    ctx.SuppQuotaTarget =
        kind == QuotaKind::Building ? QStringLiteral("jianzhu") : QStringLiteral("anzhuang");
    if (viewer) viewer->showQuotaView();
    return true;
}

bool StoreQuotaView(AppContext& ctx) {
    const QString title = QStringLiteral("追入补充定额");
    QuotaKind kind;
    if (ctx.SuppQuotaTarget == QLatin1String("jianzhu"))
        kind = QuotaKind::Building;
    else if (ctx.SuppQuotaTarget == QLatin1String("anzhuang"))
        kind = QuotaKind::Installation;
    else
        return false;
    const auto refuse = [&](const QString& text = QStringLiteral("追入补充定额出错! ")) {
        ctx.prompter.critical(title, text);
        return false;
    };
    if (!ctx.ProjectIsOpen || !ctx.ProjectDatabase) return refuse();
    Database& db = *ctx.ProjectDatabase;
    const QuotaTable target = quotaTable(ctx, kind, QuotaBook::Supplementary);
    const bool building = kind == QuotaKind::Building;
    const std::size_t headerCount = building ? kBuildingHeader.size() : kInstallationHeader.size();

    try {
        const std::vector<Row> rows = db.readAll(kView, QStringLiteral("id"));
        if (rows.size() < headerCount) {
            ctx.prompter.critical(title, QStringLiteral("不能追入补充定额中，请检查！"));
            return false;
        }

        // Every value is converted and checked before anything is written.
        FieldValues values;
        for (std::size_t i = 0; i < headerCount; ++i) {
            const HeaderField& header = building ? kBuildingHeader[i] : kInstallationHeader[i];
            values.emplace_back(QString::fromLatin1(header.field),
                                headerValue(header, rows[i].value(QStringLiteral("num"))));
        }
        // A view of a book quota reference shows its letter; the quota is stored under the number,
        // since a supplementary number beginning with G or Y could never be referred to.
        QVariant number = values.front().second;
        if (!number.isNull()) {
            const QString bare = ParseQuotaRef(number, false).number;
            number = bare.isEmpty() ? QVariant() : QVariant(bare);
            values.front().second = number;
        }

        int k = 0;
        for (const Row& row : rows) {
            const QVariant nn = row.value(QStringLiteral("nn"));
            if (nn.isNull()) continue;  // an appended line without a code yet
            double code = 0;
            if (nn.typeId() == QMetaType::QString) {
                if (!vb::parseNumber(nn.toString(), &code)) throw StoreRefused();
            } else {
                code = nn.toDouble();
            }
            if (code == 0) continue;
            if (++k > target.pairs) throw StoreRefused();
            const QVariant num = row.value(QStringLiteral("num"));
            const std::optional<double> quantity =
                ctx.FormulaEvaluator.tryEval(vb::trim(num.isNull() ? QString() : num.toString()));
            if (!quantity || !std::isfinite(*quantity)) throw StoreRefused();
            values.emplace_back(pairCodeField(k), code);
            values.emplace_back(pairQuantityField(k), *quantity);
        }
        values.emplace_back(QStringLiteral("kindt"), k);

        std::optional<Row> existing;
        if (!number.isNull()) existing = db.seekFirst(target.table, QStringLiteral("number"), number);
        bool overwrite = false;
        if (existing) {
            switch (ctx.prompter.ask(QStringLiteral("补充定额"),
                                     QStringLiteral("补充定额中已有此定额号,是否覆盖?"),
                                     Prompter::Icon::Question, Prompter::Buttons::YesNoCancel)) {
                case Prompter::Answer::Yes:
                    overwrite = true;
                    break;
                case Prompter::Answer::No:
                    break;
                default:
                    return false;
            }
        }

        Transaction transaction(db);
        if (overwrite)
            db.editRow(target.table, existing->rowid, values);
        else
            db.addRow(target.table, values);
        transaction.commit();
    } catch (const StoreRefused&) {
        return refuse();
    } catch (const std::exception& e) {
        return refuse(FailureText(e, QStringLiteral("追入补充定额出错! ")));
    }
    ctx.prompter.ask(QStringLiteral("补充定额"), QStringLiteral("追加补充定额成功!"),
                     Prompter::Icon::Exclamation, Prompter::Buttons::Ok);
    return true;
}

}  // namespace zv
