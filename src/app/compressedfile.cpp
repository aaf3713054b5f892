#include "app/compressedfile.h"

#include <zlib.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/projectfiles.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/filechooser.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"

namespace zv {

namespace {

const QString kFilter = QStringLiteral("压缩造价文件(*.zrv)|*.zrv");
const QString kOverwrite = QStringLiteral("文件已存在,是否覆盖?");
constexpr qint64 kChunk = 256 * 1024;

// What is wrong with a file of the command's, in the program's words, naming it.
[[noreturn]] void fail(const QString& what, const QString& path) {
    throw DbError(QStringLiteral("文件 %1 %2。").arg(QDir::toNativeSeparators(path), what).toStdString());
}

// The two ends of a conversion: the source read in chunks, the output written into the partial file
// replaceFile made, which it puts in place only when the stream is complete.
struct Streams {
    qint64 read(QByteArray& buffer) { return in.read(buffer.data(), buffer.size()); }
    void write(const char* data, qint64 size) { out.write(data, size); }
    SourceFile& in;
    PartialFile& out;
};

// The gzip wrapper of zlib's deflate and inflate (window bits 15, plus 16 for the gzip header).
constexpr int kGzipWindowBits = 15 + 16;

// The gzip stream of source expanded whole into written.
void expandStream(SourceFile& in, PartialFile& written, qint64 maxSize) {
    const QString& source = in.path();
    const auto broken = [&] { fail(QStringLiteral("不是完整的压缩工程文件"), source); };
    Streams files{in, written};
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) fail(QStringLiteral("无法解压"), source);
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};
    // Every SQLite database begins with these 16 bytes; the stream stops at the first that differs.
    const QByteArray sqliteHeader("SQLite format 3\0", 16);
    QByteArray head;
    qint64 total = 0;
    QByteArray input(kChunk, Qt::Uninitialized), output(kChunk, Qt::Uninitialized);
    int status = Z_OK;
    bool first = true;
    while (status != Z_STREAM_END) {
        const qint64 n = files.read(input);
        if (n == 0) broken();  // the stream ends early: a truncated file
        // zlib would pass any other file through unchanged; only a gzip stream is a compressed project.
        if (std::exchange(first, false) && (n < 2 || static_cast<unsigned char>(input[0]) != 0x1f ||
                                            static_cast<unsigned char>(input[1]) != 0x8b))
            broken();
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = static_cast<uInt>(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = static_cast<uInt>(output.size());
            status = inflate(&zs, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) broken();
            const qint64 produced = output.size() - zs.avail_out;
            head += output.left(std::min(produced, qint64(sqliteHeader.size() - head.size())));
            if (!sqliteHeader.startsWith(head)) fail(QStringLiteral("中压缩的不是工程数据库"), source);
            total += produced;
            if (total > maxSize) fail(QStringLiteral("展开后太大"), source);
            files.write(output.constData(), produced);
        } while (status != Z_STREAM_END && zs.avail_out == 0);
    }
    // One project per file: anything after the stream means the file is not what was written.
    if (zs.avail_in != 0 || files.read(input) != 0) broken();
    if (head != sqliteHeader) fail(QStringLiteral("中压缩的不是工程数据库"), source);
}

