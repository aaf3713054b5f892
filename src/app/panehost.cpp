#include "app/panehost.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <algorithm>

#include "common/windowregistry.h"

namespace zv {

namespace {
constexpr int kMinimumWidth = 240;
constexpr int kPanelWidthTwips = 5000;
constexpr int kTwipsPerPixel = 15;
}  // namespace

PaneHost::PaneHost(QMainWindow* window, WindowRegistry& registry)
    : QObject(window), window_(window), registry_(registry) {}

void PaneHost::addPane(const QString& key, const QString& title, Factory factory) {
    auto* dock = new QDockWidget(title, window_);
    dock->setObjectName(key);
    dock->setMinimumWidth(kMinimumWidth);
    dock->installEventFilter(this);
    window_->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();
    panes_.push_back({key, dock, std::move(factory), nullptr, false});
    ensureContent(static_cast<int>(panes_.size()));
}

int PaneHost::positionOf(const QString& key) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].key == key) return static_cast<int>(i) + 1;
    return 0;
}

void PaneHost::ensureContent(int position) {
    Pane& pane = panes_[position - 1];
    if (pane.content || shuttingDown_) return;
    QWidget* content = pane.factory();
    content->setAttribute(Qt::WA_DeleteOnClose);
    content->installEventFilter(this);
    pane.content = content;
    pane.dock->setWidget(content);
    pane.dock->setMinimumSize(kMinimumWidth, 0);
    registry_.add(content->objectName(), content);
    // The registry closes pane windows with the others; a pane still on screen gets a fresh one.
    connect(content, &QObject::destroyed, this, [this, position] {
        QMetaObject::invokeMethod(
            this,
            [this, position] {
                if (!panes_[position - 1].dock->isHidden()) ensureContent(position);
            },
            Qt::QueuedConnection);
    });
}

void PaneHost::show(const QString& key) {
    show(positionOf(key));
}

void PaneHost::show(int position) {
    if (position < 1 || position > static_cast<int>(panes_.size())) return;
    ensureContent(position);
    Pane& pane = panes_[position - 1];
    pane.dock->show();
    pane.dock->raise();
    // The first time on screen the pane takes the host's panel width, wide enough for the titles;
    // after that it keeps the width the user gave it.
    if (!pane.sized) {
        pane.sized = true;
        const int width = std::max(pane.dock->width(), kPanelWidthTwips / kTwipsPerPixel);
        window_->resizeDocks({pane.dock}, {width}, Qt::Horizontal);
    }
    report(position);
}

void PaneHost::hide(int position) {
    if (position < 1 || position > static_cast<int>(panes_.size())) return;
    panes_[position - 1].dock->hide();
    report(position);
}

bool PaneHost::isShown(int position) const {
    return panes_.at(position - 1).shown;
}

QDockWidget* PaneHost::dock(int position) const {
    return panes_.at(position - 1).dock;
}

QWidget* PaneHost::content(int position) const {
    return panes_.at(position - 1).content;
}

void PaneHost::report(int position) {
    Pane& pane = panes_[position - 1];
    // isHidden() is the pane's own state, not whether the main window happens to be on screen.
    const bool shown = !pane.dock->isHidden();
    if (shown == pane.shown) return;
    pane.shown = shown;
    if (shown)
        emit paneShown(pane.key);
    else
        emit paneHidden(pane.key);
}

bool PaneHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        for (size_t i = 0; i < panes_.size(); ++i)
            if (panes_[i].dock == watched) report(static_cast<int>(i) + 1);
    }
    // A pane window closed at a project switch is replaced once it is gone, when the project has
    // changed. Until then the pane keeps its size: left empty it would shrink to its title bar.
    if (event->type() == QEvent::Hide) {
        for (const Pane& pane : panes_)
            if (pane.content == watched && pane.content->isHidden() && !pane.dock->isHidden())
                pane.dock->setMinimumSize(pane.dock->size());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zv
