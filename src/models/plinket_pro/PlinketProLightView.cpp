/*
 * Builds a lighting page that edits one light record in the shared store and hands it to a writer
 * for the controller. User edits go straight into that record, then either call writeRGBConfig at
 * once or start a debounce timer that calls it later. Data comes back through refreshFromModel,
 * which reloads the controls from the record with m_isUpdatingUI set, so that the edit handlers
 * ignore changes made by the page itself. The writer belongs to the configuration manager and its
 * completions hold the page weakly, so a write can finish after the page is gone. Showing the page
 * notes what the controller holds, and hiding it compares against that note to decide whether to
 * write.
 */
#include "models/plinket_pro/PlinketProLightView.h"

#include "gamepad/views/ControllerWrites.h"

#include "gamepad/views/TabScroll.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProRgbWriter.h"
#include "models/plinket_pro/PlinketProUnknownNote.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/views/UnknownValueNote.h"

#include "models/plinket_pro/PlinketProModel.h"
#include "device/GamepadManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDownWidth = 700;
constexpr int kPlinketProLightPanelWidth = 300;
constexpr int kPlinketProLightPanelHeight = 400;
// Taller than the panel's greatest height of 400, so the content scrolls inside it.
constexpr int kLeftHeight = 660;
constexpr int kPlinketProLightInset = 24;
// The least height of the panel, and the room kept below it.
constexpr int kPlinketProLightPanelLeast = 200;
constexpr int kPlinketProLightMargin = 8;
constexpr int kRowGap = 30;
constexpr int kModeRowHeight = 68;
constexpr int kSliderRowHeight = 50;
// Seven preset swatches fill the row exactly: 7 * 24 + 6 * 14 = 252, which is the panel's 300 less
// an inset of 24 on both sides. Another preset, or a wider gap, would run past the right inset.
constexpr int kSwatch = 24;
constexpr int kSwatchGap = 14;

// Converts to RGB first because the colour may arrive in another colour space such as HSV.
// Channels are truncated, not rounded: a red of 0.5 gives int(127.5) = 127.
KRGBColor rgbOf(const QColor &c)
{
    const QColor s = c.toRgb();
    return KRGBColor{quint8(std::clamp(int(s.redF() * 255), 0, 255)), quint8(std::clamp(int(s.greenF() * 255), 0, 255)),
                     quint8(std::clamp(int(s.blueF() * 255), 0, 255))};
}

QColor colorOf(const KRGBColor &c) { return QColor(c.r, c.g, c.b); }

} // namespace

const QStringList &PlinketProLightView::modeTitleKeys()
{
    // The order is part of the mode numbering: entry i is the title of light mode i + 1, and the
    // list rows use the same order. Reordering the titles would make a row select a different
    // effect from the one it names.
    static const QStringList keys{QStringLiteral("按键共鸣"), QStringLiteral("呼吸"), QStringLiteral("单色常亮"),
                                  QStringLiteral("流水"), QStringLiteral("涟漪"), QStringLiteral("关闭")};
    return keys;
}

const QStringList &PlinketProLightView::presetColors()
{
    // A position in this list is the index that a swatch passes to presetColorClicked.
    static const QStringList colors{QStringLiteral("#FF0000"), QStringLiteral("#8B00FF"), QStringLiteral("#0000FF"),
                                    QStringLiteral("#007FFF"), QStringLiteral("#00FF00"), QStringLiteral("#FFFF00"),
                                    QStringLiteral("#FFA500")};
    return colors;
}

// Has an entry for exactly the modes that showsSpeed accepts; the two must change together, or a
// visible slider would have nowhere to store its value.
std::optional<int> PlinketProLightView::speedSlot(int mode)
{
    switch (mode) {
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return std::nullopt;
    }
}

