#pragma once

#include <QString>

namespace zv {

// The per-user settings store, read and written as text under an application, a section and a key
// (the recent-project list lives under "RODE" / "RFILE"). Backed by QSettings in the user's
// configuration folder; tests move that folder with QSettings::setPath.
class Settings {
  public:
    QString getString(const QString& application, const QString& section, const QString& key,
                      const QString& defaultValue = QString()) const;
    void saveString(const QString& application, const QString& section, const QString& key,
                    const QString& value);
};

// Program-wide settings shipped in the program folder (zarnvale.ini), with their original values.
QString programSetting(const QString& programFolder, const QString& key,
                       const QString& defaultValue = QString());

}  // namespace zv
