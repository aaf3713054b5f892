#pragma once

#include <QString>
#include <deque>
#include <utility>
#include <vector>

namespace zv {

// The file dialogs of the program. A request carries the title and the filter in the form the
// program has always written them ("造价文件(*.mdb)|*.mdb") and the file name the dialog starts
// with, if any; an empty answer means cancelled.
class FileChooser {
  public:
    enum class Mode { Open, Save };
    struct Request {
        Request(Mode mode, QString title, QString filter, QString fileName = QString())
            : mode(mode), title(std::move(title)), filter(std::move(filter)), fileName(std::move(fileName)) {}
        Mode mode = Mode::Open;
        QString title;
        QString filter;
        QString fileName;
    };

    virtual ~FileChooser() = default;
    virtual QString choose(const Request& request) = 0;

    // "造价文件(*.mdb)|*.mdb" becomes "造价文件(*.mdb *.MDB)": names are matched without regard to
    // letter case, as users of these files expect.
    static QString toQtFilter(const QString& filter);
};

class QtFileChooser : public FileChooser {
  public:
    QString choose(const Request& request) override;
};

class ScriptedFileChooser : public FileChooser {
  public:
    void push(const QString& answer) { answers_.push_back(answer); }
    // Forgets the answers not yet given and the requests made.
    void clear() {
        answers_.clear();
        requests_.clear();
    }
    QString choose(const Request& request) override;
    const std::vector<Request>& requests() const { return requests_; }

  private:
    std::deque<QString> answers_;
    std::vector<Request> requests_;
};

}  // namespace zv
