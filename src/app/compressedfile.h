#pragma once

#include <QtGlobal>

#include "common/fileops.h"

namespace zv {

struct AppContext;
class ProjectFiles;

// 打开压缩工程文件: expands a chosen .zrv into the work folder and opens the copy as the project.
void OpenCompressedProject(AppContext& ctx, ProjectFiles& projectFiles);
// 压缩工程文件: writes the open project into a chosen .zrv and reopens the project; refused, it leaves
// the project open as it was.
void CompressProject(AppContext& ctx, ProjectFiles& projectFiles);

// Far beyond any real project; a few megabytes of gzip can expand to gigabytes.
constexpr qint64 kMaxExpandedSize = qint64(1) << 30;

// A compressed project file is a gzip stream of the project file's bytes. Both write into a file
// beside the destination and put it in place only when it is complete (replaceFile), so a failure
// leaves the destination as it was, and the file put in place keeps the mode of the one it replaces.
// Both hand back a folder sync refused after the rename, and throw std::runtime_error; a write the
// system refuses is a FileRefusedError naming the destination and the cause, a read one naming the
// source (SourceFile, which holds it in use from before the destination's folder is cleared). expandFile
// refuses anything but one whole, intact gzip stream of an SQLite database no larger than maxSize; the
// destination's journals are rolled into it before it is replaced (replaceFile). The expanded database must
// pass the checks a project passes at open before it replaces anything; one that fails them throws
// DamagedDatabaseError, NotAProjectError or ForeignSchemaError naming the source. A project compressFile
// reads through SQLite (SourceFile::readThroughSQLite) is first copied whole into a work file beside the
// destination: a work file SQLite could not open there is refused as the destination's path too long
// (judgeWorkFileName), and what its writes meet names the folder.
FileReplaced compressFile(const QString& source, const QString& destination);
FileReplaced expandFile(const QString& source, const QString& destination, qint64 maxSize = kMaxExpandedSize);

}  // namespace zv
