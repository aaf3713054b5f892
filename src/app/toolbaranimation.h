#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace zv {

// The little animated picture at the right end of the toolbar: ripples spreading on water.
class ToolbarAnimation : public QWidget {
    Q_OBJECT
  public:
    explicit ToolbarAnimation(QWidget* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const { return animation_.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override { return {32, 32}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QVariantAnimation animation_;
    double phase_ = 0;
};

}  // namespace zv
