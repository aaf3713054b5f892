// Times the whole-table import of kinds of data from another project file into a project, as 确定 of
// 导入其他工程数据 runs them, and prints one line per kind: "KIND: S seconds (N rows in TABLE…)".
//
//   importrun PROJECT.mdb SOURCE.mdb KIND...
//
// KIND is a kind's number (0 to 12, in the order of the import window) or one of the names below.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "common/database.h"
#include "import/importcopy.h"

namespace {

const char* const kKindNames[zv::kImportKindCount] = {
    "labour",    "materials",   "building-prices", "install-prices", "building",       "electromech", "metal",
    "temporary", "independent", "building-quotas", "install-quotas", "machine-groups", "machines"};

int kindOf(const QString& word) {
    bool number = false;
    const int kind = word.toInt(&number);
    if (number) return kind >= 0 && kind < zv::kImportKindCount ? kind : -1;
    for (int i = 0; i < zv::kImportKindCount; ++i)
        if (word == QLatin1String(kKindNames[i])) return i;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    std::vector<int> kinds;
    for (const QString& word : args.mid(2)) kinds.push_back(kindOf(word));
    if (args.size() < 3 || std::find(kinds.begin(), kinds.end(), -1) != kinds.end()) {
        std::fputs("usage: importrun PROJECT.mdb SOURCE.mdb KIND...\nkinds:", stderr);
        for (const char* name : kKindNames) std::fprintf(stderr, " %s", name);
        std::fputs("\n", stderr);
        return 2;
    }
    try {
        const std::unique_ptr<zv::Database> project = zv::Database::openProject(args.at(0));
        const std::unique_ptr<zv::Database> source = zv::openImportSource(args.at(1));
        for (int kind : kinds) {
            QElapsedTimer timer;
            timer.start();
            zv::ImportWholeKind(kind, *source, *project);
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            QStringList counts;
            for (const QString& table : zv::ImportedTables(kind))
                counts << QStringLiteral("%1 %2").arg(project->count(table)).arg(table);
            std::printf("%s: %.3f seconds (%s rows in the project)\n", kKindNames[kind], seconds,
                        counts.join(QStringLiteral(", ")).toUtf8().constData());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "importrun: %s\n", e.what());
        return 1;
    }
    return 0;
}
