#include "models/quessa_mouse/views/QuessaMousePerformanceView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "device/HIDManager.h"
#include "kit/KImageView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// --- Choice group -------------------------------------------------------------------------

QuessaMouseChoiceGroup::QuessaMouseChoiceGroup(QWidget *parent) : QWidget(parent) { new QGridLayout(this); }

void QuessaMouseChoiceGroup::configure(const QStringList &labels, int columns, int selected)
{
    qDeleteAll(rows);
    rows.clear();
    auto *grid = qobject_cast<QGridLayout *>(layout());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = QuessaMousePageLook::button(this, labels.at(i), 13, QStringLiteral("#9C9C9C"), QStringLiteral("transparent"), 4);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding-left: 2px; }"));
        b->setCheckable(true);
        b->setFixedHeight(26);
        connect(b, &QPushButton::clicked, this, [this, i] {
            select(m_selected);
            if (selectionChanged)
                selectionChanged(i);
        });
        grid->addWidget(b, i / std::max(1, columns), i % std::max(1, columns));
        rows << b;
    }
    m_selected = -1;
    select(selected);
}

void QuessaMouseChoiceGroup::select(int index)
{
    if (index < 0 || index >= rows.size())
        return;
    m_selected = index;
    for (int i = 0; i < rows.size(); ++i) {
        QPushButton *b = rows.at(i);
        const bool on = i == index;
        b->setChecked(on);
        QString text = b->text();
        if (text.startsWith(QStringLiteral("● ")) || text.startsWith(QStringLiteral("○ ")))
            text = text.mid(2);
        b->setText((on ? QStringLiteral("● ") : QStringLiteral("○ ")) + text);
        b->setAccessibleName(text);
        QuessaMousePageLook::restyleButton(b, 13, on ? QStringLiteral("#E0E0E0") : QStringLiteral("#9C9C9C"), QStringLiteral("transparent"), 4);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding-left: 2px; }"));
    }
}

// --- View ---------------------------------------------------------------------------------

namespace {

QuessaMousePanelView *quessaPerformancePanel(QWidget *parent, const QString &title, const QString &hint, QuessaMouseChoiceGroup *&group)
{
    auto *panel = new QuessaMousePanelView(QStringLiteral("#202020"), QStringLiteral("#202020"), 10, parent);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *t = QuessaMousePageLook::label(panel, 14, QStringLiteral("#D1D1D1"), true);
    t->setText(title);
    head->addWidget(t);
    if (!hint.isEmpty()) {
        auto *h = QuessaMousePageLook::label(panel, 11, QStringLiteral("#777777"));
        h->setText(hint);
        h->setWordWrap(true);
        head->addWidget(h, 1);
    } else {
        head->addStretch(1);
    }
    col->addLayout(head);
    col->addSpacing(18);
    group = new QuessaMouseChoiceGroup(panel);
    col->addWidget(group);
    col->addStretch(1);
    return panel;
}

} // namespace

QuessaMousePerformanceView::QuessaMousePerformanceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuessaMousePerformanceView"));
    radarView = new KImageView(QStringLiteral("quessa_radar"), this);
    pollingPanel = quessaPerformancePanel(this, QStringLiteral("回报率"), QStringLiteral("仅在有线连接和2.4G连接时生效"), pollingGroup);
    scrollPanel = quessaPerformancePanel(this, QStringLiteral("滚动方向"), {}, scrollGroup);
    lodPanel = quessaPerformancePanel(this, QStringLiteral("光学引擎静默高度"), {}, lodGroup);
    lodGroup->configure({QStringLiteral("1.0 mm"), QStringLiteral("2.0 mm")}, 1, 0);
    pollingGroup->configure({QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz（默认）"), QStringLiteral("1000 Hz")}, 2, 2);
    scrollGroup->configure({QStringLiteral("向下移动时内容向下滚动"), QStringLiteral("向下移动时内容向上滚动")}, 1, 1);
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
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::of())
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, [this](const QuessaMouseDeviceSettings &settings) {
            applySettings(settings);
        });
    loadFromDevice();
}

void QuessaMousePerformanceView::resizeEvent(QResizeEvent *)
{
    const int w = width(), h = height();
    radarView->setGeometry((w - 360) / 2, 0, 360, std::min(340, std::max(0, h - 268 - 15 - 8)));
    const int panelWidth = std::max(0, (w - 15 - 15 - 16) / 3);
    const int top = h - 15 - 268;
    pollingPanel->setGeometry(15, top, panelWidth, 268);
    scrollPanel->setGeometry(15 + panelWidth + 8, top, panelWidth, 268);
    lodPanel->setGeometry(w - 15 - panelWidth, top, panelWidth, 268);
}

void QuessaMousePerformanceView::loadFromDevice()
{
    QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::of();
    if (!s)
        return;
    const qint64 now = s->engine() && s->engine()->hub() ? s->engine()->hub()->scheduler()->now() : Scheduler::instance()->now();
    if (s->lastRefreshTime > 0 && now - s->lastRefreshTime < 3000)
        return applySettings(s->settings);
    QPointer<QuessaMousePerformanceView> self(this);
    s->refresh([self] {
        if (self)
            if (QuessaMouseDeviceStore *st = QuessaMouseDeviceStore::of())
                self->applySettings(st->settings);
    });
}

void QuessaMousePerformanceView::applySettings(const QuessaMouseDeviceSettings &settings)
{
    m_isApplyingRemote = true;
    pollingGroup->select(QuessaCodec::pollingRateOptionIndex(settings.pollingRate).value_or(2));
    scrollGroup->select(settings.scrollDirection != 0 ? 1 : 0);
    lodGroup->select(settings.lod >= 2 ? 1 : 0);
    m_isApplyingRemote = false;
}

void QuessaMousePerformanceView::pollingSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    static const quint8 codes[] = {8, 4, 2, 1};
    pollingGroup->select(index);
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::of())
        s->setPollingRate(codes[std::clamp(index, 0, 3)]);
}

void QuessaMousePerformanceView::scrollDirectionSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    scrollGroup->select(index);
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::of())
        s->setScroll(std::nullopt, quint8(index));
}

void QuessaMousePerformanceView::lodSelected(int index)
{
    if (m_isApplyingRemote)
        return;
    lodGroup->select(index);
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::of())
        s->setLiftOffDistance(quint8(index + 1));
}
