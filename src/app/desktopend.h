#pragma once

#include <QObject>

class QSocketNotifier;

namespace zv {

class MDIForm1;

// The desktop ending the program (SIGTERM, SIGHUP, the session's end at logout or shut-down) ends it
// as the main window's 退出 does, writing what every window holds, but without any question: nobody
// is there to answer. A signal handler may do next to nothing safely, so it only writes a byte into a
// socket pair; the event loop reads it and ends the program there.
class DesktopEnd : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers for the life of the object; one at a time.
    explicit DesktopEnd(MDIForm1& window);
    ~DesktopEnd() override;
    DesktopEnd(const DesktopEnd&) = delete;
    DesktopEnd& operator=(const DesktopEnd&) = delete;

    // After the event loop has ended: the end asked for while a nested loop ran, or by the session's
    // end, now that no loop runs.
    void endIfDeferred();

  private:
    void signalled();
    // Leaves every event loop; the program ends in endIfDeferred, once back at the top.
    void deferEnd();

    MDIForm1& window_;
    QSocketNotifier* notifier_ = nullptr;
    bool deferred_ = false;
};

}  // namespace zv
