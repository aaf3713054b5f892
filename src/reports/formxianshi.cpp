/*
 * Shows a single unit-price analysis sheet in a top-level window that has previous, next,
 * several-pages, print and close buttons and a zoom box. ShowUnitPriceSheet is the entry point: it
 * retitles an open window or has the shell create one, then calls showSheet. showSheet draws the
 * sheet on surface_ through DrawOneState and passes the resulting document to the preview. Button
 * presses go to controls_ first, and only close is handled here.
 */
#include "reports/formxianshi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/shell.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "reports/pagepreview.h"
#include "reports/previewcontrols.h"
#include "reports/unitpricesheets.h"

namespace zv {

namespace {
// The layout measures below are given in twips and divided by this to get pixels; for example,
// 900/15 sets a 60-pixel minimum button width.
constexpr int kTwipsPerPixel = 15;
}  // namespace

formxianshi::formxianshi(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("单价显示"));
    // A window of its own with a close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    choosePrinter = printDialogChooser(this);

    const char* captions[] = {"上一页", "下一页", "多页显示", "打印", "关闭"};
    for (int i = 0; i < 5; ++i) {
        Command1[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        Command1[i]->setMinimumWidth(900 / kTwipsPerPixel);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { onButton(i); });
    }
    Label2 = new QLabel(QStringLiteral("显示比例"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    VSPrinter1 = new PagePreview(this);
    Combo1 = makeZoomBox(VSPrinter1, QStringLiteral("100"), this);
    // The previous and next buttons and the zoom box reach the preview only through controls_.
    controls_ = {VSPrinter1, Command1[0], Command1[1], Combo1};
    previewArea = new QScrollArea(this);
    previewArea->setObjectName(QStringLiteral("previewArea"));
    previewArea->setWidgetResizable(true);
    previewArea->setWidget(VSPrinter1);

    auto* bar = new QHBoxLayout;
    bar->addSpacing(600 / kTwipsPerPixel);
    for (int i = 0; i <= 2; ++i) bar->addWidget(Command1[i]);
    bar->addSpacing(150 / kTwipsPerPixel);
    bar->addWidget(Command1[3]);
    bar->addSpacing(825 / kTwipsPerPixel);
    bar->addWidget(Command1[4]);
    bar->addSpacing(405 / kTwipsPerPixel);
    bar->addWidget(Label2);
    bar->addWidget(Combo1);
    bar->addStretch(1);
    // With zero spacing, the gaps between the buttons come only from the explicit addSpacing
    // calls.
    bar->setSpacing(0);
    // The preview fills the window below the button row.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(75 / kTwipsPerPixel, 135 / kTwipsPerPixel, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(previewArea, 1);

    resize(8970 / kTwipsPerPixel, 5670 / kTwipsPerPixel);
    setWindowState(Qt::WindowMaximized);
    // The zoom box starts at "100", but the preview is set to 80 last; the change from the default
    // 50 emits zoomChanged.
    VSPrinter1->setZoom(80);
}

void formxianshi::showSheet(UnitPriceKind kind, const QVariant& number) {
    controls_.enablePaging();
    DrawOneState(ctx_, surface_, windowTitle(),
                 [kind, &number](ReportContext& rc) { PrintUnitPriceSheet(rc, kind, number); });
    // The sheet drawn, or no page when the drawing failed; a missing unit price leaves what was shown.
    if (VSPrinter1->document() != surface_.document().get()) VSPrinter1->setDocument(surface_.document());
}

void formxianshi::onButton(int index) {
    if (controls_.press(index, ctx_, choosePrinter, windowTitle())) return;
    switch (index) {
        case 4:
            close();
            break;
    }
}

void ShowUnitPriceSheet(AppContext& ctx, UnitPriceKind kind, const QVariant& number) {
    // Without a shell or a project database, no window is opened and nothing is drawn.
    if (!ctx.shell || !ctx.ProjectDatabase) return;
    const QString caption =
        kind == UnitPriceKind::Building ? QStringLiteral("建筑单价显示") : QStringLiteral("安装单价显示");
    const QString name = QStringLiteral("formxianshi");
    // An open window is retitled here because the factory below captions only a window it newly
    // creates.
    if (QWidget* open = ctx.shell->windows().find(name)) open->setWindowTitle(caption);
    auto* window = qobject_cast<formxianshi*>(ctx.shell->showTopLevel(name, [&] {
        auto* made = new formxianshi(ctx);
        made->setWindowTitle(caption);
        return made;
    }));
    // The cast yields null when the window under this name is not a formxianshi, and then no sheet
    // is drawn.
    if (window) window->showSheet(kind, number);
}

}  // namespace zv