namespace {

// The lighting writer of the controller's configuration manager: it
// outlives the tab, so a write the tab started runs to its end.
PlinketProRgbWriter *managersRgbWriter(PlinketProConfigManager *config)
{
    // Without a given manager the shared one is used, and the writer becomes its child. Later tabs
    // on the same manager find that child, so they share one writer and its knowledge of what the
    // controller holds.
    PlinketProConfigManager &manager = config ? *config : PlinketProConfigManager::shared();
    if (auto *w = manager.findChild<PlinketProRgbWriter *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return new PlinketProRgbWriter(config, &manager);
}

} // namespace

PlinketProLightView::PlinketProLightView(PlinketProConfigManager *config, QWidget *parent)
    : FunctionTabPage(parent), m_writer(managersRgbWriter(config))
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    // Created before setupLeftPanel, which ends in relabel and so already calls into this view.
    m_down = new PlinketProLightDownView(this);
    m_down->onSelectedKeysChanged = [](const QList<PlinketProKeyType> &keys) {
        debugLog() << "选中的按键已变化: " << keys.size();
    };
    setupLeftPanel();

    QPointer<PlinketProLightView> self(this);
    // Each control has its own timer, but all three end in the same write. The weak pointer covers
    // a callback that arrives after the tab is destroyed.
    for (SchedulerTimer *t : {&m_speedDebounce, &m_lightDebounce, &m_colorDebounce}) {
        t->setSingleShot(true);
        t->setInterval(debounceMs);
        t->setCallback([self] {
            if (self)
                self->writeRGBConfig();
        });
    }
    m_tabScroll = new TabScroll(this);
    // The panel has its own scroll bar, so it is marked to keep it apart from the scrolling that
    // TabScroll does for the page.
    m_scroll->setProperty(TabScroll::followsAnotherWidget(), true);
    // The slot's light record, where the controller holds it.
    const auto rgbRange = [] {
        // Worked out again on every call, so the range follows the current slot. An empty list
        // stands for a slot without a known offset, and the piece handler below then drops what it
        // gets.
        const int slot = int(GamepadManager::shared().currentSlot);
        const auto at = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, slot);
        return at ? QList<std::pair<quint32, quint32>>{{quint32(*at), quint32(*at + AW20144S_RGB_Config::size)}}
                  : QList<std::pair<quint32, quint32>>{};
    };
    m_unknownNote = plinketProUnknownNote(
        config ? *config : PlinketProConfigManager::shared(), rgbRange,
        [self, rgbRange](quint32 offset, const QByteArray &bytes) {
            const auto range = rgbRange();
            // A piece that starts before the record would give a negative position in the buffer.
            if (!self || range.isEmpty() || offset < range.first().first)
                return;
            QByteArray &read = self->m_readAgain;
            // The finishing handler takes the buffer with std::exchange and leaves it empty, so
            // the first piece of the next read fails this size test and starts again from zeros.
            if (read.size() != AW20144S_RGB_Config::size)
                read = QByteArray(AW20144S_RGB_Config::size, '\0');
            // Places the piece by its distance from the record's start: one that begins 32 bytes
            // into the record overwrites the buffer from index 32.
            read.replace(qsizetype(offset - range.first().first), bytes.size(), bytes);
        },
        [self] {
            if (!self)
                return;
            // The record read again is what the controller holds.
            if (const auto held = AW20144S_RGB_Config::fromBytes(std::exchange(self->m_readAgain, {}));
                held && !self->m_writer->isBusy()) {
                // Reached only when the bytes parse as a record and the writer is idle; during a
                // write the store may hold newer edits that this must not overwrite. The store and
                // the writer's note are set together so that they agree.
                self->record() = *held;
                self->m_writer->noteHeld(*held, int(GamepadManager::shared().currentSlot));
                self->refreshFromModel();
            }
        },
        this);
    // Gives the writer a starting point for this slot; hideEvent later compares the record with
    // it.
    m_writer->noteHeld(record(), int(GamepadManager::shared().currentSlot));
    refreshFromModel();
}

PlinketProLightView::~PlinketProLightView()
{
    qApp->removeEventFilter(this);
    // A change still waiting for its pause goes out now; the write is the
    // controller's, not the tab's.
    if (hasPendingWrite())
        writeRGBConfig();
}

// Returns a reference into the shared store, so assigning through it changes the slot's data at
// once, even though the method is const. Don't keep the reference for later use: fetch it again
// for each operation.
AW20144S_RGB_Config &PlinketProLightView::record() const
{
    return PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig;
}

