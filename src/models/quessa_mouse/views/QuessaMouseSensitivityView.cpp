/*
 * Shows and edits the six DPI stages of the mouse through cards, sliders and a switch for separate
 * X and Y values. The view works on its own copy of the stages, the active stage, the axis mode
 * and the colours. deviceSettingsChanged fills that copy from the store; the user's handlers
 * change it, redraw, and send the whole table back through writeStages. During a slider drag
 * incoming settings are ignored, and a single-shot timer ends the drag with a final write. Edits
 * made by the user must therefore reach the local copy before anything is redrawn or written.
 */
#include "models/quessa_mouse/views/QuessaMouseSensitivityView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The knots of the slider scale: each of the five intervals takes a fifth of the travel, however
// wide it is in DPI. The tick texts in the constructor and their spacing in layoutParts have to
// follow the same six values.
constexpr double quessaDPITicks[6] = {100, 1000, 2000, 3000, 6000, 12000};

QCheckBox *quessaSensitivitySwitch(QWidget *parent)
{
    auto *s = new QCheckBox(parent);
    s->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 26px; height: 14px; border-radius: 7px; background: #3A3A3A; }"
        "QCheckBox::indicator:checked { background: #2FA8C8; }"
        "QCheckBox::indicator:disabled { background: rgba(58, 58, 58, 0.4); }"
        "QCheckBox::indicator:checked:disabled { background: rgba(47, 168, 200, 0.4); }"
        "QCheckBox:focus { border: 1px solid #3799B1; border-radius: 8px; }"));
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

} // namespace

// --- View ---------------------------------------------------------------------------------

const QStringList &QuessaMouseSensitivityView::defaultColours()
{
    static const QStringList colours = {QStringLiteral("#E4C52E"), QStringLiteral("#159447"), QStringLiteral("#C85A28"),
                                        QStringLiteral("#C62A70"), QStringLiteral("#217EC0"), QStringLiteral("#9C259C")};
    return colours;
}

// Maps a DPI value to 0..1, linear between two neighbouring ticks. 1500 lies halfway between ticks
// 1 and 2, so it gives (0.5 + 1) / 5 = 0.3. Values outside 100 to 12000 land on the ends.
double QuessaMouseSensitivityView::sliderPosition(double dpi)
{
    const double v = std::clamp(dpi, 100.0, 12000.0);
    for (int i = 0; i < 5; ++i)
        if (quessaDPITicks[i + 1] >= v)
            return ((v - quessaDPITicks[i]) / (quessaDPITicks[i + 1] - quessaDPITicks[i]) + i) / 5.0;
    return 1.0;
}

// The inverse of sliderPosition, brought down to a multiple of 50. Position 0.05 gives 0.25 of the
// first interval, 100 + 225 = 325, and so 300.
int QuessaMouseSensitivityView::dpiForPosition(double position)
{
    const double s = std::clamp(position, 0.0, 1.0) * 5.0;
    // At position 1.0 s is 5, which has no interval of its own; the cap at 4 keeps i + 1 inside
    // the table and yields 12000.
    const int i = std::min(4, int(s));
    const int value = int(quessaDPITicks[i] + (s - i) * (quessaDPITicks[i + 1] - quessaDPITicks[i]));
    return std::clamp(value / 50 * 50, 100, 12000);
}

