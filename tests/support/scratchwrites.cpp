#include "support/scratchwrites.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zv::test {

namespace {

struct Plan {
    bool armed = false;
    QByteArray root;
    int nth = 0;
    qint64 at = 0;
    int seen = 0;  // scratch files of that root met so far
    bool refused = false;
};

Plan& plan() {
    static Plan p;
    return p;
}

struct ClosePlan {
    bool armed = false;
    bool failed = false;
};

ClosePlan& closePlan() {
    static ClosePlan p;
    return p;
}

// One scratch file: its handle, how many bytes the library handed it, and whether it is the one whose
// write is refused (known from its first bytes).
struct Scratch {
    int handle;
    qint64 handed = 0;
    bool known = false;
    bool target = false;
};

// The root element of an XML text's start: the first tag that is not a declaration.
QByteArray rootOf(const char* data, size_t size) {
    const QByteArray text(data, static_cast<qsizetype>(std::min<size_t>(size, 4096)));
    for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
        if (at + 1 < text.size() && (text[at + 1] == '?' || text[at + 1] == '!')) continue;
        qsizetype end = at + 1;
        while (end < text.size() && text[end] != ' ' && text[end] != '>' && text[end] != '/') ++end;
        return text.mid(at + 1, end - at - 1);
    }
    return {};
}

ssize_t scratchWrite(void* cookie, const char* data, size_t size) {
    auto* s = static_cast<Scratch*>(cookie);
    Plan& p = plan();
    if (!s->known && size > 0) {
        s->known = true;
        s->target = p.armed && rootOf(data, size) == p.root && ++p.seen == p.nth;
    }
    const qint64 from = s->handed;
    s->handed += static_cast<qint64>(size);
    if (s->target && !p.refused && p.at >= from && p.at < s->handed) {
        p.refused = true;
        errno = ENOSPC;
        return 0;  // a cookie's write reports a failure as nothing written
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(s->handle, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return static_cast<ssize_t>(done);
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t scratchRead(void* cookie, char* data, size_t size) {
    const ssize_t n = ::read(static_cast<Scratch*>(cookie)->handle, data, size);
    return n < 0 ? -1 : n;
}

int scratchSeek(void* cookie, off64_t* offset, int whence) {
    const off64_t at = ::lseek64(static_cast<Scratch*>(cookie)->handle, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int scratchClose(void* cookie) {
    auto* s = static_cast<Scratch*>(cookie);
    const int closed = ::close(s->handle);
    delete s;
    return closed;
}

}  // namespace

ScratchWriteRefused::ScratchWriteRefused(const QByteArray& root, int nth, qint64 at) {
    plan() = {true, root, nth, at, 0, false};
}

ScratchWriteRefused::~ScratchWriteRefused() {
    plan() = {};
}

bool ScratchWriteRefused::refused() const {
    return plan().refused;
}

NamedFileCloseFails::NamedFileCloseFails() {
    closePlan() = {true, false};
}

NamedFileCloseFails::~NamedFileCloseFails() {
    closePlan() = {};
}

bool NamedFileCloseFails::failed() const {
    return closePlan().failed;
}

}  // namespace zv::test

// While a failed close is planned, the close of a named file open for writing is made and then
// reported failed; every other close is the C library's.
extern "C" int fclose(FILE* file) {
    using Close = int (*)(FILE*);
    static const auto system = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "fclose"));
    zv::test::ClosePlan& p = zv::test::closePlan();
    bool named = false;
    if (p.armed && file) {
        struct stat info {};
        const int handle = ::fileno(file);
        const int flags = handle < 0 ? -1 : ::fcntl(handle, F_GETFL);
        named = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(handle, &info) == 0 &&
                S_ISREG(info.st_mode) && info.st_nlink > 0;
    }
    const int closed = system(file);
    if (!named || closed != 0) return closed;
    p.failed = true;
    errno = EIO;
    return EOF;
}

// The workbook library opens its scratch files with fdopen: while a refusal is planned, they are
// opened through the layer above; else, and for every other caller, as the C library opens them.
extern "C" FILE* fdopen(int handle, const char* mode) noexcept {
    using Open = FILE* (*)(int, const char*);
    static const auto system = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fdopen"));
    if (!zv::test::plan().armed) return system(handle, mode);
    const cookie_io_functions_t io{zv::test::scratchRead, zv::test::scratchWrite, zv::test::scratchSeek,
                                   zv::test::scratchClose};
    auto* scratch = new zv::test::Scratch{handle};
    FILE* file = ::fopencookie(scratch, mode, io);
    if (!file) delete scratch;
    return file;
}
