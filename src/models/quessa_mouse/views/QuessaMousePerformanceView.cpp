/*
 * Shows the mouse's polling rate, scroll direction and lift-off height as three radio panels under
 * a picture, and sends the user's choices to the device store. Values come in through
 * loadFromDevice() or the store's settingsChanged signal, and both end in applySettings(), which
 * marks the matching rows. Clicks go the other way, from a group's selectionChanged to the handler
 * that writes to the store. m_isApplyingRemote separates the two directions, so that showing a
 * value does not write it back.
 */
#include "models/quessa_mouse/views/QuessaMousePerformanceView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMouseDiagrams.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "device/DeviceHub.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// --- View ---------------------------------------------------------------------------------

namespace {

// These texts are also the localisation keys. Their order is the row index, so it must stay in
// step with the codes in pollingSelected() and the rows chosen in applySettings().
const QStringList quessaPollingLabels = {QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz（默认）"),
                                         QStringLiteral("1000 Hz")};
const QStringList quessaScrollLabels = {QStringLiteral("向下移动时内容向下滚动"), QStringLiteral("向下移动时内容向上滚动")};
// Row 0 is written to the store as 1 and row 1 as 2.
const QStringList quessaLodLabels = {QStringLiteral("1.0 mm"), QStringLiteral("2.0 mm")};

// The options' texts in the language shown.
QStringList quessaShownLabels(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys)
        out << L(key);
    return out;
}

// The new radio group is handed back through the reference, so the caller's pointer is set once
// this returns and can be configured then.
QuessaMousePanelView *quessaPerformancePanel(QWidget *parent, const QString &title, const QString &hint, QuessaMouseRadioGroup *&group)
{
    auto *panel = new QuessaMousePanelView(QStringLiteral("#202020"), QStringLiteral("#202020"), 10, parent);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *t = QuessaMousePageLook::label(panel, 14, QStringLiteral("#D1D1D1"), true);
    QuessaMousePageLook::setKeyText(t, title);
    head->addWidget(t);
    // A hint takes the rest of the title row and wraps there; without one, a stretch keeps the
    // title at the left.
    if (!hint.isEmpty()) {
        auto *h = QuessaMousePageLook::label(panel, 11, QStringLiteral("#898989"));
        QuessaMousePageLook::setKeyText(h, hint);
        h->setWordWrap(true);
        head->addWidget(h, 1);
    } else {
        head->addStretch(1);
    }
    col->addLayout(head);
    col->addSpacing(18);
    group = new QuessaMouseRadioGroup(panel);
    col->addWidget(group);
    // Takes up spare height so that the options stay at the top of a tall panel.
    col->addStretch(1);
    return panel;
}

} // namespace

QuessaMousePerformanceView::QuessaMousePerformanceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuessaMousePerformanceView"));
    radarView = new QuessaMouseRadarView(this);
    pollingPanel = quessaPerformancePanel(this, QStringLiteral("回报率"), QStringLiteral("仅在有线连接和2.4G连接时生效"), pollingGroup);
    scrollPanel = quessaPerformancePanel(this, QStringLiteral("滚动方向"), {}, scrollGroup);
    lodPanel = quessaPerformancePanel(this, QStringLiteral("光学引擎静默高度"), {}, lodGroup);
    // Starting choices, shown until settings are applied: the first lift-off row, 500 Hz and the
    // second scroll row.
    lodGroup->configure(quessaShownLabels(quessaLodLabels), 1, 0);
    pollingGroup->configure(quessaShownLabels(quessaPollingLabels), 2, 2);
    scrollGroup->configure(quessaShownLabels(quessaScrollLabels), 1, 1);
    // relabel() reaches the titles and hints, which carry their keys. The options were passed in
    // already translated, so the groups are configured again, each with its present index to keep
    // the choice.
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        QuessaMousePageLook::relabel(this);
        pollingGroup->configure(quessaShownLabels(quessaPollingLabels), 2, pollingGroup->selectedIndex);
        scrollGroup->configure(quessaShownLabels(quessaScrollLabels), 1, scrollGroup->selectedIndex);
        lodGroup->configure(quessaShownLabels(quessaLodLabels), 1, lodGroup->selectedIndex);
    });
    QPointer<QuessaMousePerformanceView> self(this);
    pollingGroup->selectionChanged = [self](int i) {
        if (self)
            self->pollingSelected(i);
    };
    scrollGroup->selectionChanged = [self](int i) {
        if (self)
            self->scrollDirectionSelected(i);
    };
    lodGroup->selectionChanged = [self](int i) {
        if (self)
            self->lodSelected(i);
    };
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, [this](const QuessaMouseDeviceSettings &settings) {
            applySettings(settings);
        });
    // Comes last because recent settings are applied inside this very call, which needs the panels
    // and groups to exist.
    loadFromDevice();
}

