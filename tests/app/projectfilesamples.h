#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include "common/database.h"
#include "support/fixtures.h"

// Project files as they arrive from other people and from crashes, and ways to compare them.
namespace zv::test {

// A gzip stream made by zlib on its own, to check the format against a second writer. Given a size,
// a comment in the header, which a reader skips, makes the stream exactly that long.
inline QByteArray gzip(const QByteArray& data, qsizetype size = 0) {
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    if (size == 0) return out;
    // The flag byte after the method announces the comment: its text, ended by a zero, follows the
    // 10 bytes of the header.
    QByteArray padded = out.left(10);
    padded[3] = char(0x10);
    padded += QByteArray(size - out.size() - 1, 'c') + '\0';
    return padded + out.mid(10);
}

// Every row of every table, each with its rowid, tables by name and rows in stored order.
inline QStringList dump(const QString& path) {
    auto db = Database::open(path);
    QStringList lines;
    Query tables =
        db->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        for (const Row& row : db->readAll(table)) {
            QStringList values{table, QString::number(row.rowid)};
            for (int i = 0; i < row.record.count(); ++i) values << row.record.value(i).toString();
            lines << values.join(u'|');
        }
    }
    return lines;
}

inline QString integrity(const QString& path) {
    auto db = Database::open(path);
    Query check = db->exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check.next()) lines << check.value(0).toString();
    return lines.join(u'\n');
}

// A table with an index, filled and then thinned out, so that compaction has room to take back and
// the rowids left have gaps.
inline void addThinnedTable(const QString& path) {
    auto db = Database::open(path);
    db->exec(QStringLiteral("CREATE TABLE gongcheng (mc TEXT, sl REAL)"));
    db->exec(QStringLiteral("CREATE INDEX gongcheng_mc ON gongcheng (mc)"));
    Transaction transaction(*db);
    for (int i = 1; i <= 1500; ++i)
        db->addRow(QStringLiteral("gongcheng"),
                   {{QStringLiteral("mc"), QStringLiteral("项目%1").arg(i).repeated(8)},
                    {QStringLiteral("sl"), i * 0.25}});
    db->exec(QStringLiteral("DELETE FROM gongcheng WHERE rowid % 3 <> 0"));
    transaction.commit();
}

// The kinds of damage a file with the thinned table can have.
// NullWhereNoneMay: a row with a null in a column declared NOT NULL after the row was written, which
// a copy of the rows keeps and the full check finds. BadRecord: a row of an indexed table whose record
// says its text runs past its end, which a copy of the rows keeps as it is and building the index
// again finds.
enum class Damage {
    StaleIndex,
    JunkAfterLastPage,
    GarbageInTablePage,
    FlippedBit,
    NotADatabase,
    NullWhereNoneMay,
    BadRecord,
    NewerFormat,      // a schema format no SQLite here reads
    UnknownCollation  // an index naming a collation the program does not know
};

