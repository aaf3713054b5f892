#pragma once

#include <QStringList>
#include <array>
#include <vector>

#include "common/inputdialog.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace zv {

struct AppContext;
class DataBinding;

// What the three utility input windows (electricity, water, compressed air) have in common: a fixed
// window centred on the screen whose boxes select their text on entry and move on with Enter within
// their group; a box that takes a number cannot be left holding anything else. 确定 stores what was
// typed and reads the rows again; 退出, the close box and Escape store it and close.
class UtilityInputWindow : public InputDialog {
    Q_OBJECT
  public:
    static constexpr int PairBoxCount = 12;

    // Command1(0) 确定, Command1(1) 退出.
    std::array<QPushButton*, 2> Command1{};

  protected:
    UtilityInputWindow(AppContext& ctx, const QString& title, QWidget* parent);

    // A group of line edits; see InputDialog::addBoxGroup.
    void addBoxGroup(const std::vector<QLineEdit*>& boxes, bool enterMoves, bool numbers);
    // The 确定 and 退出 buttons, right-aligned.
    QHBoxLayout* buttonRow();

    // The first k code-and-count pairs of the machine boxes show for a count "0" to "6"; any other
    // text changes nothing.
    static void showPairs(const QString& count, const std::array<QLineEdit*, PairBoxCount>& boxes);

    // 确定: read the table again and stand on the window's rows.
    virtual void reload() = 0;

  private:
    void confirm();
};

// The compressed-air and the water window: one design over one row of winwater, with the wording
// of the machines they describe.
class WinwaterInputWindow : public UtilityInputWindow {
    Q_OBJECT
  public:
    struct Wording {
        QString caption;         // also the left frame's caption and the title of the input-error message
        QString parameterFrame;  // the left frame's name
        QStringList parameters;  // labels of XS2, LOST, TANXIAO and VOL
        QString count;           // label of the count list
        QString codeHeading;
    };

    DataBinding* Data1 = nullptr;
    QGroupBox* ParameterFrame = nullptr;  // Frame2 (air) or Frame3 (water)
    QGroupBox* Frame1 = nullptr;          // the machine pairs
    std::array<QLineEdit*, 4> Text1{};    // XS2, LOST, TANXIAO, VOL
    QComboBox* Combo1 = nullptr;          // kind
    // Pair k (from 1) is Text2(2k-2), its machine code Pk, and Text2(2k-1), its count Nk.
    std::array<QLineEdit*, PairBoxCount> Text2{};

  protected:
    // row: the row of winwater, from 0. Throws DbError when there is no project or no such row.
    WinwaterInputWindow(AppContext& ctx, const Wording& wording, int row, QWidget* parent);
    void reload() override;

  private:
    int row_;
};

// 风价输入: the first row of winwater, the air compressors.
class Formcailiaoshuru_feng1 : public WinwaterInputWindow {
    Q_OBJECT
  public:
    explicit Formcailiaoshuru_feng1(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv
