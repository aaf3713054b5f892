#include "app/desktopend.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>

#include "app/mdiform1.h"

namespace zv {

namespace {

// The socket pair's two ends: the handler writes into [0], the event loop reads [1].
int pipeEnds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGHUP};

extern "C" void onEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing but write(2) here: it is safe in a signal handler. A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}  // namespace

DesktopEnd::DesktopEnd(MDIForm1& window) : QObject(&window), window_(window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) == 0) {
        for (int end : pipeEnds) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &DesktopEnd::signalled);
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : kSignals) ::sigaction(number, &action, nullptr);
    }
    // The session's end asks the program to keep its data before the desktop goes. It may come inside
    // any loop, and the program must not end inside the request: it ends once back at the top.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { deferEnd(); });
}

DesktopEnd::~DesktopEnd() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void DesktopEnd::signalled() {
    char bytes[16];
    while (::read(pipeEnds[1], bytes, sizeof bytes) > 0) {
    }
    // Inside a message box, a modal window or a menu, the windows and databases are in use further
    // up the stack: every event loop is left first, and the program ends once back at the top.
    if (QThread::currentThread()->loopLevel() > 1) return deferEnd();
    window_.endForDesktop();
}

void DesktopEnd::deferEnd() {
    deferred_ = true;
    QCoreApplication::exit(0);
}

void DesktopEnd::endIfDeferred() {
    if (deferred_) window_.endForDesktop();
}

}  // namespace zv
