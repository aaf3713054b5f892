/*
 * Paints the program's icons and sets up fonts and Qt's translation so that Chinese text looks the
 * same on any system. tileIcon draws one rounded, shaded tile with a white character at four sizes
 * into a single QIcon, and programIcon is one such tile. setUpChineseAppearance needs an existing
 * QApplication. It sets the window icon, maps the Chinese and Windows font names the program uses
 * onto installed Noto CJK faces or a Kai face, makes the sans face the default when it is
 * installed, and loads Qt's zh_CN translation.
 */
#include "app/appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

namespace zv {

QIcon tileIcon(const QString& character, const QColor& colour) {
    QIcon icon;
    // Several sizes let QIcon pick the pixmap nearest to the size each place asks for.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, 0, size);
        shade.setColorAt(0, colour.lighter(125));
        shade.setColorAt(1, colour.darker(110));
        // The outline scales with the tile: 16 gives a pen of about 0.67 px, 48 gives 2 px.
        p.setPen(QPen(colour.darker(140), size / 24.0));
        p.setBrush(shade);
        // The 1 px inset keeps the outline inside the pixmap. The corner radius is a fifth of the
        // size, 9.6 at 48.
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        // Integer arithmetic: 16, 24, 32 and 48 give glyphs of 10, 15, 20 and 30 px.
        font.setPixelSize(size * 15 / 24);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, character);
        // The painter is ended before the pixmap is added, so the icon takes the finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon programIcon() {
    return tileIcon(QStringLiteral("Z"), QColor(20, 70, 130));
}

void setUpChineseAppearance(QApplication& app) {
    QApplication::setWindowIcon(programIcon());
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    // The printed forms' face: the GB Kai face of fonts-arphic-gkai00mp, another Kai face when
    // that one is missing, else the serif.
    QString kai = serif;
    const QStringList families = QFontDatabase::families();
    // The exact family wins. Otherwise the first family, in the order families() lists them, whose
    // name holds "Kai" in any case or 楷 is used. If none is found, kai stays the serif.
    if (families.contains(QStringLiteral("AR PL KaitiM GB"))) {
        kai = QStringLiteral("AR PL KaitiM GB");
    } else {
        for (const QString& family : families)
            if (family.contains(QLatin1String("Kai"), Qt::CaseInsensitive) ||
                family.contains(QStringLiteral("楷"))) {
                kai = family;
                break;
            }
    }
    // When a requested family is missing, Qt tries these lists in order.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {sans});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {kai, serif});
    // The default font changes only if the sans face is installed; otherwise Qt's own default
    // stays.
    if (QFontDatabase::hasFamily(sans)) {
        QFont font = QApplication::font();
        font.setFamilies({sans});
        app.setFont(font);
    }
    // The translator is parented to app, so it lives as long as the application. If it fails to
    // load, it is simply not installed.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

}  // namespace zv