QuessaMouseSensitivityView::QuessaMouseSensitivityView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuessaMouseSensitivityView"));
    m_commit.setScheduler(scheduler());
    m_commit.setSingleShot(true);
    m_commit.setCallback([this] { commitSliderValues(); });

    ledIndicator = new QuessaMouseLEDView(this);
    ledIndicator->setFixedSize(24, 24);
    mouseImageView = new KImageView(QStringLiteral("quessaMouse_Home"), this);
    for (int i = 0; i < 6; ++i) {
        auto *b = QuessaMousePageLook::button(this, QString::number(i + 1), 11, QStringLiteral("#000000"), QStringLiteral("#333333"), 5);
        b->setFixedSize(20, 20);
        // These squares only show which stages are on; they take neither clicks nor focus.
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        stageIndicators << b;
    }

    advancedPanel = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#252525"), 16, this);
    auto *adv = new QVBoxLayout(advancedPanel);
    adv->setContentsMargins(16, 16, 16, 16);
    adv->setSpacing(12);
    auto *advTitle = QuessaMousePageLook::label(advancedPanel, 14, QStringLiteral("#D1D1D1"));
    QuessaMousePageLook::setKeyText(advTitle, QStringLiteral("高级设置"));
    adv->addWidget(advTitle);
    auto *box = new QuessaMousePanelView(QStringLiteral("#1F1F1F"), {}, 12, advancedPanel);
    auto *boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(12, 10, 12, 10);
    auto *xyRow = new QHBoxLayout;
    auto *xyLabel = QuessaMousePageLook::label(box, 12, QStringLiteral("#BDBDBD"));
    QuessaMousePageLook::setKeyText(xyLabel, QStringLiteral("XY轴"));
    xySwitch = quessaSensitivitySwitch(box);
    xyRow->addWidget(xyLabel, 1);
    xyRow->addWidget(xySwitch);
    boxCol->addLayout(xyRow);
    auto *divider = new QuessaMousePanelView(QStringLiteral("#323232"), {}, 0, box);
    divider->setFixedHeight(1);
    boxCol->addWidget(divider);
    auto *axis = new QuessaMouseAxisDiagramView(box);
    axis->setMinimumHeight(150);
    boxCol->addWidget(axis, 1);
    adv->addWidget(box, 1);
    auto *advHint = QuessaMousePageLook::label(advancedPanel, 11, QStringLiteral("#898989"));
    QuessaMousePageLook::setKeyText(advHint, QStringLiteral("XY轴可单独调横竖灵敏度，在射击游戏中X轴拉高转身快，Y轴压低压枪稳"));
    advHint->setWordWrap(true);
    adv->addWidget(advHint);

    stagePanel = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#252525"), 16, this);
    auto *stack = new QHBoxLayout(stagePanel);
    stack->setContentsMargins(7, 7, 7, 7);
    stack->setSpacing(8);
    // The cards' callbacks hold a guarded pointer, so a late call after the view has gone does
    // nothing.
    QPointer<QuessaMouseSensitivityView> self(this);
    for (int i = 0; i < 6; ++i) {
        auto *card = new QuessaMouseDPIStageCardView(i, stagePanel);
        card->onToggle = [self, i](bool on) {
            if (self)
                self->handleStageToggle(i, on);
        };
        card->onValueChanged = [self, i](quint16 x, quint16 y) {
            if (self)
                self->handleStageValueChanged(i, x, y);
        };
        card->onActivate = [self, i] {
            if (self)
                self->handleStageActivate(i);
        };
        stageCards << card;
        stack->addWidget(card, 1);
    }

    sliderPanel = new QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#252525"), 16, this);
    xSlider = new QuessaMouseDPIKnobSlider(sliderPanel);
    ySlider = new QuessaMouseDPIKnobSlider(sliderPanel);
    for (QuessaMouseDPIKnobSlider *s : {xSlider, ySlider})
        s->setRange(0, sliderSteps);
    ySlider->knobTitle = QStringLiteral("Y");
    xSlider->setAccessibleName(QStringLiteral("DPI X"));
    ySlider->setAccessibleName(QStringLiteral("DPI Y"));
    ySlider->hide();
    static const char *const ticks[] = {"100", "1000", "2000", "3000", "6000", "12000"};
    for (const char *t : ticks) {
        auto *l = QuessaMousePageLook::label(sliderPanel, 11, QStringLiteral("#8A8A8A"));
        l->setText(QString::fromLatin1(t));
        l->setAlignment(Qt::AlignCenter);
        tickLabels << l;
    }
    auto *stepHint = QuessaMousePageLook::label(this, 12, QStringLiteral("#929292"));
    stepHint->setObjectName(QStringLiteral("stepHint"));
    QuessaMousePageLook::setKeyText(stepHint, QStringLiteral("*DPI 调节步进为 50"));
    resetButton = QuessaMousePageLook::button(this, QString(), 12, QStringLiteral("#D2D2D2"), QStringLiteral("#292929"), 8,
                                              QStringLiteral("icon_reset"), 12);

    // clicked comes from the user alone, not from setChecked, so showing the store's value in
    // deviceSettingsChanged doesn't write it back.
    connect(xySwitch, &QCheckBox::clicked, this, [this](bool on) { setXYEnabled(on); });
    connect(xSlider, &QSlider::sliderMoved, this, [this](int v) { sliderMoved(false, double(v) / sliderSteps); });
    connect(ySlider, &QSlider::sliderMoved, this, [this](int v) { sliderMoved(true, double(v) / sliderSteps); });
    connect(resetButton, &QPushButton::clicked, this, &QuessaMouseSensitivityView::resetTapped);
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, &QuessaMouseSensitivityView::deviceSettingsChanged);
    const auto relabel = [this] {
        QuessaMousePageLook::relabel(this);
        xySwitch->setAccessibleName(L(QStringLiteral("XY轴")));
        resetButton->setText(QStringLiteral(" ") + L(QStringLiteral("重置")));
        resetButton->setAccessibleName(L(QStringLiteral("重置")));
    };
    // Run once by hand for the first texts, then again at every language change.
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, relabel);
    // Draws the view's initial values first, so the cards are configured even before any settings
    // have been applied.
    refreshStageCards();
    loadFromDevice();
}

