/*
 * Implements the two prompters whose bodies are not in the header. QtPrompter turns the Icon and
 * Buttons enums into a modal QMessageBox over the active window, then maps the pressed standard
 * button back to an Answer. ScriptedPrompter records each question and replies from its queue.
 * When no known button was chosen, both fall back on Prompter::defaultAnswer, so a box closed
 * without a choice and an unscripted question give the same answer.
 */
#include "common/prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zv {

Prompter::Answer QtPrompter::ask(const QString& title, const QString& text, Icon icon, Buttons buttons) {
    // Parented to the active window so the box is modal over the window that asked; with no active
    // window the parent is null.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case Buttons::RetryDiscardCancel:
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel);
            // Retry, Discard and Cancel get Chinese captions, and Retry is the default, so Enter
            // retries the refused write.
            box.button(QMessageBox::Retry)->setText(QStringLiteral("重试"));
            box.button(QMessageBox::Discard)->setText(QStringLiteral("放弃"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
            box.setDefaultButton(QMessageBox::Retry);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Discard:
            return Answer::Discard;
        default:
            // Closed with Escape or the close box: the box's cancel answer.
            return defaultAnswer(buttons);
    }
}

Prompter::Answer ScriptedPrompter::ask(const QString& title, const QString& text, Icon icon,
                                       Buttons buttons) {
    asked_.push_back({title, text, icon, buttons});
    if (!answers_.empty()) {
        // Copied before pop_front destroys the front element; the test's action then runs before
        // the answer is returned, as if the user acted while the box was up.
        const Scripted next = answers_.front();
        answers_.pop_front();
        if (next.first) next.first();
        return next.answer;
    }
    return defaultAnswer(buttons);
}

}  // namespace zv
