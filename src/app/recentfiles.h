#pragma once

#include <QString>
#include <array>

class QAction;

namespace zv {

class Settings;

// The four most recently opened projects, newest first, as entries mlastfile(0) to mlastfile(3)
// of the 文件 menu. The store is a ring of four slots "FILE0" to "FILE3" with "FIRSTFILE" naming
// the newest slot; the entries always mirror the store as it was last read.
class RecentFiles {
  public:
    RecentFiles(Settings& settings, const std::array<QAction*, 4>& entries);

    void READRECENTFILES();
    void WRITERECENTFILES(const QString& FILENAME);
    int INRECENTFILES(const QString& STRFILE) const;
    void UPDATERECENTFILES(int FINDEX);

    // The path an entry shows: its caption from the fourth character on ("&1 " comes first).
    QString pathOf(int index) const;

    static constexpr int NotListed = 5;

  private:
    int firstSlot() const;
    QString slot(int s) const;
    void setSlot(int s, const QString& path);
    void setFirstSlot(int s);

    Settings& settings_;
    std::array<QAction*, 4> entries_;
    const QString application_ = QStringLiteral("RODE");
    const QString section_ = QStringLiteral("RFILE");
};

}  // namespace zv
