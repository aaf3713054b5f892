/*
 * Builds the electricity price window from three frames side by side: the grid-supply boxes, the
 * diesel-generator boxes with their count list, and the machine lines. Two bindings read the same
 * ELECT table. Data1 stays on its first row and feeds Text1, while Data2 is moved to the second
 * row and feeds Text2, Combo1 and Text3. The two tables below pair each box with its label and
 * field, so building the layout and binding the boxes walk the same list. reload reads both
 * bindings again and puts Data2 back on the second row.
 */
#include "prices/formcailiaoshuru_dian1.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"

namespace zv {

namespace {

// index is the box's slot in Text1 or Text2, not its grid line. Lines are counted separately, so a
// gap in the indices leaves no empty line in the frame.
struct LabelledBox {
    int index;
    const char* label;
    const char* field;
};

const LabelledBox kGridBoxes[] = {{0, "占总发电量的比例%", "BLV"},
                                  {1, "基本电价（元/度）", "JBPRICE"},
                                  {2, "高压线路损耗率%", "LOST1"},
                                  {3, "变配电损耗率%", "LOST2"},
                                  {4, "维修摊销费（元/度）", "TANXIAO1"}};

// Index 4 is skipped, so Text2[4] stays null. This is why the generator group at the addBoxGroup
// call lists its six boxes one by one.
const LabelledBox kGeneratorBoxes[] = {
    {0, "占总发电量的比例%", "BLV"}, {1, "发电机出力系数", "XS2"},           {2, "厂用电率%", "LOST3"},
    {3, "变配电损耗率%", "LOST4"},   {5, "维修摊销费（元/度）", "TANXIAO2"}, {6, "发电机组总容量", "VOL"}};

}  // namespace

FormCAILIAOSHURU_DIAN1::FormCAILIAOSHURU_DIAN1(AppContext& ctx, QWidget* parent)
    : UtilityInputWindow(ctx, QStringLiteral("电价输入"), parent) {
    // Makes one label and box pair on grid line line. The box name is boxName filled with
    // item.index, so "Text2_%1" with index 5 gives "Text2_5".
    const auto addLabelled = [this](QGroupBox* frame, QGridLayout* grid, int line, const LabelledBox& item,
                                    const QString& boxName) {
        auto* label = new QLabel(QString::fromUtf8(item.label), frame);
        QLineEdit* box = newBox(frame, boxName.arg(item.index));
        box->setFixedWidth(80);
        label->setBuddy(box);
        grid->addWidget(label, line, 0);
        grid->addWidget(box, line, 1);
        return box;
    };

    Frame1 = new QGroupBox(QStringLiteral("电网电价"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* gridLayout = new QGridLayout(Frame1);
    gridLayout->setVerticalSpacing(10);
    int line = 0;
    for (const LabelledBox& item : kGridBoxes)
        Text1[item.index] = addLabelled(Frame1, gridLayout, line++, item, QStringLiteral("Text1_%1"));
    // The stretch row under the last line keeps the lines packed at the top of the frame.
    gridLayout->setRowStretch(line, 1);

    Frame2 = new QGroupBox(QStringLiteral("柴油机组发电"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* generatorLayout = new QGridLayout(Frame2);
    generatorLayout->setVerticalSpacing(10);
    line = 0;
    for (const LabelledBox& item : kGeneratorBoxes)
        Text2[item.index] = addLabelled(Frame2, generatorLayout, line++, item, QStringLiteral("Text2_%1"));
    // The count list goes one line below the stretch row, so it sits at the bottom of the frame,
    // apart from the generator boxes.
    generatorLayout->setRowStretch(line++, 1);
    auto* countLabel = new QLabel(QStringLiteral("发电机种类"), Frame2);
    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The items are "0" to "6", exactly the texts showPairs accepts, so every choice shows between
    // 0 and 12 machine boxes.
    for (int k = 0; k <= 6; ++k) Combo1->addItem(QString::number(k));
    // Nothing chosen until the row is shown: a stored count of 0 must hide the lines too.
    Combo1->setCurrentIndex(-1);
    Combo1->setFixedWidth(80);
    countLabel->setBuddy(Combo1);
    generatorLayout->addWidget(countLabel, line, 0);
    generatorLayout->addWidget(Combo1, line, 1);

    Frame3 = new QGroupBox(QStringLiteral("机械台时数量"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* linesLayout = new QGridLayout(Frame3);
    linesLayout->setHorizontalSpacing(8);
    linesLayout->addWidget(new QLabel(QStringLiteral("机械台时号"), Frame3), 0, 0, Qt::AlignCenter);
    linesLayout->addWidget(new QLabel(QStringLiteral("机械数量"), Frame3), 0, 1, Qt::AlignCenter);
    // Two boxes per grid row, code then count. For example, i = 5 lands on grid row 3, column 1,
    // which is the count of the third line.
    for (int i = 0; i < PairBoxCount; ++i) {
        Text3[i] = newBox(Frame3, QStringLiteral("Text3_%1").arg(i));
        Text3[i]->setFixedWidth(72);
        // A hidden line keeps its place, so the frame does not change size with the count.
        QSizePolicy policy = Text3[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        Text3[i]->setSizePolicy(policy);
        linesLayout->addWidget(Text3[i], 1 + i / 2, i % 2);
    }
    // The stretch goes on grid row 1 + 12 / 2 = 7, just below the last line of boxes.
    linesLayout->setRowStretch(1 + PairBoxCount / 2, 1);

    addBoxGroup({Text1.begin(), Text1.end()}, true, true);
    addBoxGroup({Text2[0], Text2[1], Text2[2], Text2[3], Text2[5], Text2[6]}, true, true);
    // The machine lines are checked by the calculation, not here.
    addBoxGroup({Text3.begin(), Text3.end()}, false, false);

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    frames->addWidget(Frame3);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(frames);
    layout->addLayout(buttonRow());

    // Picking "3" shows Text3[0] to Text3[5] and hides the other six. The empty text of index -1
    // changes nothing.
    connect(Combo1, &QComboBox::currentIndexChanged, this,
            [this] { showPairs(Combo1->currentText(), Text3); });

    Data1 = new DataBinding(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data2 = new DataBinding(this);
    Data2->setObjectName(QStringLiteral("Data2"));
    // Both bindings read the same table and differ only in the row they stand on.
    for (DataBinding* binding : {Data1, Data2}) {
        binding->setDatabase(ctx_.ProjectDatabase.get());
        binding->setRecordSource(QStringLiteral("ELECT"));
        binding->refresh();
    }
    // Without its second row the generator boxes would edit the grid row.
    if (Data2->rowCount() < 2) throw DbError("elect 缺少记录");
    // Must come before any bind call, so that the generator boxes take their values from the
    // second row.
    Data2->moveTo(1);
    for (const LabelledBox& item : kGridBoxes)
        Data1->bind(Text1[item.index], QString::fromLatin1(item.field));
    for (const LabelledBox& item : kGeneratorBoxes)
        Data2->bind(Text2[item.index], QString::fromLatin1(item.field));
    Data2->bind(Combo1, QStringLiteral("KIND"));
    // i = 1 binds Text3[0] to P1 and Text3[1] to N1; i = 6 binds Text3[10] and Text3[11] to P6 and
    // N6.
    for (int i = 1; i <= 6; ++i) {
        Data2->bind(Text3[2 * i - 2], QStringLiteral("P%1").arg(i));
        Data2->bind(Text3[2 * i - 1], QStringLiteral("N%1").arg(i));
    }
    watchBindings({Data1, Data2});
}

// As in the constructor, Data2 is placed on the second row after it is read again. Without this,
// the generator boxes would show and edit the grid row.
void FormCAILIAOSHURU_DIAN1::reload() {
    Data1->refresh();
    Data2->refresh();
    Data2->moveTo(1);
}

}  // namespace zv
