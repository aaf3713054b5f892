#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zv::test {

// The workbook library's scratch files (each part of a workbook written into one before it is
// zipped) written through a layer that refuses one write once, as a scratch folder full for a moment
// and then freed by another program does: the C library drops that buffer, the library goes on, and
// the part is zipped cut. For the scope: the write holding byte `at` of the `nth` scratch file whose
// XML root element is `root` ("worksheet", "sst") is refused with ENOSPC; every other write goes
// through. The library's scratch files are the files it opens through fdopen.
class ScratchWriteRefused {
  public:
    ScratchWriteRefused(const QByteArray& root, int nth, qint64 at);
    ~ScratchWriteRefused();
    ScratchWriteRefused(const ScratchWriteRefused&) = delete;
    ScratchWriteRefused& operator=(const ScratchWriteRefused&) = delete;
    // Whether the write was refused.
    bool refused() const;
};

// For the scope, the close of a named file open for writing through the C library (the workbook's
// zip, which the library writes by its name; its scratch files have no name) closes it, all of it
// written, and then reports a failed write (EIO), as a network file system's close may.
class NamedFileCloseFails {
  public:
    NamedFileCloseFails();
    ~NamedFileCloseFails();
    NamedFileCloseFails(const NamedFileCloseFails&) = delete;
    NamedFileCloseFails& operator=(const NamedFileCloseFails&) = delete;
    // Whether a close was reported failed.
    bool failed() const;
};

}  // namespace zv::test
