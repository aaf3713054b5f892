#pragma once

#include <QDialog>

class QColor;
class QLabel;
class QPushButton;

namespace zv {

struct AppContext;

// The About box: the program's picture, title and version, and the maker's contact lines, the last of
// which is a mail link that turns red under the mouse.
class formAbout : public QDialog {
    Q_OBJECT
  public:
    explicit formAbout(AppContext& ctx, QWidget* parent = nullptr);

    static QString supportMailAddress();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void setLinkColour(const QColor& colour);

    QLabel* Image1;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription[4];
    QPushButton* cmdOK;
};

}  // namespace zv