QuessaMouseSensitivityView::~QuessaMouseSensitivityView()
{
    // A drag's last value still waiting for its commit is handed to the
    // store now, as the page goes: the store holds the write to its end.
    if (m_commit.isActive()) {
        // Stopped before the write, as the timer's callback holds a plain pointer to this view.
        m_commit.stop();
        writeStages(false);
    }
}

// Takes the scheduler of the device hub when the page has a store, an engine and a hub, so the
// commit timer runs on the same one; if a link is missing, the shared instance serves.
Scheduler *QuessaMouseSensitivityView::scheduler() const
{
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        if (s->engine() && s->engine()->hub())
            return s->engine()->hub()->scheduler();
    return Scheduler::instance();
}

void QuessaMouseSensitivityView::resizeEvent(QResizeEvent *) { layoutParts(); }

// Works upwards from the bottom edge: hint and reset button, sliders, stage cards, and the picture
// gets what remains, between 40 and 250 high. At height 640 with joined axes the cards start at
// 397 and the picture is 250 high. Separate axes need taller panels, so the cards start at 325 and
// the picture shrinks to 325 - 34 - 86 = 205. It has to run again whenever m_xy changes, not just
// on a resize.
void QuessaMouseSensitivityView::layoutParts()
{
    const int w = width(), h = height();
    advancedPanel->setGeometry(w - 15 - 202, 0, 202, 382);
    const int right = w - 15 - 202 - 12;
    const int left = 15;
    const int area = std::max(0, right - left);
    const int hintTop = h - 15 - 28;
    resetButton->setGeometry(left + area - std::max(72, resetButton->sizeHint().width()), hintTop,
                             std::max(72, resetButton->sizeHint().width()), 28);
    if (auto *hint = findChild<QLabel *>(QStringLiteral("stepHint"), Qt::FindDirectChildrenOnly))
        hint->setGeometry(left, hintTop + 5, std::max(0, area - 100), 18);
    const int sliderHeight = m_xy ? 124 : 84;
    sliderPanel->setGeometry(left, hintTop - 8 - sliderHeight, area, sliderHeight);
    const int stackHeight = m_xy ? 116 : 84;
    stagePanel->setGeometry(left, sliderPanel->y() - 10 - (stackHeight + 14), area, stackHeight + 14);
    const int centre = left + area / 2;
    ledIndicator->move(centre - 12, 40 + 10);
    const int pictureTop = 40 + 46;
    const int pictureHeight = std::max(40, std::min(250, stagePanel->y() - 34 - pictureTop));
    mouseImageView->setGeometry(centre - 95, pictureTop, 190, pictureHeight);
    // Six squares of 20 with gaps of 14 make 190, the width of the picture above; the step from
    // one to the next is 34.
    const int rowWidth = 6 * 20 + 5 * 14;
    for (int i = 0; i < stageIndicators.size(); ++i)
        stageIndicators.at(i)->move(centre - rowWidth / 2 + i * 34, pictureTop + pictureHeight + 8);
    // Sliders and ticks.
    const int sw = std::max(0, sliderPanel->width() - 48);
    if (m_xy) {
        xSlider->setGeometry(24, 24, sw, 20);
        ySlider->setGeometry(24, 24 + 20 + 34, sw, 20);
    } else {
        xSlider->setGeometry(24, sliderPanel->height() / 2 + 2 - 10 - 10, sw, 20);
    }
    // The ticks hang below the bottom slider, which is Y only while the axes are separate.
    const QSlider *lower = m_xy ? ySlider : xSlider;
    for (int i = 0; i < tickLabels.size(); ++i) {
        // Tick centres run in equal fifths from 10 inside one end of the slider to 10 inside the
        // other. For sw 500 they are 34, 130, 226, 322, 418 and 514.
        const int x = 24 + 10 + (sw - 20) * i / 5;
        tickLabels.at(i)->setGeometry(x - 24, lower->geometry().bottom() + 8, 48, 14);
    }
}

