#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace zv {

// The message boxes of the program. Windows and calculations ask through this seam, so the program
// shows Qt dialogs while tests answer from a script and read back what was asked.
class Prompter {
  public:
    enum class Icon { None, Information, Exclamation, Critical, Question };
    // RetryDiscardCancel: 重试 / 放弃 / 取消, the question of a write the file refused.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryDiscardCancel };
    enum class Answer { Ok, Cancel, Yes, No, Retry, Discard };

    virtual ~Prompter() = default;
    // The prompter of the program's context, for what asks outside any window's code (a binding
    // writing as its window closes); null when there is none.
    static Prompter* program() { return program_; }
    static void setProgram(Prompter* prompter) { program_ = prompter; }
    // The answer of a box closed without a choice: OK, No, or Cancel.
    static Answer defaultAnswer(Buttons buttons) {
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    virtual Answer ask(const QString& title, const QString& text, Icon icon, Buttons buttons) = 0;

    // Shorthands for the usual shapes.
    bool yesNo(const QString& title, const QString& text, Icon icon = Icon::Exclamation) {
        return ask(title, text, icon, Buttons::YesNo) == Answer::Yes;
    }
    void critical(const QString& title, const QString& text) {
        ask(title, text, Icon::Critical, Buttons::Ok);
    }
    void warning(const QString& title, const QString& text) {
        ask(title, text, Icon::Exclamation, Buttons::Ok);
    }
    void information(const QString& title, const QString& text) {
        ask(title, text, Icon::Information, Buttons::Ok);
    }

  private:
    static inline Prompter* program_ = nullptr;
};

// Keeps the boxes asked of it, each answered with its default, until the reads of an output end: the
// messages of reports forming their tables (a warning, a failure; OK boxes only). show() then asks
// them of another prompter in their order, so that no box is on the screen while the output reads;
// the export takes the last one's text instead, as the reason a worksheet holds no table.
class HeldPrompter : public Prompter {
  public:
    Answer ask(const QString& title, const QString& text, Icon icon, Buttons buttons) override {
        held_.push_back({title, text, icon, buttons});
        return defaultAnswer(buttons);
    }
    QString lastText() const { return held_.empty() ? QString() : held_.back().text; }
    void show(Prompter& prompter) {
        for (const Held& box : std::exchange(held_, {}))
            prompter.ask(box.title, box.text, box.icon, box.buttons);
    }

  private:
    struct Held {
        QString title;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Held> held_;
};

class QtPrompter : public Prompter {
  public:
    Answer ask(const QString& title, const QString& text, Icon icon, Buttons buttons) override;
};

// Answers from a queue and records every question; an unexpected question is answered with the
// box's default (OK, or No / Cancel) and recorded, so a test sees it.
class ScriptedPrompter : public Prompter {
  public:
    struct Asked {
        QString title;
        QString text;
        Icon icon;
        Buttons buttons;
    };

    void push(Answer answer) { answers_.push_back({answer, {}}); }
    // An answer given after an action of the test runs, as something the user does while the box
    // is up (another program letting the file go before 重试).
    void push(Answer answer, std::function<void()> first) { answers_.push_back({answer, std::move(first)}); }
    Answer ask(const QString& title, const QString& text, Icon icon, Buttons buttons) override;

    const std::vector<Asked>& asked() const { return asked_; }
    bool answersLeft() const { return !answers_.empty(); }
    void clear() {
        asked_.clear();
        answers_.clear();
    }

  private:
    struct Scripted {
        Answer answer;
        std::function<void()> first;
    };
    std::deque<Scripted> answers_;
    std::vector<Asked> asked_;
};

}  // namespace zv