// A stored mode of 0 is treated as mode 1, so code that uses this as an index never touches row 0.
// There is no upper limit here, which is why callers compare with the row count themselves.
int PlinketProLightView::storedMode() const { return std::max<int>(record().lightmode, 1); }

void PlinketProLightView::setupLeftPanel()
{
    m_scroll = KScrollBars::makeArea(this);
    m_scroll->setObjectName(QStringLiteral("plinketProLightPanel"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: black; border: none; border-radius: 8px; }"));
    m_leftView = new QWidget;
    m_leftView->setObjectName(QStringLiteral("plinketProLightContent"));
    m_leftView->setStyleSheet(QStringLiteral("#plinketProLightContent { background: #232323; border-radius: 8px; }"));
    m_leftView->setFixedSize(kPlinketProLightPanelWidth, kLeftHeight);
    // The scroll area takes ownership of the content widget, which was made without a parent.
    m_scroll->setWidget(m_leftView);

    m_effect = new LightTextAndSelectView(m_leftView);
    m_effect->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), L(QStringLiteral("请选择")), false);
    m_effect->selectBtn->clickHandle = [this] { toggleEffectList(); };

    m_light = new LightTextAndSliderView(m_leftView);
    m_light->rightLb->setText(QStringLiteral("100%"));
    m_light->kSlider->setRange(0, 1);
    // The handler runs for changes made by code as well if the slider reports them, so it relies
    // on m_isUpdatingUI to tell those from the user's.
    m_light->kSlider->onValueChanged = [this](double v) { brightnessDidChange(v); };

    m_speed = new LightTextAndSliderView(m_leftView);
    m_speed->rightLb->setText(QStringLiteral("1"));
    m_speed->kSlider->setRange(0, 1);
    m_speed->kSlider->onValueChanged = [this](double v) { speedDidChange(v); };

    m_picker = new KCustomColorPickerView(m_leftView);
    m_picker->handlerColorComplete = [this](const QColor &c, float brightness) { colorDidChange(c, brightness); };

    m_selectTb = new SelectTableView(m_leftView);
    m_selectTb->hide();
    m_selectTb->clickHandle = [this](int row) { lightModeSelected(row); };
    // Must follow the creation of every control, since it sets texts on all of them. The same
    // function runs again on a language change.
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });
}

void PlinketProLightView::relabel()
{
    m_effect->leftLb->setText(L(QStringLiteral("效果")));
    m_effect->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
    m_light->leftLb->setText(L(QStringLiteral("亮度")));
    m_light->kSlider->setAccessibleName(L(QStringLiteral("亮度")));
    m_speed->leftLb->setText(L(QStringLiteral("速率")));
    m_speed->kSlider->setAccessibleName(L(QStringLiteral("速率")));
    m_picker->centerTitleLb->setText(L(QStringLiteral("自定义")));
    m_down->relabel();
    m_effect->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), modeTitle(), false);
    m_selectTb->datas = modeTitles();
    m_selectTb->reloadData();
}

QString PlinketProLightView::modeTitle() const
{
    const int mode = storedMode();
    // A mode outside 1 to 6 shows the first title, so the index stays inside the list.
    return L(modeTitleKeys().at(mode >= 1 && mode <= 6 ? mode - 1 : 0));
}

QStringList PlinketProLightView::modeTitles()
{
    QStringList titles;
    for (const QString &k : modeTitleKeys())
        titles << L(k);
    return titles;
}

void PlinketProLightView::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    // Follows the page's height, less the margin, within the limits that the picture itself gives.
    m_down->setGeometry(0, 0, std::min(kDownWidth, width()),
                        std::clamp(height() - kPlinketProLightMargin, m_down->minimumHeight(), m_down->tallestHeight()));
    // The panel sits right of the picture while there is room and slides left over it when there
    // is not: a width of 1100 gives x = 700, and 900 gives x = 580. Its height stays between 200
    // and 400, so a page 332 high gives 332 - 24 - 8 = 300.
    m_scroll->setGeometry(std::min(kDownWidth, std::max(0, width() - kPlinketProLightPanelWidth - 20)), kPlinketProLightInset, kPlinketProLightPanelWidth,
                          std::clamp(height() - kPlinketProLightInset - kPlinketProLightMargin, kPlinketProLightPanelLeast,
                                     kPlinketProLightPanelHeight));
    if (m_tabScroll)
        m_tabScroll->laidOut();
}

void PlinketProLightView::layoutRows()
{
    // Rows are stacked downwards and hidden ones take no space. In mode 3 the effect row ends at
    // 92, brightness takes 122 to 172, the swatches 208 to 232, and the picker starts at 292.
    const int w = kPlinketProLightPanelWidth - 2 * kPlinketProLightInset;
    m_effect->setGeometry(kPlinketProLightInset, kPlinketProLightInset, w, kModeRowHeight);
    int y = kPlinketProLightInset + kModeRowHeight;
    for (QWidget *row : {static_cast<QWidget *>(m_light), static_cast<QWidget *>(m_speed)}) {
        // Asks whether the row would show if its parent did. Plain isVisible is false for all rows
        // while the tab itself is hidden, and a layout done then would skip them.
        if (!row->isVisibleTo(m_leftView))
            continue;
        y += kRowGap;
        row->setGeometry(kPlinketProLightInset, y, w, kSliderRowHeight);
        y += kSliderRowHeight;
    }
    if (!m_swatches.isEmpty()) {
        y += 36;
        int x = kPlinketProLightInset;
        for (KColorButton *b : std::as_const(m_swatches)) {
            b->setGeometry(x, y, kSwatch, kSwatch);
            x += kSwatch + kSwatchGap;
        }
        y += kSwatch;
    }
    m_picker->setGeometry(0, y + 60, kPlinketProLightPanelWidth, kPlinketProLightPanelWidth);
    // The list is placed only while visible, so it has to be shown before this is called. QRect's
    // bottom is top + height - 1, here 91, which puts the list at y = 96.
    if (m_selectTb->isVisible())
        m_selectTb->setGeometry(kPlinketProLightInset, m_effect->geometry().bottom() + 5, w,
                                int(modeTitleKeys().size()) * SelectTableView::kRowHeight);
}

bool PlinketProLightView::updateControlsForMode()
{
    const int mode = storedMode();
    // An unchanged mode keeps its swatches and its scroll position. Refreshes are frequent, and a
    // refused edit runs one too, so rebuilding each time would throw the panel back to its top.
    if (m_renderedMode == mode)
        return false;
    m_renderedMode = mode;
    // For a mode above 6 the rows stay as they were last set.
    if (mode <= 6) {
        m_speed->setVisible(showsSpeed(mode));
        m_light->setVisible(showsBrightness(mode));
        m_picker->setVisible(showsColor(mode));
    }
    // The buttons are deleted directly, not later. A refused swatch click also refreshes, but
    // while the stored mode is the one rendered it returns above and doesn't delete the button
    // being clicked.
    qDeleteAll(m_swatches);
    m_swatches.clear();
    if (mode != 5 && mode != 6) {
        ++m_swatchBuilds;
        for (int i = 0; i < presetColors().size(); ++i) {
            auto *b = new KColorButton(m_leftView);
            b->ttag = i;
            b->setObjectName(QStringLiteral("plinketProSwatch_%1").arg(i));
            b->setAccessibleName(presetColors().at(i));
            b->btn->setBackgroundColor(colorFromHexString(presetColors().at(i)));
            b->btn->setCornerRadius(kSwatch / 2.0);
            b->clickHandle = [this, i] { presetColorClicked(i); };
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            b->show();
            m_swatches.append(b);
        }
    }
    layoutRows();
    m_scroll->verticalScrollBar()->setValue(0);
    return true;
}