QColor QuessaMouseSensitivityView::activeColour() const
{
    // A stage without a colour of its own takes the first colour.
    return colorFromHexString(m_colours.value(m_activeStage, m_colours.value(0)));
}

void QuessaMouseSensitivityView::loadFromDevice()
{
    QuessaMousePageLook::withFreshSettings(this, [this] { deviceSettingsChanged(); });
}

// Takes the store's settings into the local copy and redraws. The steps build on each other: the
// stages are settled first, then the active stage is checked against them, then the layout and
// cards follow. Nothing is written except the one repair at the end.
void QuessaMouseSensitivityView::deviceSettingsChanged()
{
    // Settings arriving in the middle of a drag would pull the knob back from under the pointer.
    if (m_dragging)
        return;
    QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this);
    if (!s)
        return;
    const QuessaMouseDeviceSettings &st = s->settings;
    m_isApplyingRemote = true;
    // A table that doesn't have exactly six stages is not used; the view keeps its own.
    const QList<QuessaMouseDPIStage> source = st.dpiStages.size() == 6 ? st.dpiStages : m_stages;
    m_activeStage = std::min<int>(st.dpiActiveStage, 5);
    // True means here that X and Y have separate values, the same sense in which setXYEnabled
    // passes it on.
    m_xy = st.dpiXYSync;
    xySwitch->setChecked(m_xy);
    bool repaired = false;
    if (m_xy) {
        m_stages = source;
    } else {
        const auto anyEnabled = [](const QList<QuessaMouseDPIStage> &list) {
            return std::any_of(list.begin(), list.end(), [](const QuessaMouseDPIStage &x) { return x.enabled; });
        };
        const bool sourceEmpty = !anyEnabled(source);
        const bool ownEnabled = anyEnabled(m_stages);
        // With joined axes, a table with no enabled stage doesn't replace a local one that has
        // some. The local stages stay and are marked for writing back. In either case Y is made
        // equal to X.
        QList<QuessaMouseDPIStage> next = ownEnabled && sourceEmpty ? m_stages : source;
        for (QuessaMouseDPIStage &x : next)
            x.y = x.x;
        repaired = sourceEmpty && ownEnabled;
        m_stages = next;
    }
    if (std::none_of(m_stages.begin(), m_stages.end(), [](const QuessaMouseDPIStage &x) { return x.enabled; })
        && m_activeStage < m_stages.size()) {
        // Changes the local copy only, so that the page has a stage to show and edit; this step
        // sends nothing to the device.
        m_stages[m_activeStage].enabled = true;
        debugLog() << QStringLiteral("QuessaMouse 设备未报告启用的 DPI 档位，已本地启用档位 %1").arg(m_activeStage + 1);
    }
    // Without six colours, or with all of them black, the colours shown so far stay. A stage
    // colour of 33, 126, 192 becomes #217EC0.
    if (st.dpiStageColors.size() == 6
        && std::any_of(st.dpiStageColors.begin(), st.dpiStageColors.end(), [](const QuessaMouseStageColor &c) { return c.r || c.g || c.b; })) {
        m_colours.clear();
        for (const QuessaMouseStageColor &c : st.dpiStageColors)
            m_colours << QString::asprintf("#%02X%02X%02X", c.r, c.g, c.b);
    }
    ensureActiveStageEnabled();
    layoutParts();
    refreshStageCards();
    m_isApplyingRemote = false;
    // Done at most once until the axis switch or the reset clears m_didRepair; otherwise a device
    // that keeps reporting an empty table would be written to at each settings change.
    if (repaired && !m_didRepair && s->engine() && s->engine()->device() && !s->isSuspended()) {
        m_didRepair = true;
        debugLog() << QStringLiteral("QuessaMouse 关闭 XY 后设备档位表为空，已按 X 轴值补写六个档位");
        writeStages(m_dragging);
    }
}

