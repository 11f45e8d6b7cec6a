/*
 * Builds titled rows around SwitchView controls and passes their toggles to the page. A switch's
 * actionTriggered signal leads to the row's switchToggled, which reads the switch and calls
 * btnHandler if one is set; the rows keep no copy of the on/off state. The single-switch rows
 * share this path through SingleSwitchRow and differ in text style and geometry. Two of them also
 * change what gets reported: CustomSwitchView arms its switch to report the first assignment, and
 * XYSwitchView drops early toggles.
 */
#include "kit/SwitchRows.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace SwitchRows {

SwitchView *makeSwitch(const QString &onTintHex, QWidget *parent)
{
    auto *s = new SwitchView(parent);
    s->setOnTintColor(colorFromHexString(onTintHex));
    s->setOffTintColor(colorFromHexString(QStringLiteral("#2B2B2B")));
    s->setKnobColor(Qt::white);
    // Reports nothing, because the switch has not been marked as user-initiated.
    s->setOn(false);
    return s;
}

QLabel *makeLabel(const QString &text, int pixelSize, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    return label;
}

} // namespace SwitchRows

using SwitchRows::makeLabel;
using SwitchRows::makeSwitch;

CustomSelectView::CustomSelectView(const QString &title, QWidget *parent)
    : QWidget(parent),
      titleLb(makeLabel(title, 18, Qt::AlignLeft, this)),
      lLb(makeLabel(QStringLiteral("L"), 16, Qt::AlignHCenter, this)),
      rLb(makeLabel(QStringLiteral("R"), 16, Qt::AlignHCenter, this)),
      leftSwitch(makeSwitch(QStringLiteral("#296785"), this)),
      rightSwitch(makeSwitch(QStringLiteral("#296785"), this))
{
    // Each switch is named after its side's label for assistive technology.
    lLb->setBuddy(leftSwitch);
    rLb->setBuddy(rightSwitch);
    connect(leftSwitch, &SwitchView::actionTriggered, this, &CustomSelectView::switchToggled);
    connect(rightSwitch, &SwitchView::actionTriggered, this, &CustomSelectView::switchToggled);
    setMinimumSize(160, 65);
}

void CustomSelectView::switchToggled(SwitchView *sender)
{
    // The signal is queued, so both states are read on delivery and not at the click; two flips
    // made before delivery would both report the final state.
    if (btnHandler)
        btnHandler(sender == leftSwitch, leftSwitch->isOn(), rightSwitch->isOn());
}

void CustomSelectView::resizeEvent(QResizeEvent *)
{
    const int w = width();
    titleLb->setGeometry(0, 0, w, 20);
    const int top = 20 + 17;
    lLb->setGeometry(0, top, 24, 28);
    leftSwitch->setGeometry(24 + 15, top, 45, 20);
    // Measured from the right edge: at width 320 the switch starts at 263 and the "R" label at
    // 224. The label's position is read from the switch, so the switch must be placed first.
    rightSwitch->setGeometry(w - 12 - 45, top, 45, 20);
    rLb->setGeometry(rightSwitch->x() - 15 - 24, top, 24, 28);
}

SingleSwitchRow::SingleSwitchRow(const QString &title, int fontSize, Qt::Alignment alignment,
                                 const QString &onTint, QWidget *parent)
    : QWidget(parent), lb(makeLabel(title, fontSize, alignment, this)), rightSwitch(makeSwitch(onTint, this))
{
    // The switch is named after the row's title, whatever language it shows.
    lb->setBuddy(rightSwitch);
    // The call is virtual, which lets XYSwitchView hold reports back.
    connect(rightSwitch, &SwitchView::actionTriggered, this, [this](SwitchView *s) { switchToggled(s); });
}

void SingleSwitchRow::switchToggled(SwitchView *)
{
    if (btnHandler)
        btnHandler(rightSwitch->isOn());
}

CustomLundenSwitchView::CustomLundenSwitchView(const QString &title, QWidget *parent)
    : SingleSwitchRow(title, 15, Qt::AlignLeft, QStringLiteral("#296785"), parent)
{
    setMinimumSize(120, 28);
}

void CustomLundenSwitchView::resizeEvent(QResizeEvent *)
{
    rightSwitch->setGeometry(width() - 12 - 45, 0, 45, 20);
    // The title takes the row up to the switch.
    lb->setGeometry(0, 0, std::max(0, width() - 12 - 45 - 6), 28);
}

CustomSwitchView::CustomSwitchView(const QString &title, QWidget *parent)
    : SingleSwitchRow(title, 16, Qt::AlignRight, QStringLiteral("#296785"), parent)
{
    setMinimumSize(120, 28);
    // Must come after the base constructor, whose makeSwitch calls setOn(false) and would clear
    // the mark. The first setOn then reports even if the value does not change, and uses the mark
    // up.
    rightSwitch->setUserInitiated(true);
}

void CustomSwitchView::resizeEvent(QResizeEvent *)
{
    rightSwitch->setGeometry(width() - 12 - 45, 0, 45, 20);
    const int right = rightSwitch->x() - 15;
    // The title takes at most 150 and shrinks in narrow rows: at width 320 it spans 98 to 248, at
    // width 180 it spans 0 to 108.
    const int w = std::min(150, std::max(0, right));
    lb->setGeometry(right - w, 0, w, 28);
}

Custom2SwitchView::Custom2SwitchView(const QString &title, QWidget *parent)
    : SingleSwitchRow(title, 16, Qt::AlignLeft, QStringLiteral("#296785"), parent)
{
    setMinimumSize(120, 28);
}

void Custom2SwitchView::resizeEvent(QResizeEvent *)
{
    rightSwitch->setGeometry(width() - 12 - 45, 0, 45, 20);
    lb->setGeometry(0, 0, std::max(0, width() - 55), 28);
}

XYSwitchView::XYSwitchView(const QString &title, QWidget *parent)
    : SingleSwitchRow(title, 14, Qt::AlignRight, QStringLiteral("#80D5FF"), parent)
{
    setMinimumSize(120, 28);
    // The task may run after the row is gone; the weak pointer then makes it do nothing.
    QPointer<XYSwitchView> self(this);
    Scheduler::instance()->schedule(kQuietMs, [self] {
        if (self)
            self->isGO = true;
    }, this);
}

void XYSwitchView::switchToggled(SwitchView *sender)
{
    // A toggle dropped here is not reported later, though the switch itself has already changed.
    if (isGO)
        SingleSwitchRow::switchToggled(sender);
}

void XYSwitchView::resizeEvent(QResizeEvent *)
{
    // Title and switch each keep 5 from the middle: at width 200 the title ends at 95 and the
    // switch starts at 105.
    const int mid = width() / 2;
    lb->setGeometry(0, 0, std::max(0, mid - 5), 28);
    rightSwitch->setGeometry(mid + 5, 0, 36, 16);
}
