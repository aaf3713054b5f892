#include "common/windowregistry.h"

#include <algorithm>

namespace zv {

void WindowRegistry::prune() const {
    std::erase_if(entries_, [](const Entry& e) { return e.window.isNull() || e.frame.isNull(); });
}

void WindowRegistry::add(const QString& name, QWidget* window, QWidget* frame) {
    prune();
    entries_.push_back({name, window, frame ? frame : window});
}

QWidget* WindowRegistry::find(const QString& name) const {
    prune();
    for (const Entry& e : entries_)
        if (e.name == name) return e.window;
    return nullptr;
}

std::vector<QWidget*> WindowRegistry::windows() const {
    prune();
    std::vector<QWidget*> result;
    for (const Entry& e : entries_) result.push_back(e.window);
    return result;
}

bool WindowRegistry::closeAll() {
    prune();
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        if (e.frame.isNull()) continue;
        if (!e.frame->close()) return false;
        // A closed window is unloaded even when its deletion is still pending in the event queue.
        std::erase_if(entries_, [&](const Entry& x) { return x.frame == e.frame; });
        if (!e.frame.isNull() && !e.frame->testAttribute(Qt::WA_DeleteOnClose)) e.frame->deleteLater();
    }
    return true;
}

}  // namespace zv