// Moves the active stage to the first enabled one, not the nearest: with stage 2 off and stages 0
// and 4 on, it becomes 0. If no stage is enabled, the index stays as it is.
void QuessaMouseSensitivityView::ensureActiveStageEnabled()
{
    if (m_activeStage >= m_stages.size())
        m_activeStage = 0;
    if (m_activeStage < m_stages.size() && !m_stages.at(m_activeStage).enabled)
        for (int i = 0; i < m_stages.size(); ++i)
            if (m_stages.at(i).enabled) {
                m_activeStage = i;
                break;
            }
}

bool QuessaMouseSensitivityView::knowsStages() const
{
    const QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this);
    // Without a store there is nothing to wait for, so the view's own values count as known.
    return !s || s->knowsSetting(0x01, 0x01);
}

bool QuessaMouseSensitivityView::knowsActiveStage() const
{
    const QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this);
    return !s || s->knowsSetting(0x01, 0x02);
}

void QuessaMouseSensitivityView::refreshStageCards()
{
    const QColor colour = activeColour();
    const int enabled = int(std::count_if(m_stages.begin(), m_stages.end(), [](const QuessaMouseDPIStage &x) { return x.enabled; }));
    // What the mouse was not read to hold is not shown as if it were.
    const bool stagesKnown = knowsStages();
    const bool activeKnown = knowsActiveStage();
    for (int i = 0; i < stageCards.size() && i < m_stages.size(); ++i) {
        QuessaMouseDPIStageCardView *card = stageCards.at(i);
        card->configure(m_stages.at(i), m_xy);
        // Comes after configure, so the unknown look is the last one set on the card.
        if (!stagesKnown)
            card->showValuesUnknown();
        card->isActive = activeKnown && i == m_activeStage;
        card->activeBorderColor = colour.name().toUpper();
        card->updateBorder();
        // The active stage and the last enabled one keep their switch.
        card->enabledSwitch->setEnabled(!(i == m_activeStage || (m_stages.at(i).enabled && enabled < 2)));
    }
    updateStageIndicators();
    updateSliders();
}

// An enabled stage shows its colour, at 55 % opacity unless it is active; the active one also gets
// a white border. While the active stage is unknown, all enabled ones are dimmed and none has that
// border.
void QuessaMouseSensitivityView::updateStageIndicators()
{
    const bool activeKnown = knowsActiveStage();
    for (int i = 0; i < stageIndicators.size(); ++i) {
        QPushButton *b = stageIndicators.at(i);
        const bool on = i < m_stages.size() && m_stages.at(i).enabled;
        const bool active = activeKnown && i == m_activeStage;
        if (on) {
            QColor fill = colorFromHexString(m_colours.value(i));
            if (!active)
                fill.setAlphaF(0.55);
            // HexArgb keeps the alpha set above, which the plain colour name would drop.
            QuessaMousePageLook::restyleButton(b, 11, QStringLiteral("#000000"), fill.name(QColor::HexArgb), 5,
                                               active ? QStringLiteral("#FFFFFF") : QString(), active ? 2 : 0);
        } else {
            QuessaMousePageLook::restyleButton(b, 11, QStringLiteral("#666666"), QStringLiteral("transparent"), 5, QStringLiteral("#555555"), 1);
        }
    }
    ledIndicator->color = activeColour();
    ledIndicator->update();
}

void QuessaMouseSensitivityView::updateSliders()
{
    if (m_activeStage >= m_stages.size())
        return;
    xSlider->knobColor = activeColour();
    ySlider->knobColor = activeColour();
    // With joined axes the single knob carries the stage number, counted from 1; with separate
    // axes the knobs are told apart as X and Y.
    xSlider->knobTitle = m_xy ? QStringLiteral("X") : QString::number(m_activeStage + 1);
    xSlider->update();
    ySlider->update();
    xSlider->setValue(int(std::round(sliderPosition(m_stages.at(m_activeStage).x) * sliderSteps)));
    ySlider->setVisible(m_xy);
    if (m_xy)
        ySlider->setValue(int(std::round(sliderPosition(m_stages.at(m_activeStage).y) * sliderSteps)));
}

