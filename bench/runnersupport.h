#pragma once

// What the headless runners share: plain output, and message boxes and file dialogs that nobody
// answers.

#include <QString>
#include <cstdio>

#include "common/filechooser.h"
#include "common/prompter.h"

namespace zv::bench {

inline void write(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// Messages are printed and answered as a box closed without a choice would be.
class PrintingPrompter : public Prompter {
  public:
    Answer ask(const QString& title, const QString& text, Icon, Buttons buttons) override {
        write(stderr, title + QStringLiteral(": ") + text + u'\n');
        return defaultAnswer(buttons);
    }
};

// No runner asks for a file; should one, it is cancelled.
class NoFileChooser : public FileChooser {
  public:
    QString choose(const Request&) override { return {}; }
};

}  // namespace zv::bench
