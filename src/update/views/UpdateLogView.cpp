/*
 * Dims the whole area it covers and centres a fixed 620 by 500 panel in it, with a version title,
 * release notes and a confirm button. The texts are not pushed in: each paint compares the labels
 * with what `model` and the interface language now give, so after assigning `model` a repaint is
 * enough. Resizing recentres the panel and stretches the shield beneath it. The button merely
 * calls `dismissHandler`; hiding or deleting the view is left to that handler.
 */
#include "update/views/UpdateLogView.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QPainter>
#include <QPointer>

namespace {
QLabel *makeLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(Kit::systemFont(18));
    Kit::setTextColor(label, colorFromHexString(QStringLiteral("#FFFFFF")));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Notes come from the server: never interpreted as markup or links.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    return label;
}
} // namespace

UpdateLogView::UpdateLogView(QWidget *parent) : QWidget(parent)
{
    shield = new OverlayView(this);
    panel = new KLayerView(this);
    panel->setBackgroundColor(colorFromHexString(QStringLiteral("#242424")));
    panel->setCornerRadius(10);
    panel->setFixedSize(620, 500);
    titleLb = makeLabel(panel);
    titleLb->setGeometry(48, 48, 620 - 96, 20);
    contentLb = makeLabel(panel);
    // The notes box starts at 103 and is 322 high, so it ends at 425, 10 above the button, which
    // starts at 435.
    contentLb->setGeometry(48, 48 + 20 + 35, 620 - 96, 500 - (48 + 20 + 35) - 25 - 40 - 10);
    sureBtn = new KTitleButton(panel);
    sureBtn->setGeometry((620 - 130) / 2, 500 - 25 - 40, 130, 40);
    sureBtn->setTitle(L(QStringLiteral("确认")), 16, 21);
    sureBtn->deleteButton->setBackgroundColor(colorFromHexString(QStringLiteral("#296785")));
    QPointer<UpdateLogView> self(this);
    sureBtn->clickHandle = [self] {
        if (self && self->dismissHandler)
            self->dismissHandler();
    };
    refreshLabels();
    placePanel();
}

QString UpdateLogView::titleText() const
{
    return L(QStringLiteral("当前版本")) + QStringLiteral(": V") + model.formattedFileVersion();
}

// Exactly "zh-Hans" selects the Chinese notes, any other language the English ones. A record
// without notes in the chosen language gives an empty text, not the other language's.
QString UpdateLogView::notesText() const
{
    const bool chinese = Localizer::instance()->language() == QLatin1String("zh-Hans");
    return (chinese ? model.readme : model.readmeEn).value_or(QString());
}

void UpdateLogView::refreshLabels()
{
    // Only on a change: setting a label's text schedules another drawing.
    if (const QString t = titleText(); titleLb->text() != t)
        titleLb->setText(t);
    if (const QString n = notesText(); contentLb->text() != n)
        contentLb->setText(n);
}

void UpdateLogView::placePanel()
{
    shield->setGeometry(rect());
    // 310 and 250 are half the panel's fixed size and must change with it: a 1024 by 640 view puts
    // the panel at (202, 70).
    panel->move(width() / 2 - 310, height() / 2 - 250);
    panel->raise();
}

void UpdateLogView::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void UpdateLogView::paintEvent(QPaintEvent *)
{
    // The labels follow the current record and language at every drawing.
    refreshLabels();
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 178));
}