void PlinketProLightView::refreshFromModel()
{
    // Stays set until all controls are loaded. It is a plain flag and not a counter, so a nested
    // section that clears it would end the protection early.
    m_isUpdatingUI = true;
    const AW20144S_RGB_Config &rgb = record();
    const int mode = storedMode();
    m_effect->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), modeTitle(), false);

    // Shown for modes that have no speed entry.
    int speed = 5;
    if (const auto slot = speedSlot(mode); slot && *slot < int(rgb.lightfrequency.size()))
        speed = rgb.lightfrequency[std::size_t(*slot)];
    // Maps speeds 1 to 10 onto 0 to 1: speed 1 gives 0, speed 10 gives 9 / 9 = 1, and speed 4
    // gives 3 / 9. A stored 0 would give -1 / 9 and is held at 0.
    m_speed->kSlider->setDoubleValue(std::clamp(std::min(speed - 1, 10) / 9.0, 0.0, 1.0));
    m_speed->rightLb->setText(QString::number(std::clamp(speed, 1, 10)));

    // Breath reads its single per-mode value. The other modes show the brightness of the first LED
    // in their row, whichever keys are picked, and 100 remains when the mode has no row.
    int brightness = 100;
    if (rgb.lightmode == 2 && !rgb.modelightbrightness.empty())
        brightness = rgb.modelightbrightness[0];
    else if (mode < AW20144S_RGB_Config::rows)
        brightness = rgb.lightbrightness[std::size_t(mode)][0];
    m_light->kSlider->setDoubleValue(std::clamp(brightness / 100.0, 0.0, 1.0));
    m_light->rightLb->setText(QStringLiteral("%1%").arg(brightness));

    if (mode < AW20144S_RGB_Config::rows) {
        // The picker shows the first LED's colour, while the picture gets one colour per key that
        // has an LED.
        const auto &row = rgb.lightcolor[std::size_t(mode)];
        m_picker->showColor(colorOf(row[0]));
        QHash<int, QColor> colors;
        for (PlinketProLedButton *b : m_down->buttons())
            if (const auto led = PlinketProLightDownView::ledIndex(b->key()))
                colors.insert(int(b->key()), colorOf(row[std::size_t(*led)]));
        // A refresh drops the picked keys, so the user has to pick again before the next
        // brightness or colour edit.
        m_down->chooseKey.clear();
        m_down->applyKeyColors(colors);
        m_down->refreshSelection();
    }
    m_down->refreshPicture();
    updateControlsForMode();
    m_isUpdatingUI = false;
}

QList<int> PlinketProLightView::pickedLeds() const
{
    QList<int> leds;
    // Keys without an LED are skipped, so the result can be empty although keys are picked;
    // refuseWithoutLeds then refuses the edit.
    for (PlinketProKeyType k : m_down->chooseKey)
        if (const auto led = PlinketProLightDownView::ledIndex(k))
            leds << *led;
    return leds;
}

bool PlinketProLightView::refuseWithoutLeds()
{
    // Callers ask this before they change the record. On refusal it refreshes the page, so they
    // must test m_isUpdatingUI first, or a control that reports the refresh could lead back here.
    if (!pickedLeds().isEmpty())
        return false;
    // Nothing to light: the controls show what the slot holds again.
    refreshFromModel();
    Hud::shared()->showToast(L(QStringLiteral("请先选择按键")), messageHostFor(this));
    return true;
}

void PlinketProLightView::toggleEffectList()
{
    if (m_selectTb->isVisible()) {
        m_selectTb->hide();
        qApp->removeEventFilter(this);
        return;
    }
    m_selectTb->datas = modeTitles();
    // Shown before layoutRows, which places only a visible list, and raised so that it covers the
    // rows beneath it.
    m_selectTb->show();
    m_selectTb->raise();
    layoutRows();
    m_selectTb->reloadData();
    // Installed on the application because a closing press may land on any widget. It stays only
    // while the list is open, so each path that hides the list also removes it.
    qApp->installEventFilter(this);
}

