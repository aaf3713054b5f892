#include "app/appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace zv {

void setUpChineseAppearance(QApplication& app) {
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    QString kai = serif;
    for (const QString& family : QFontDatabase::families())
        if (family.contains(QLatin1String("Kai"), Qt::CaseInsensitive) ||
            family.contains(QStringLiteral("楷"))) {
            kai = family;
            break;
        }
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {sans});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {kai, serif});
    if (QFontDatabase::hasFamily(sans)) {
        QFont font = QApplication::font();
        font.setFamilies({sans});
        app.setFont(font);
    }
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

}  // namespace zv
