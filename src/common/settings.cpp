/*
 * Stores per-user text settings in an INI file in the user's configuration scope, keyed as
 * application, section and key. It also reads program-wide settings from an INI file in a given
 * folder. Each call opens its own QSettings object, so no state is kept between calls.
 */
#include "common/settings.h"

#include <QDir>
#include <QSettings>

namespace zv {

namespace {
QSettings userStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zarnvale"),
                     QStringLiteral("Zarnvale"));
}
// The slashes make the application and the section nested INI groups, so a key is stored as
// RODE/RFILE/key.
QString keyPath(const QString& application, const QString& section, const QString& key) {
    return application + u'/' + section + u'/' + key;
}
}  // namespace

QString Settings::getString(const QString& application, const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return userStore().value(keyPath(application, section, key), defaultValue).toString();
}

void Settings::saveString(const QString& application, const QString& section, const QString& key,
                          const QString& value) {
    QSettings store = userStore();
    store.setValue(keyPath(application, section, key), value);
    store.sync();
}

QString programSetting(const QString& programFolder, const QString& key, const QString& defaultValue) {
    // The key is used as given, without the application and section path of the user store; a
    // missing key gives defaultValue.
    QSettings store(QDir(programFolder).filePath(QStringLiteral("zarnvale.ini")), QSettings::IniFormat);
    return store.value(key, defaultValue).toString();
}

}  // namespace zv
