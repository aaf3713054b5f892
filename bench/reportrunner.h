#pragma once

// The work of the headless report runner (reportrun.cpp), apart from its process so that tests run
// it on a file whose reads they fail.

#include <QStringList>

namespace zv {
class Prompter;
}

namespace zv::bench {

// Runs reportrun with its arguments (the program's name left off), the reports' messages shown
// through the prompter; the exit status, as reportrun.cpp describes it. Nothing is thrown.
int RunReports(const QStringList& args, Prompter& prompter);

}  // namespace zv::bench