void QuessaMousePerformanceView::resizeEvent(QResizeEvent *)
{
    const int w = width(), h = height();
    // In a short page the panels give up their empty lower part (down to
    // 200) before the picture above them shrinks.
    const int panelHeight = std::clamp(h - 15 - 8 - 240, 200, 268);
    radarView->setGeometry((w - 360) / 2, 0, 360, std::min(340, std::max(0, h - panelHeight - 15 - 8)));
    // Two side margins of 15 and two gaps of 8 come off before dividing. A width of 1000 gives
    // panels of 318 at x 15, 341 and 667. The last is placed from the right edge, so pixels lost
    // in the division widen the gap before it: 9 at a width of 1001.
    const int panelWidth = std::max(0, (w - 15 - 15 - 16) / 3);
    const int top = h - 15 - panelHeight;
    pollingPanel->setGeometry(15, top, panelWidth, panelHeight);
    scrollPanel->setGeometry(15 + panelWidth + 8, top, panelWidth, panelHeight);
    lodPanel->setGeometry(w - 15 - panelWidth, top, panelWidth, panelHeight);
}

void QuessaMousePerformanceView::loadFromDevice()
{
    QuessaMousePageLook::withFreshSettings(this, [this] {
        // The store is looked up when the callback runs, which may be well after this call if a
        // refresh was needed.
        if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
            applySettings(s->settings);
    });
}

void QuessaMousePerformanceView::applySettings(const QuessaMouseDeviceSettings &settings)
{
    // While this is set the three selection handlers return at once, so a choice reported by a
    // group during show() does not reach the store as a new write.
    m_isApplyingRemote = true;
    // A setting whose value the mouse was not read to hold (a write and the
    // read after it unanswered) has no choice marked until a read is.
    QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this);
    // Gives the row when the value is known, or when there is no store to ask, and otherwise -1,
    // which show() accepts as no choice.
    const auto known = [s](QuessaMouseDeviceStore::SettingCommand c, int row) { return !s || s->knows(c) ? row : -1; };
    // A polling rate that matches no option falls back to row 2, 500 Hz.
    show(pollingGroup, quessaPollingLabels, 2,
         known(QuessaMouseDeviceStore::pollingWrite,
               QuessaCodec::pollingRateOptionIndex(settings.pollingRate).value_or(2)));
    show(scrollGroup, quessaScrollLabels, 1,
         known(QuessaMouseDeviceStore::scrollWrite, settings.scrollDirection != 0 ? 1 : 0));
    // The row is the reverse of lodSelected(): 2 and above mark the second row, 0 and 1 the first.
    show(lodGroup, quessaLodLabels, 1, known(QuessaMouseDeviceStore::lodWrite, settings.lod >= 2 ? 1 : 0));
    m_isApplyingRemote = false;
}

void QuessaMousePerformanceView::show(QuessaMouseRadioGroup *group, const QStringList &labels, int columns, int row)
{
    // Rows run from -1 (nothing marked) to the last existing row; others are ignored. A row
    // already selected needs no work, so repeated settings signals leave the group untouched.
    if (row < -1 || row >= group->rows.size() || row == group->selectedIndex)
        return;
    // The record may change inside a row's own click: its rows stay.
    if (group->rows.size() == labels.size())
        return group->showSelected(row);
    group->configure(quessaShownLabels(labels), columns, row);
}

void QuessaMousePerformanceView::pollingSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    // Each code is 1000 divided by the rate of its row: 125 Hz gives 8 and 1000 Hz gives 1. The
    // clamp keeps the index inside the table.
    static const quint8 codes[] = {8, 4, 2, 1};
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        s->setPollingRate(codes[std::clamp(index, 0, 3)]);
}

void QuessaMousePerformanceView::scrollDirectionSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    // The row index itself is the direction value, matching applySettings(), which marks row 0 for
    // 0 and row 1 for anything else. The first argument is left empty because this page chooses
    // just the direction.
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        s->setScroll(std::nullopt, quint8(index));
}

void QuessaMousePerformanceView::lodSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        s->setLiftOffDistance(quint8(index + 1));
}
