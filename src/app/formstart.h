#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace zv {

class MDIForm1;
class WaitCursor;

// The splash window that opens first. Loading it loads the main window; a second after it shows,
// the main window is shown maximised, and a second later the splash closes.
class Formstart : public QWidget {
    Q_OBJECT
  public:
    explicit Formstart(MDIForm1& mainWindow);
    ~Formstart() override;

    // Hourglass, place, About button off, and the main window's load steps. False when the main
    // window could not load (a shared database would not open): the program ends.
    bool load();

    QTimer& timer1() { return Timer1; }
    QTimer& timer2() { return Timer2; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    MDIForm1& mainWindow_;
    std::unique_ptr<WaitCursor> waitCursor_;
    QTimer Timer1;
    QTimer Timer2;
};

// The program's picture, shown by the splash window and the About box.
QPixmap programPicture(const QSize& size);

}  // namespace zv
