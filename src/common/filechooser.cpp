/*
 * Shows the program's file dialogs from a Request: the program's "description|patterns" filter is
 * rewritten into Qt's form, and QtFileChooser shows a real dialog while ScriptedFileChooser
 * replays queued answers and records each request.
 */
#include "common/filechooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace zv {

QString FileChooser::toQtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Steps over description/pattern pairs; a trailing part without its partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.indexOf(u'(');
        // The old text in parentheses goes: "造价文件(*.mdb)" leaves "造价文件", and the parentheses are
        // rebuilt below from the patterns.
        if (paren >= 0) description.truncate(paren);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns << pattern.toLower();
            // A pattern with no letters, such as "*", is added only once.
            if (pattern.toUpper() != pattern.toLower()) patterns << pattern.toUpper();
        }
        filters << description + u'(' + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtFileChooser::choose(const Request& request) {
    // Neither dialog insists on an existing file or asks before replacing one: the commands ask
    // their own questions.
    const QString filter = toQtFilter(request.filter);
    QFileDialog dialog(QApplication::activeWindow(), request.title, QString(), filter);
    dialog.setAcceptMode(request.mode == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // Cancelling, or accepting with nothing selected, answers empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString ScriptedFileChooser::choose(const Request& request) {
    // Recorded even when no answer is queued, which then reads as cancelled.
    requests_.push_back(request);
    if (answers_.empty()) return QString();
    QString answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace zv