bool PlinketProLightView::eventFilter(QObject *watched, QEvent *event)
{
    // A press outside the open mode list, or Esc, closes it.
    if (m_selectTb->isVisible()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The watched object can be anything in the application, so the press is compared in
            // global coordinates mapped into each widget.
            const QPointF g = static_cast<QMouseEvent *>(event)->globalPosition();
            const bool onList = m_selectTb->rect().contains(m_selectTb->mapFromGlobal(g.toPoint()));
            const bool onButton = m_effect->selectBtn->rect().contains(m_effect->selectBtn->mapFromGlobal(g.toPoint()));
            // A press on the button is left to its own click handler. Closing the list here as
            // well would let that click find it hidden and open it again.
            if (!onList && !onButton) {
                m_selectTb->hide();
                qApp->removeEventFilter(this);
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_selectTb->hide();
            qApp->removeEventFilter(this);
            // Esc is consumed so that it does nothing beyond closing the list; an outside press
            // goes on to its target.
            return true;
        }
    }
    return FunctionTabPage::eventFilter(watched, event);
}

void PlinketProLightView::lightModeSelected(int row)
{
    m_selectTb->hide();
    qApp->removeEventFilter(this);
    // Row 3 stores mode 4; a row outside 0 to 5 falls back to mode 1.
    record().lightmode = quint8(row >= 0 && row <= 5 ? row + 1 : 1);
    refreshFromModel();
    writeRGBConfig();
}

void PlinketProLightView::speedDidChange(double value)
{
    if (m_isUpdatingUI)
        return;
    // The slider position is truncated into steps: 0 gives 1, 0.5 gives int(4.5) + 1 = 5, and 1
    // gives 10. No picked key is needed, since speed belongs to the mode and not to an LED.
    const int speed = std::clamp(int(value * 9) + 1, 1, 10);
    m_speed->rightLb->setText(QString::number(speed));
    AW20144S_RGB_Config &rgb = record();
    const int mode = storedMode();
    if (const auto slot = speedSlot(mode); slot && *slot < int(rgb.lightfrequency.size())) {
        rgb.lightfrequency[std::size_t(*slot)] = quint8(speed);
        rgb.lightmode = quint8(mode);
    }
    // The record is already changed at this point; only the sending waits for the pause.
    m_speedDebounce.start();
}

void PlinketProLightView::brightnessDidChange(double value)
{
    if (m_isUpdatingUI)
        return;
    if (refuseWithoutLeds())
        return;
    // Truncates to whole percent: 0.756 is stored as 75.
    const int b = std::clamp(int(value * 100), 0, 100);
    m_light->rightLb->setText(QStringLiteral("%1%").arg(b));
    AW20144S_RGB_Config &rgb = record();
    const int mode = storedMode();
    // Breath is stored twice, here and in the per-LED row below. refreshFromModel reads this entry
    // for breath, so leaving it out would make the slider jump back.
    if (rgb.lightmode == 2 && !rgb.modelightbrightness.empty())
        rgb.modelightbrightness[0] = quint8(b);
    if (mode < AW20144S_RGB_Config::rows) {
        for (int led : pickedLeds())
            rgb.lightbrightness[std::size_t(mode)][std::size_t(led)] = quint8(b);
        // Stores the effective mode, which turns a stored 0 into the 1 that the page has been
        // showing.
        rgb.lightmode = quint8(mode);
    }
    m_lightDebounce.start();
}

void PlinketProLightView::applyColorToModel(const QColor &color)
{
    if (!color.isValid())
        return;
    AW20144S_RGB_Config &rgb = record();
    const int mode = storedMode();
    // The mode is used directly as the row index, so one without a row must stop here.
    if (mode >= AW20144S_RGB_Config::rows)
        return;
    const KRGBColor c = rgbOf(color);
    for (int led : pickedLeds())
        rgb.lightcolor[std::size_t(mode)][std::size_t(led)] = c;
    rgb.lightmode = quint8(mode);
}

void PlinketProLightView::colorDidChange(const QColor &color, double brightness)
{
    // The flag is tested first, so a colour set by the page itself causes neither a refusal nor a
    // message.
    if (m_isUpdatingUI || refuseWithoutLeds())
        return;
    // Takes hue and saturation from the colour but its value from the separate brightness: pure
    // red with 0.5 becomes a half-dark red. Qt reports a hue of -1 for greys, which is raised to
    // 0; with no saturation the hue has no effect.
    const QColor hsv = QColor::fromHsvF(std::max(0.0f, color.hsvHueF()), color.hsvSaturationF(),
                                        float(std::clamp(brightness, 0.0, 1.0)), 1.0f);
    m_color = hsv.toRgb();
    applyColorToModel(m_color);
    m_down->setColor(m_color, m_down->chooseKey);
    m_colorDebounce.start();
}

