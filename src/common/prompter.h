#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <vector>

namespace zv {

// The message boxes of the program. Windows and calculations ask through this seam, so the program
// shows Qt dialogs while tests answer from a script and read back what was asked.
class Prompter {
  public:
    enum class Icon { None, Information, Exclamation, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;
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

    void push(Answer answer) { answers_.push_back(answer); }
    Answer ask(const QString& title, const QString& text, Icon icon, Buttons buttons) override;

    const std::vector<Asked>& asked() const { return asked_; }
    bool answersLeft() const { return !answers_.empty(); }
    void clear() {
        asked_.clear();
        answers_.clear();
    }

  private:
    std::deque<Answer> answers_;
    std::vector<Asked> asked_;
};

}  // namespace zv
