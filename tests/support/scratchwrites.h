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

}  // namespace zv::test