void PlinketProLightView::presetColorClicked(int index)
{
    if (index < 0 || index >= presetColors().size() || refuseWithoutLeds())
        return;
    const QColor c = colorFromHexString(presetColors().at(index));
    // Keeps the picker from reporting this colour as a user edit, which would start the debounce
    // for a colour that is written below anyway.
    m_isUpdatingUI = true;
    m_picker->showColor(c);
    m_isUpdatingUI = false;
    applyColorToModel(c);
    m_down->setColor(c, m_down->chooseKey);
    writeRGBConfig();
}

bool PlinketProLightView::hasPendingWrite() const
{
    return m_speedDebounce.isActive() || m_lightDebounce.isActive() || m_colorDebounce.isActive();
}

void PlinketProLightView::writeRGBConfig()
{
    // All three timers stop because pending edits are already in the record, so this one write
    // carries them all. A timer left running would send the same record again.
    m_speedDebounce.stop();
    m_lightDebounce.stop();
    m_colorDebounce.stop();
    // The completion may run after the tab is destroyed. A failure is still shown then, but
    // nothing of the tab is touched.
    QPointer<PlinketProLightView> self(this);
    // The writer puts what the controller holds back into the store when
    // this is refused with nothing more going out, tab or no tab.
    m_writer->writeCurrent([self](const std::expected<void, QString> &r) {
        // A superseded write has been replaced by a newer one, so it is not reported as a failure.
        if (!r && r.error() != PlinketProRgbWriter::supersededText())
            Hud::shared()->showToast(L(r.error()), ControllerWrites::failureHost(self.data()));
        if (!self || r || r.error() == PlinketProRgbWriter::supersededText())
            return;
        emit self->writeFailed(r.error());
        // While another write is running the record may hold newer edits, so the controls are not
        // reloaded yet.
        if (!self->m_writer->isBusy())
            self->refreshFromModel();
    });
}

void PlinketProLightView::showEvent(QShowEvent *event)
{
    FunctionTabPage::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; the tab itself was not switched.
    if (event->spontaneous())
        return;
    // The slot or its record may have changed while the tab was hidden, so the note is renewed.
    // During a write the record is not yet confirmed and must not be noted as held.
    if (!m_writer->isBusy())
        m_writer->noteHeld(record(), int(GamepadManager::shared().currentSlot));
    refreshFromModel();
}

void PlinketProLightView::hideEvent(QHideEvent *event)
{
    FunctionTabPage::hideEvent(event);
    if (event->spontaneous())
        return;
    m_selectTb->hide();
    qApp->removeEventFilter(this);
    // The last state reaches the controller at once, unless that very
    // record is on its way already: sent again behind itself, it would
    // turn a refusal the user was just told of into a saved change.
    // Nor is it sent when the controller holds it already (the tab only
    // shown): nothing changed, nothing is written.
    const int slot = int(GamepadManager::shared().currentSlot);
    // A pending edit rules out both exceptions, so it is always written. Without one, a record
    // already being sent is left alone.
    const bool onItsWay = !hasPendingWrite() && m_writer->isSending(record(), slot);
    const std::optional<AW20144S_RGB_Config> held = m_writer->held(slot);
    // With no known held record this is false, so the record is sent rather than assumed to match.
    const bool unchanged = !hasPendingWrite() && !m_writer->isBusy() && held && *held == record();
    if (!onItsWay && !unchanged)
        writeRGBConfig();
}

namespace {
// Runs during static initialisation. The null configuration makes each tab use the shared manager.
const bool registeredPlinketProLightView = FunctionTabPages::registerTab(
    QStringLiteral("plinketpro"), FunctionType::light,
    [](QWidget *parent) -> FunctionTabPage * { return new PlinketProLightView(nullptr, parent); });
} // namespace