inline void damage(const QString& path, Damage kind) {
    if (kind == Damage::NotADatabase) {
        writeFile(path, QByteArray(8192, 'x'));
        return;
    }
    if (kind == Damage::NewerFormat) {
        QByteArray bytes = contents(path);
        bytes.replace(44, 4, QByteArray("\0\0\0\x05", 4));
        writeFile(path, bytes);
        return;
    }
    if (kind == Damage::UnknownCollation) {
        PlainConnection other(path);
        other.exec(QStringLiteral("CREATE INDEX gongcheng_odd ON gongcheng (mc COLLATE NOCASE)"));
        other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        other.exec(QStringLiteral(
            "UPDATE sqlite_master SET sql = replace(sql, 'NOCASE', 'zvodd') WHERE name = 'gongcheng_odd'"));
        other.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
        return;
    }
    if (kind == Damage::NullWhereNoneMay) {
        PlainConnection other(path);
        other.exec(QStringLiteral("CREATE TABLE nulls (a TEXT)"));
        other.exec(QStringLiteral("INSERT INTO nulls VALUES (NULL)"));
        other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        other.exec(QStringLiteral(
            "UPDATE sqlite_master SET sql = 'CREATE TABLE nulls (a TEXT NOT NULL)' WHERE name = 'nulls'"));
        other.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
        return;
    }
    if (kind == Damage::BadRecord) {
        {
            PlainConnection other(path);
            other.exec(QStringLiteral("CREATE TABLE marks (a TEXT)"));
            other.exec(QStringLiteral("CREATE INDEX marks_a ON marks (a)"));
            other.exec(QStringLiteral("INSERT INTO marks VALUES ('MARKERMARKER')"));
        }
        // The record: its header's size, the text's type (twelve characters), the text.
        QByteArray bytes = contents(path);
        const qsizetype at = bytes.indexOf(QByteArray("\x02\x25MARKERMARKER"));
        ASSERT_GE(at, 0);
        bytes[at + 1] = char(0x7f);
        writeFile(path, bytes);
        return;
    }
    qint64 rootPage = 0, pageSize = 0;
    {
        auto db = Database::open(path);
        Query q = db->exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'gongcheng'"));
        ASSERT_TRUE(q.next());
        rootPage = q.value(0).toLongLong();
        Query size = db->exec(QStringLiteral("PRAGMA page_size"));
        ASSERT_TRUE(size.next());
        pageSize = size.value(0).toLongLong();
    }
    if (kind == Damage::StaleIndex) {
        // The index is declared on another column than its entries were built from.
        PlainConnection other(path);
        other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        other.exec(
            QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX gongcheng_mc ON gongcheng (sl)' "
                           "WHERE name = 'gongcheng_mc'"));
        other.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (kind == Damage::JunkAfterLastPage) {
        file.seek(file.size());
        file.write(QByteArray(3000, 'j'));
    } else if (kind == Damage::GarbageInTablePage) {
        // The end of the table's root page, where the cells pointing at its other pages are.
        file.seek(rootPage * pageSize - 300);
        file.write(QByteArray(300, 'Z'));
    } else if (kind == Damage::FlippedBit) {
        // The low bit of the cell count in the header of the table's root page.
        ASSERT_TRUE(file.seek((rootPage - 1) * pageSize + 4));
        char byte = 0;
        ASSERT_TRUE(file.getChar(&byte));
        ASSERT_TRUE(file.seek((rootPage - 1) * pageSize + 4));
        ASSERT_TRUE(file.putChar(char(byte ^ 1)));
    }
}

inline const QStringList kJournalEndings{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};

// A write to a copy of the file at path (one with the thinned table) that has not yet committed: a
// table made and a column of every row changed, pages of both written into the copy's file (a cache
// of one page), and the journal beside it holding those pages as they were, every one counting on
// rollback (unsynced). The copy's files of the endings given ("" the file itself) are put at path's
// names before the write is rolled back in the copy.
inline void copyAWriteCutShort(const QString& path, const QStringList& endings) {
    const QString crashed = path + QStringLiteral(".crashed");
    QFile::remove(crashed);
    ASSERT_TRUE(QFile::copy(path, crashed));
    {
        PlainConnection writer(crashed);
        writer.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        writer.exec(QStringLiteral("PRAGMA cache_size = 1"));
        writer.exec(QStringLiteral("BEGIN"));
        writer.exec(QStringLiteral("CREATE TABLE interrupted (a TEXT)"));
        writer.exec(QStringLiteral("UPDATE gongcheng SET mc = mc || 'x'"));
        for (const QString& ending : endings) {
            QFile::remove(path + ending);
            ASSERT_TRUE(QFile::copy(crashed + ending, path + ending));
        }
        writer.exec(QStringLiteral("ROLLBACK"));
    }
    QFile::remove(crashed);
}

// What a crash in the middle of a write to the file at path (one with the thinned table) leaves
// beside it: a hot journal holding the pages as they were before the transaction, which SQLite rolls
// back into whatever file then has this name, and the two files of a write-ahead log.
inline void leaveStaleJournals(const QString& path) {
    copyAWriteCutShort(path, {QStringLiteral("-journal")});
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        writeFile(path + suffix, QByteArray(4096, 'w'));
}

// What a crash in the middle of a write to the file at path (one with the thinned table) leaves: the
// file with part of the write in it, and beside it the hot journal that rolls the write back.
inline void leaveCutWrite(const QString& path) {
    copyAWriteCutShort(path, {QString(), QStringLiteral("-journal")});
}

// The journal files lying beside the file at path.
inline QStringList journalsBeside(const QString& path) {
    QStringList found;
    for (const QString& suffix : kJournalEndings)
        if (QFile::exists(path + suffix)) found << suffix;
    return found;
}

}  // namespace zv::test