// The gzip stream of source written whole into written.
void compressStream(SourceFile& in, PartialFile& written) {
    const QString& source = in.path();
    Streams files{in, written};
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(QStringLiteral("无法压缩"), source);
    struct End {
        z_stream& zs;
        ~End() { deflateEnd(&zs); }
    } end{zs};
    QByteArray input(kChunk, Qt::Uninitialized), output(kChunk, Qt::Uninitialized);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const qint64 n = files.read(input);
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = static_cast<uInt>(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = static_cast<uInt>(output.size());
            status = deflate(&zs, flush);
            if (status == Z_STREAM_ERROR) fail(QStringLiteral("无法压缩"), source);
            files.write(output.constData(), output.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
}

// The expanded copy's name, judged before anything is written (judgeDestinationName). SQLite reads
// the copy under its partial file's name, then by its own: a name SQLite or the system cannot hold with
// its journals comes of the compressed file's name and the work folder, and is told naming the file the
// user chose.
void judgeExpandedName(const QString& source, const QString& destination) {
    const QString copy = fileNamedBy(destination);
    try {
        refuseNameWithoutJournals(copy);
    } catch (const FileRefusedError& e) {
        throw FileRefusedError(source, e.cause(), e.reason());
    }
    judgeWorkFileName(QFileInfo(copy).absolutePath(), source);
    judgeDestinationName(copy, Holding::Database);
}

}  // namespace

FileReplaced compressFile(const QString& source, const QString& destination) {
    if (sameFile(source, destination)) fail(QStringLiteral("不能压缩到它自身"), destination);
    SourceFile in(source, SourceFile::Read::AsProject);
    // A project whose bytes are not what SQLite reads is first copied whole, page by page, beside the
    // compressed file, and that copy is compressed: memory stays the same at any size.
    std::unique_ptr<PartialFile> whole;
    std::optional<SourceFile> copied;
    if (in.readThroughSQLite()) {
        // SQLite writes the copy by the work file's name, longer than the compressed file's.
        const QString folder = QFileInfo(fileNamedBy(destination)).absolutePath();
        judgeWorkFileName(folder, destination);
        whole = makeWorkFile(folder);
        try {
            in.copyInto(*whole);
        } catch (const FileRefusedError& e) {
            // What the work file's own writes met is the folder's, the work file being the program's;
            // what the read met names the project.
            if (e.path() != whole->destination()) throw;
            throw folderRefusal(folder, e);
        }
        copied.emplace(whole->name());
    }
    SourceFile& read = copied ? *copied : in;
    return replaceFile(destination, Holding::Other,
                       [&](PartialFile& partial) { read.readInto(partial, compressStream); });
}

FileReplaced expandFile(const QString& source, const QString& destination, qint64 maxSize) {
    if (sameFile(source, destination)) fail(QStringLiteral("不能解压到它自身"), destination);
    // The stream lands beside the destination and is checked there: an earlier expanded copy may
    // hold edits, and only a file the project check accepts replaces it. The file the user chose is
    // judged first: what it is refused for is named before its copy's name.
    SourceFile in(source);
    judgeExpandedName(source, destination);
    return replaceFile(destination, Holding::Database, [&](PartialFile& partial) {
        expandStream(in, partial, maxSize);
        // Nothing else knows the new file, so it is read as immutable: a connection that only reads
        // would leave -wal and -shm files beside a copy in write-ahead-log mode. What the check finds
        // is the compressed file's, the one the user chose; the destination's own refusals name it.
        try {
            Database::openProject(partial.name(), Database::Access::Immutable);
        } catch (const DamagedDatabaseError&) {
            throw DamagedDatabaseError(source);
        } catch (const NotAProjectError& e) {
            throw NotAProjectError(source, e.table());
        } catch (const ForeignSchemaError&) {
            throw ForeignSchemaError(source);
        } catch (const FileRefusedError&) {
            throw;
        } catch (const DbError& e) {
            // What the layer found wrong with the expanded project (a newer format, an unknown
            // collation) is the compressed file's.
            throw DbError(
                QString::fromUtf8(e.what())
                    .replace(QDir::toNativeSeparators(partial.name()), QDir::toNativeSeparators(source))
                    .toStdString());
        }
    });
}

void CompressProject(AppContext& ctx, ProjectFiles& projectFiles) {
    const QString errorTitle = QStringLiteral("压缩工程文件");
    bool letGo = false;
    try {
        if (!ctx.ProjectIsOpen) return;
        const QString destination =
            ctx.fileChooser.choose({FileChooser::Mode::Save, QStringLiteral("保存压缩工程文件"), kFilter});
        if (destination.isEmpty()) return;
        // Writing onto the project itself, or a database of the program's, would destroy a file in use.
        refuseProgramDatabase(ctx, destination, {ctx.ProjectPath});
        judgeDestinationName(destination, Holding::Other);
        judgeCopysWorkFileName(ctx.ProjectPath, destination);
        if (QFileInfo::exists(destination) &&
            !ctx.prompter.yesNo(QStringLiteral("新建工程造价文件"), kOverwrite))
            return;
        // The windows close first, writing what they hold into the project; the project itself stays
        // open while it is compressed, so that a compression refused leaves it open as it was (one
        // whose file is held between statements opened again).
        if (!ctx.shell->CloseChildForms()) return;
        letGo = projectFiles.letGoOfAHeldFile();
        FileReplaced written;
        {
            WaitCursor wait;
            written = compressFile(ctx.ProjectPath, destination);
        }
        // The compressed file is in place: the command is done. Opening the project again (another
        // user's is read into a new snapshot) is an open of its own, which tells its own failure.
        TellUnsyncedFolder(errorTitle, ctx.prompter, written);
        ctx.ProjectDatabase.reset();
        projectFiles.reopenProject();
    } catch (const std::exception& e) {
        // A destination the system refused names its cause: the user can choose another place. Any
        // other failure is told as 另存为 tells it, what refused named under the command's words.
        const QString commandText = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行");
        ctx.prompter.critical(errorTitle, dynamic_cast<const FileRefusedError*>(&e)
                                              ? FailureText(e, commandText)
                                              : ProjectFiles::failureText(e, commandText));
        if (letGo) projectFiles.reopenProject();
    }
}

void OpenCompressedProject(AppContext& ctx, ProjectFiles& projectFiles) {
    const QString title = QStringLiteral("打开压缩工程");
    bool projectClosed = false;
    try {
        const QString source =
            ctx.fileChooser.choose({FileChooser::Mode::Open, QStringLiteral("打开压缩工程文件"), kFilter});
        if (source.isEmpty()) return;
        // What the user chose, then its expanded copy's name, are judged before the question and before
        // the project closes: a fifo is never waited on, nor a device replaced.
        refuseUnlessPlainFile(source);
        // a.zrv expands to a.mdb in the work folder: the name less its last four characters.
        const QString name = QFileInfo(source).fileName();
        const QString expanded =
            name.size() < 4 ? QString()
                            : vb::trim(ctx.TempFolder + name.left(name.size() - 4) + QStringLiteral(".mdb"));
        if (!expanded.isEmpty()) {
            // The template or a shared database, also through a link at the copy's name.
            refuseProgramDatabase(ctx, expanded);
            judgeExpandedName(source, expanded);
            // The expanded copy may hold edits made since it was last opened; never lose them unasked.
            if (QFileInfo::exists(expanded) && !ctx.prompter.yesNo(title, kOverwrite)) return;
        }
        if (!projectFiles.closeProject(true)) return;
        projectClosed = true;
        if (expanded.isEmpty()) fail(QStringLiteral("的名称太短"), source);
        const FileReplaced written = expandFile(source, expanded);
        projectFiles.OpenProjectFile(expanded);
        TellUnsyncedFolder(title, ctx.prompter, written);
    } catch (const std::exception& e) {
        ctx.prompter.critical(title, ProjectFiles::failureText(e, QStringLiteral("您的文件有问题，请改正!")));
        if (projectClosed) projectFiles.enterNoProjectState();
    }
}

}  // namespace zv
