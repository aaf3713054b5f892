#include "common/windowregistry.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/shell.h"

namespace zv {

namespace {

// A failed write is the window's to show; a window that shows none gets the general message. One the
// file refused names its cause whatever the window.
void showWriteFailure(QWidget* window, DataBinding* binding, const QString& message, Prompter& prompter,
                      bool alreadyReported) {
    if (binding->isWriteFailedShown()) {
        if (!alreadyReported) emit binding->writeFailed(message);
        return;
    }
    prompter.critical(MessageTitle(window), QStringLiteral("操作出错! ") + message);
}

}  // namespace

bool WriteWindowEdits(QWidget* window, Prompter& prompter) {
    if (!window) return true;
    if (auto* own = dynamic_cast<PendingEditsWriter*>(window)) return own->writePendingEdits();
    const QList<DataBinding*> bindings = window->findChildren<DataBinding*>();

    // A cell still being typed into goes into its row first; the grid reports a refusal itself.
    struct Failure {
        DataBinding* binding = nullptr;
        QString message;
    } failure;
    std::vector<QMetaObject::Connection> watches;
    for (DataBinding* binding : bindings)
        watches.push_back(QObject::connect(binding, &DataBinding::writeFailed, binding,
                                           [&failure, binding](const QString& message) {
                                               if (!failure.binding) failure = {binding, message};
                                           }));
    bool stored = true;
    for (DataGrid* grid : window->findChildren<DataGrid*>()) stored = grid->commitEditor() && stored;
    for (const QMetaObject::Connection& watch : watches) QObject::disconnect(watch);
    if (failure.binding) showWriteFailure(window, failure.binding, failure.message, prompter, true);
    if (!stored || failure.binding) return false;

    for (DataBinding* binding : bindings) {
        try {
            binding->submit();
        } catch (const RowGoneError& e) {
            // Its edits went with the row and no answer can bring them back: told, the rest goes on.
            TellRowGone(window, prompter, e);
        } catch (const FileRefusedError& e) {
            TellFileRefused(MessageTitle(window), prompter, e);
            return false;
        } catch (const std::exception& e) {
            showWriteFailure(window, binding, QString::fromUtf8(e.what()), prompter, false);
            return false;
        }
    }
    return true;
}

bool WritePendingEditsFirst(AppContext& ctx, QWidget* caller) {
    return ctx.shell ? ctx.shell->WritePendingEdits() : WriteWindowEdits(caller, ctx.prompter);
}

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

bool WindowRegistry::writeBeforeEnd(Prompter* prompter) const {
    for (QWidget* window : windows()) {
        // Asked when there is someone to ask; otherwise what the file refused goes, and nothing is left
        // to write later. The file will not be let go while the program ends: no later write waits.
        const auto writeOrLetGo = [&](const std::function<void()>& write, const std::function<void()>& letGo,
                                      Database* db) {
            if (prompter) return WriteAsWindowCloses(window, *prompter, write);
            try {
                write();
            } catch (const FileRefusedError&) {
                letGo();
                if (db) db->setBusyTimeout(0);
            }
            return true;
        };
        // The cell being typed, and a row kept on a new-row line; a value its field refuses has been
        // shown and cannot be stored as the program ends.
        for (DataGrid* grid : window->findChildren<DataGrid*>())
            if (!writeOrLetGo([grid] { grid->storeEditor(); }, [grid] { grid->dropNewRow(); },
                              grid->binding() ? grid->binding()->database() : nullptr))
                return false;
        for (DataBinding* binding : window->findChildren<DataBinding*>()) {
            const auto write = [binding, prompter] {
                try {
                    binding->submit();
                } catch (const FileRefusedError&) {
                    throw;
                } catch (const RowGoneError&) {
                    // Its edits went with the row; where someone can be asked, the user is told.
                    if (prompter) throw;
                } catch (const std::exception&) {
                    // A value its field refuses cannot be stored as the program ends.
                    binding->dropPendingEdits();
                }
            };
            if (!writeOrLetGo(
                    write, [binding] { binding->dropPendingEdits(); }, binding->database()))
                return false;
        }
    }
    return true;
}

void WindowRegistry::unloadAll() {
    prune();
    const std::vector<Entry> snapshot = std::exchange(entries_, {});
    for (const Entry& e : snapshot) delete e.frame.data();
}

bool WindowRegistry::writePendingEdits(Prompter& prompter) const {
    for (QWidget* window : windows())
        if (!WriteWindowEdits(window, prompter)) return false;
    return true;
}

}  // namespace zv