// Sends all six stages even when one value changed. Slider moves pass coalesce as true, and the
// commit that ends the drag passes false.
void QuessaMouseSensitivityView::writeStages(bool coalesce)
{
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this))
        s->setDPIStages(m_stages, coalesce);
}

void QuessaMouseSensitivityView::handleStageToggle(int index, bool enabled)
{
    if (index < 0 || index >= m_stages.size())
        return;
    const int count = int(std::count_if(m_stages.begin(), m_stages.end(), [](const QuessaMouseDPIStage &x) { return x.enabled; }));
    if (!enabled && (index == m_activeStage || count < 2)) {
        // The card's switch has already flipped by itself, so a refused change is undone by
        // configuring the card from the unchanged stage.
        stageCards.at(index)->configure(m_stages.at(index), m_xy);
        return;
    }
    m_stages[index].enabled = enabled;
    refreshStageCards();
    writeStages(m_dragging);
}

void QuessaMouseSensitivityView::handleStageValueChanged(int index, int x, int y)
{
    if (index < 0 || index >= m_stages.size())
        return;
    m_stages[index].x = quint16(x);
    // With joined axes the card's Y is dropped: 800 and 1600 are stored as 800 and 800.
    m_stages[index].y = quint16(m_xy ? y : x);
    refreshStageCards();
    writeStages(m_dragging);
}

void QuessaMouseSensitivityView::handleStageActivate(int index)
{
    // The stage shown as active is chosen again only when the mouse was not
    // read to hold it.
    if (index < 0 || index >= m_stages.size() || !m_stages.at(index).enabled
        || (index == m_activeStage && knowsActiveStage()))
        return;
    m_activeStage = index;
    refreshStageCards();
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this)) {
        s->selectDPIStage(quint8(index));
        s->setDPIStages(m_stages, false);
    }
}

// Handles one step of a drag: stores the stepped value in the active stage, updates its card and
// the sliders, and writes with coalescing. Each step restarts the timer, so commitSliderValues
// runs sliderCommitMs after the last one.
void QuessaMouseSensitivityView::sliderMoved(bool y, double position)
{
    // Slider changes made while the store's settings are being applied are not the user's and must
    // not be written back.
    if (m_isApplyingRemote || m_activeStage >= m_stages.size())
        return;
    m_dragging = true;
    const int value = dpiForPosition(position);
    QuessaMouseDPIStage &stage = m_stages[m_activeStage];
    if (y) {
        stage.y = quint16(value);
    } else {
        stage.x = quint16(value);
        if (!m_xy)
            stage.y = quint16(value);
    }
    stageCards.at(m_activeStage)->configure(stage, m_xy);
    updateSliders();
    writeStages(true);
    m_commit.start(sliderCommitMs);
}

void QuessaMouseSensitivityView::commitSliderValues()
{
    // Cleared before the final write, so settings that come in from then on are shown again.
    m_dragging = false;
    writeStages(false);
}

void QuessaMouseSensitivityView::copyXToY()
{
    for (QuessaMouseDPIStage &s : m_stages)
        s.y = s.x;
}

// Switches between joined and separate axes. Turning it off gives up the Y values, since each
// stage's X is copied over them. The page changes at once, before the store has answered.
void QuessaMouseSensitivityView::setXYEnabled(bool on)
{
    m_xy = on;
    m_didRepair = false;
    if (!on)
        copyXToY();
    layoutParts();
    refreshStageCards();
    QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this);
    if (!s)
        return;
    QPointer<QuessaMouseSensitivityView> self(this);
    // The stages are written only once the axis change has been answered, whatever the result, and
    // with the values held at that time. The page may be gone by then, hence the guarded pointer.
    s->setXYAxisSeparate(on, [self](bool) {
        if (self)
            self->writeStages(self->m_dragging);
    });
}

// Brings back the default stages with the third one active and keeps the axis mode; with joined
// axes the defaults get Y from X as well. The index set here and the one sent to the store have to
// be the same.
void QuessaMouseSensitivityView::resetTapped()
{
    m_stages = quessaDefaultDPIStages();
    m_activeStage = 2;
    if (!m_xy)
        copyXToY();
    m_didRepair = false;
    refreshStageCards();
    if (QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(this)) {
        s->setDPIStages(m_stages, false, {}, true);
        s->selectDPIStage(2);
    }
}
