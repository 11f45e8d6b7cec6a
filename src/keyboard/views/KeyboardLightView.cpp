#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/KeyboardRequest.h"

#include "keyboard/views/KeyAfterSave.h"

#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/LightKeyGrid.h"
#include "keyboard/views/LightStats.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KScrollBars.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace {
constexpr int panelWidth = 300;
constexpr int panelMinHeight = 660;
constexpr int side = 24;

LEDCustomTheme initialTheme()
{
    LEDCustomTheme t;
    t.brightness = 100;
    t.colorFlag = 1;
    t.type = 0;
    t.speed = 5;
    t.number = 100;
    t.isDone = 1;
    return t;
}

} // namespace

QStringList KeyboardLightView::effectKeys()
{
    return {QStringLiteral("关闭"), QStringLiteral("固定"), QStringLiteral("呼吸"), QStringLiteral("星光")};
}

KeyboardLightView::KeyboardLightView(DeviceHub *hub, QWidget *parent) : KeyboardLightView(hub, nullptr, parent) {}

KeyboardLightView::KeyboardLightView(DeviceHub *hub, LightKeyGrid *grid, QWidget *parent)
    : QWidget(parent), m_hub(hub ? hub : DeviceHub::shared()), m_theme(initialTheme()), m_block(m_hub)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    const PavlinType edition = KeyBoardType::shared().type;
    m_grid = grid ? grid : new LightKeyGrid(layoutTableFor(edition), LEDCustomTheme::colourKeyCount(edition));
    m_grid->setParent(this);
    buildPanel();
    KeyboardCallbacks::install(KeyboardCallbacks::lightKeysChosenHandler, this,
                               [this](const QList<KeyConfig> &keys) { m_chosen = keys; });
}

KeyboardLightView::~KeyboardLightView()
{
    // A block read out ends here unheard: the keyboard's next request goes on.
    if (const auto endTurn = std::exchange(m_endReadTurn, nullptr))
        endTurn(false, {});
}

void KeyboardLightView::buildPanel()
{
    m_scroll = KScrollBars::makeArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: black; border-radius: 8px; }"));

    auto *panel = new KLayerView(nullptr);
    panel->setBackgroundColor(QColor(0x23, 0x23, 0x23));
    panel->setCornerRadius(8);
    m_panel = panel;

    m_presetTab = KeyboardLightParts::makeTab(QStringLiteral("预设"), m_panel);
    m_customTab = KeyboardLightParts::makeTab(QStringLiteral("自定义"), m_panel);
    m_presetTab->isSelec = false;
    m_customTab->isSelec = true;
    m_presetTab->clickHandle = [this] { presetTabPressed(); };

    m_effectRow = new LightTextAndSelectView(m_panel);
    m_effectRow->leftLb->setText(L(QStringLiteral("效果")));
    m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), L(QStringLiteral("请选择")), false);
    m_effectRow->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
    m_effectRow->selectBtn->clickHandle = [this] { toggleEffectList(); };

    m_brightRow = KeyboardLightParts::makeValueRow(m_panel, QStringLiteral("亮度"), QStringLiteral("100%"));
    m_speedRow = KeyboardLightParts::makeValueRow(m_panel, QStringLiteral("速率"), QStringLiteral("1"));
    m_starRow = KeyboardLightParts::makeValueRow(m_panel, QStringLiteral("星星数量"), QStringLiteral("5"));
    m_brightRow->kSlider->onValueChanged = [this](double v) { brightnessChanged(v); };
    m_speedSlider = KeyboardLightParts::attachSpeedSlider(m_speedRow, [this](double v) { speedChanged(v); });
    m_starRow->kSlider->onValueChanged = [this](double v) { starCountChanged(v); };

    m_swatches = KeyboardLightParts::makeSwatches(m_panel, [this](int i) { swatchPressed(i); });
    m_picker = new KCustomColorPickerView(m_panel);
    m_picker->handlerColorComplete = [this](const QColor &c, float b) {
        // A hidden picker still reports when it is laid out: only a
        // shown picker carries the user's picks.
        if (!m_settingPicker && m_picker->isVisible())
            pickerColor(c, b);
    };

    m_effectList = new SelectTableView(m_panel);
    m_effectList->hide();
    m_effectList->clickHandle = [this](int row) { effectChosen(row); };
    m_closer.watch({m_effectList}, {m_effectRow->selectBtn});
    // The texts follow a language switch; the theme and its values stay.
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        m_effectRow->leftLb->setText(L(QStringLiteral("效果")));
        m_effectRow->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
        // Relabelled, not chosen: a box that names no effect yet still asks.
        if (m_effectNamed)
            showEffectName();
        else
            m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), L(QStringLiteral("请选择")), false);
        m_closer.closeAll();
    });

    m_scroll->setWidget(m_panel);
    refreshEffectPanel();
    // The rows show the theme being edited from the start: a keyboard
    // block that is not adopted leaves them there, knob and text agreeing.
    showThemeLevels();
}

void KeyboardLightView::resizeEvent(QResizeEvent *)
{
    const QScopedValueRollback quiet(m_settingPicker, true);
    // The grid: 700 wide, its centre 158 right of the view's centre, from
    // 20 below the top to 50 above the bottom (narrower when the view is).
    const int gridWidth = std::min(700, std::max(200, width() - panelWidth - 40));
    const int gridX = std::max(panelWidth + 30, width() / 2 + 158 - gridWidth / 2);
    m_grid->setGeometry(gridX, 20, gridWidth, std::max(100, height() - 20 - 50));
    m_scroll->setGeometry(std::max(0, gridX - 22 - panelWidth), 50, panelWidth, std::min(450, std::max(200, height() - 60)));
}

void KeyboardLightView::refreshEffectPanel()
{
    // The picker reports its colour when it is shown: only the user's
    // picks change the colour.
    const QScopedValueRollback quiet(m_settingPicker, true);
    const int type = m_theme.type;
    const int tabsBottom = side + 40;
    const int effectTop = tabsBottom + 28;
    m_presetTab->setGeometry(side, side, panelWidth / 2 - 10 - side, 40);
    m_customTab->setGeometry(panelWidth / 2 + 10, side, panelWidth / 2 - 10 - side, 40);
    m_effectRow->setGeometry(side, effectTop, panelWidth - 2 * side, 68);
    m_effectList->setGeometry(side, effectTop + 68 + 5, panelWidth - 2 * side, 168);

    QList<LightTextAndSliderView *> shown;
    switch (type) {
    case 0: break;
    case 1: shown = {m_brightRow}; break;
    case 2: shown = {m_brightRow, m_speedRow}; break;
    case 3: shown = {m_starRow, m_speedRow}; break;
    default: break;
    }
    if (type <= 3)
        for (auto *row : {m_brightRow, m_speedRow, m_starRow})
            row->setVisible(shown.contains(row));
    int lastBottom = effectTop + 68;
    for (auto *row : shown) {
        const int rowHeight = row == m_speedRow ? KeyboardLightParts::speedRowHeight : 50;
        row->setGeometry(side, lastBottom + 30, panelWidth - 2 * side, rowHeight);
        lastBottom += 30 + rowHeight;
    }
    const bool colours = type != 0;
    const int swatchTop = lastBottom + 36;
    for (int i = 0; i < m_swatches.size(); ++i) {
        m_swatches[i]->setGeometry(side + i * (24 + 14), swatchTop, 24, 24);
        m_swatches[i]->setVisible(colours);
    }
    m_picker->setVisible(colours);
    const int pickerTop = swatchTop + 24 + 60;
    m_picker->setGeometry(0, pickerTop, panelWidth, panelWidth);
    m_panel->resize(panelWidth, std::max(panelMinHeight, colours ? pickerTop + panelWidth : swatchTop));
    m_effectList->raise();
    m_scroll->verticalScrollBar()->setValue(0);
}

void KeyboardLightView::showTheme()
{
    refreshEffectPanel();
    showThemeLevels();
    showEffectName();
}

void KeyboardLightView::showEffectName()
{
    const QStringList names = effectNames();
    m_effectNamed = true;
    m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"),
                                             L(m_theme.type < names.size() ? names.at(m_theme.type) : names.first()),
                                             false);
}

void KeyboardLightView::showThemeLevels()
{
    const double b = m_theme.brightness / 255.0;
    m_brightRow->kSlider->setDoubleValue(b);
    m_brightRow->rightLb->setText(LightValues::brightnessLabel(b));
    const int level = std::clamp(std::abs(11 - int(m_theme.speed)), 1, 10);
    KeyboardLightParts::setSpeedFraction(m_speedSlider, (level - 1) / 9.0);
    m_speedRow->rightLb->setText(QString::number(level));
    m_starRow->kSlider->setDoubleValue((m_theme.number - 5) / 95.0);
    m_starRow->rightLb->setText(QString::number(m_theme.number));
}

int KeyboardLightView::fullColourLength() const
{
    return 3 * LEDCustomTheme::colourKeyCount(edition());
}

void KeyboardLightView::sendKeyReportOff()
{
    // To the keyboard shown now, in its turn: after what is out on it.
    switchKeyReportsInTurn(m_hub, KeyboardTarget::connectedOn(m_hub), 0);
}

void KeyboardLightView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QScopedValueRollback quiet(m_settingPicker, true);
    watchWrites();
    m_isSelfShow = true;
    // The keyboard shown now is the one this page edits: its block is read
    // from it, however the carousel turns before the read goes.
    m_shownFor = KeyboardTarget::connectedOn(m_hub);
    m_config = KSaveKeyData::shared().currentPavlinKbConfig;
    m_configName = GlobalTool::stringFromUTF16BEBytes(m_config.profileName);
    m_isCanGetColor = false;
    const PavlinType shown = edition();
    m_grid->setLayoutTable(layoutTable(), LEDCustomTheme::colourKeyCount(shown));
    KData::shared().controlBright = true;
    sendKeyReportOff();
    m_canGetCustomColor = false;
    m_canshowView = false;
    m_tasks.kick(CanShowTask, 600, [this] { m_canshowView = true; });
    if (!KSaveKeyData::shared().isNeedSync) {
        const auto stored = LightDataManager::shared().loadTheme(m_configName);
        if (stored && stored->type != 0) {
            m_theme = *stored;
            // A theme stored for fewer LEDs keeps its colours, the LEDs it
            // lacks off.
            if (m_theme.color.size() < fullColourLength())
                m_theme.color = m_theme.color.leftJustified(fullColourLength(), '\0');
        } else
            m_theme.color = QByteArray(fullColourLength(), '\0');
        showTheme();
        m_isCanGetColor = true;
        m_canGetCustomColor = true;
        m_grid->reloadKeyColors(m_theme.color);
    } else if (isWriting()) {
        // The keyboard's write runs on (this page's, or one started before
        // it was opened): its end says what the block holds.
        m_readAfterWrite = true;
    } else {
        if (readDelay() > 0)
            m_tasks.kick(ReadTask, readDelay(), [this] { readCustomColors(); });
        else
            readCustomColors();
    }
    m_isInit = false;
    m_tasks.kick(InitTask, 1500, [this] { m_isInit = true; });
}

void KeyboardLightView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The page is left (or about to go): a change it still holds back is
    // written now, not dropped.
    flushEdits();
    m_isCanGetColor = false;
    m_isSelfShow = false;
    m_closer.closeAll();
}

void KeyboardLightView::readCustomColors()
{
    if (isWriting()) {
        m_readAfterWrite = true;
        return;
    }
    const PavlinType shown = edition();
    const ChangedSinceRead::Mark mark = m_painted.mark(0);
    QPointer<KeyboardLightView> self(this);
    const bool asked = readBlockInTurn(pageKeyboard(), [self, shown, mark](const std::optional<QByteArray> &block,
                                                                         const QString &error) {
        if (self)
            self->readBlockEnded(block, error, shown, mark);
    });
    // The page's keyboard has gone: nothing is read, from another neither,
    // and the page knows no block.
    if (!asked)
        readBlockEnded(std::nullopt, KeyboardConfigLink::deviceLostText(), shown, mark);
}

void KeyboardLightView::readBlockEnded(const std::optional<QByteArray> &block, const QString &error, PavlinType shown,
                                       const ChangedSinceRead::Mark &mark)
{
    if (!block) {
        Hud::shared()->showToast(L(QStringLiteral("灯光读取失败")) + u' ' + L(error), this);
        // The page does not know the block: nothing is written over it
        // until a read succeeds.
        m_heldTheme.reset();
        m_blockUnknown = true;
        return;
    }
    const auto theme = parseCustomColorBlock(*block, shown);
    if (theme && !m_painted.unchangedSince(0, mark)) {
        // Keys painted while the read was out: the grid keeps them (their
        // write is queued behind the read); the answer is what the
        // keyboard held before it.
        m_heldTheme = *theme;
        return;
    }
    if (theme && theme->colorFlag == 1)
        adoptTheme(*theme);
    else if (theme)
        adoptColours(*theme);
}

KeyboardTarget KeyboardLightView::pageKeyboard() const
{
    return m_shownFor.isTaken() ? m_shownFor : KeyboardTarget::connectedOn(m_hub);
}

bool KeyboardLightView::readBlockInTurn(const KeyboardTarget &keyboard, ReadBack done)
{
    if (!m_hub || !keyboard.device())
        return false;
    QPointer<KeyboardLightView> self(this);
    const PavlinType shown = edition();
    PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [self, keyboard, shown, done](const TurnQueue::End &end) {
        if (!self)
            return end(false, {});
        self->m_block.address(keyboard);
        self->m_endReadTurn = end;
        const auto ended = [self, done](const std::optional<QByteArray> &block, const QString &error) {
            // Told first; then the keyboard's next request goes.
            std::function<void(bool, const QString &)> endTurn;
            if (self)
                endTurn = std::exchange(self->m_endReadTurn, nullptr);
            done(block, error);
            if (endTurn)
                endTurn(bool(block), error);
        };
        // That keyboard gone by its turn: the read ends as its loss, and
        // nothing is read from another.
        if (!self->m_block.readBlock(shown, ended))
            ended(std::nullopt, KeyboardConfigLink::deviceLostText());
    })([](bool, const QString &) {});
    return true;
}

bool KeyboardLightView::adoptColours(const LEDCustomTheme &read)
{
    KeyColourWrite *w = colourWrite();
    if (!w || !w->cutShort())
        return false;
    LEDCustomTheme kept = *w->cutShort();
    kept.color = read.color.leftJustified(fullColourLength(), '\0', true);
    adoptTheme(kept);
    return true;
}

void KeyboardLightView::adoptTheme(const LEDCustomTheme &theme)
{
    m_theme = theme;
    m_heldTheme = theme;
    m_blockUnknown = false;
    m_canGetCustomColor = true;
    showTheme();
    m_isCanGetColor = true;
    m_grid->reloadKeyColors(m_theme.color);
}

void KeyboardLightView::toggleEffectList()
{
    m_effectList->datas.clear();
    for (const QString &key : effectNames())
        m_effectList->datas.append(L(key));
    m_effectList->reloadData();
    m_effectList->show();
    m_effectList->raise();
    m_closer.listOpened();
}

void KeyboardLightView::effectChosen(int index)
{
    m_closer.closeAll();
    if (index < 0 || index >= effectNames().size())
        return;
    m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), L(effectNames().at(index)), false);
    m_effectNamed = true;
    m_theme.type = quint8(index);
    refreshEffectPanel();
    applyColorToChosenKeys();
}

void KeyboardLightView::brightnessChanged(double v)
{
    m_theme.brightness = LightValues::brightnessFromSlider(v);
    m_brightRow->rightLb->setText(LightValues::brightnessLabel(v));
    m_tasks.kickOrRun(BrightnessTask, editPause(), [this] { applyColorToChosenKeys(); });
}

void KeyboardLightView::speedChanged(double v)
{
    m_theme.speed = LightValues::speedFromSlider(v);
    m_speedRow->rightLb->setText(QString::number(LightValues::speedLevel(v)));
    m_tasks.kickOrRun(SpeedTask, editPause(), [this] { applyColorToChosenKeys(); });
}

void KeyboardLightView::starCountChanged(double v)
{
    m_theme.number = LightValues::starsFromSlider(v);
    m_starRow->rightLb->setText(QString::number(m_theme.number));
    m_tasks.kickOrRun(StarTask, editPause(), [this] { applyColorToChosenKeys(); });
}

void KeyboardLightView::pickerColor(const QColor &c, float brightness)
{
    const QColor rgb = c.toRgb();
    if (!rgb.isValid())
        return;
    const float hue = std::max(0.0f, rgb.hsvHueF());
    const QColor made = QColor::fromHsvF(hue, rgb.hsvSaturationF(), std::clamp(brightness, 0.0f, 1.0f), 1.0f).toRgb();
    if (!m_isCanGetColor)
        return;
    m_color = QColor(int(std::trunc(made.redF() * 255)), int(std::trunc(made.greenF() * 255)),
                     int(std::trunc(made.blueF() * 255)));
    m_tasks.kickOrRun(ColorTask, editPause(), [this] { applyColorToChosenKeys(); });
}

void KeyboardLightView::swatchPressed(int index)
{
    if (index < 0 || index >= KeyboardLightParts::swatchColours().size())
        return;
    const QColor c(KeyboardLightParts::swatchColours().at(index));
    // Set and put back by hand: with a scoped rollback here GCC 12 at -O3
    // warns that `c` may dangle when it is copied below.
    const bool wasSetting = std::exchange(m_settingPicker, true);
    m_picker->showColor(c);
    m_settingPicker = wasSetting;
    if (m_isCanGetColor)
        m_color = c;
    // The picker's report would apply the same colour again 0.5 s later.
    m_tasks.cancel(ColorTask);
    applyColorToChosenKeys();
}

void KeyboardLightView::presetTabPressed()
{
    m_presetTab->isSelec = false;
    m_customTab->isSelec = true;
    m_presetTab->update();
    m_customTab->update();
    if (clickHandle)
        clickHandle();
    m_canGetCustomColor = false;
}

void KeyboardLightView::applyColorToChosenKeys()
{
    if (!m_canGetCustomColor)
        return;
    m_painted.changed(0);
    m_throttle.request([this] { applyNow(); });
}

void KeyboardLightView::applyNow()
{
    if (!m_canGetCustomColor)
        return;
    if (m_readingBack) {
        m_applyAfterReadBack = true;
        return;
    }
    if (m_blockUnknown && KSaveKeyData::shared().isNeedSync && !isWriting()) {
        // The whole block is written: over a block the page does not know
        // it would replace every other key's colour. It is read first; the
        // edit goes onto what it holds, and nothing is written when that
        // read fails too.
        QPointer<KeyboardLightView> self(this);
        m_readingBack = true;
        m_applyAfterReadBack = true;
        m_readBackFrom = {};
        const bool reading = readBlockBack([self](const std::optional<QByteArray> &block, const QString &why) {
            if (!self)
                return;
            if (!block)
                self->m_applyAfterReadBack = false;
            self->showReadBack(block, why, self->m_theme);
        });
        if (!reading) {
            m_readingBack = false;
            m_applyAfterReadBack = false;
            Hud::shared()->showToast(L(QStringLiteral("设备未连接")), this);
        }
        return;
    }
    const int full = fullColourLength();
    if (m_theme.color.size() < full)
        m_theme.color = m_theme.color.leftJustified(full, '\0');
    const QColor c = m_color.toRgb();
    if (!c.isValid())
        return;
    // The LEDs of the grid the keys were chosen on: what it shows is what
    // is written.
    for (KeyConfig key : std::as_const(m_chosen)) {
        for (int led : m_grid->ledsOf(key)) {
            if (3 * led + 2 >= m_theme.color.size())
                continue;
            m_theme.color[3 * led] = char(c.red());
            m_theme.color[3 * led + 1] = char(c.green());
            m_theme.color[3 * led + 2] = char(c.blue());
        }
    }
    if (!KSaveKeyData::shared().isNeedSync) {
        LightDataManager &store = LightDataManager::shared();
        const bool saved = store.themeData.contains(m_configName) ? store.updateTheme(m_theme, m_configName)
                                                                  : store.addTheme(m_theme, m_configName);
        if (!saved)
            Hud::shared()->showToast(L(QStringLiteral("灯光保存失败")), this);
    } else if (!keyboardHoldsTheme()) {
        sendCustomColors();
    }
    m_grid->reloadKeyColors(m_theme.color);
}

bool KeyboardLightView::keyboardHoldsTheme() const
{
    // Known to hold it, with nothing on its way that would change it: a
    // colour given to keys that have it already writes nothing.
    if (!m_heldTheme || m_blockUnknown || isWriting())
        return false;
    LEDCustomTheme asked = m_theme;
    asked.isDone = 1;
    asked.colorFlag = 1;
    return asked.toBytes(edition()) == m_heldTheme->toBytes(edition());
}

void KeyboardLightView::flushEdits()
{
    bool pending = m_throttle.cancel();
    for (Task t : {BrightnessTask, SpeedTask, StarTask, ColorTask})
        if (m_tasks.isPending(t)) {
            m_tasks.cancel(t);
            pending = true;
        }
    if (pending)
        applyNow();
}

bool KeyboardLightView::isWriting() const
{
    KeyColourWrite *w = colourWrite();
    return w && w->isRunning();
}

void KeyboardLightView::watchWrites()
{
    KeyColourWrite *w = colourWrite();
    if (!w || w == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = w;
    connect(w, &KeyColourWrite::ended, this, &KeyboardLightView::writeEnded);
}

void KeyboardLightView::sendCustomColors()
{
    if (!canWrite()) {
        Hud::shared()->showToast(L(QStringLiteral("设备未连接")), this);
        return;
    }
    watchWrites();
    m_theme.isDone = 1;
    m_theme.colorFlag = 1;
    if (coversWhileWriting() && !isWriting() && isVisible())
        Hud::shared()->showLoading(this);
    // Written by the keyboard's own write, at once or when the running one
    // ends.
    colourWrite()->write(m_theme, writeSteps(), pageKeyboard());
}

bool KeyboardLightView::canWrite() const { return m_hub && pageKeyboard().device(); }

QObject *KeyboardLightView::colourWriteOwner() const { return m_hub.data(); }

namespace {
// The keyboard's own block transfer for its writes (a child of the write,
// so it outlives the page too).
KeyboardColourBlock *keyColourWriteBlock(KeyColourWrite *w, DeviceHub *hub)
{
    const QString name = QStringLiteral("keyColourWriteBlock");
    if (auto *b = w->findChild<KeyboardColourBlock *>(name, Qt::FindDirectChildrenOnly))
        return b;
    auto *b = new KeyboardColourBlock(hub, w);
    b->setObjectName(name);
    return b;
}

// The write's first step: the keyboard's key reports off (08 00), one
// request of the write's turn, ended by its acknowledgement, its error
// answer, the keyboard's loss or its time-out (its late answer is then
// owed, taken as no later step's). `then` runs once it has ended, however;
// false, nothing sent, without the keyboard.
bool keyColourReportOff(KeyColourWrite *w, DeviceHub *hub, const KeyboardTarget &keyboard,
                        std::function<void()> then)
{
    const QString name = QStringLiteral("keyColourWriteReports");
    auto *request = w->findChild<KeyboardRequest *>(name, Qt::FindDirectChildrenOnly);
    if (!request) {
        request = new KeyboardRequest(hub, w);
        request->setObjectName(name);
    }
    QByteArray packet(PavlinHeader::size, '\0');
    packet[0] = char(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD);
    return request->send(keyboard, packet, [then = std::move(then)](const KeyboardRequest::Result &r) {
        if (!r)
            debugLog() << "key reports before a colour write:" << r.error();
        then();
    }, KeyboardBlockFraming::answerTimeoutMs);
}
} // namespace

KeyColourWrite::Steps KeyboardLightView::writeSteps()
{
    QPointer<DeviceHub> hub = m_hub;
    QPointer<KeyColourWrite> w = colourWrite();
    const PavlinType shown = edition();
    // The enable byte is checked once the page has been shown a while.
    const bool checkEnable = m_canshowView;
    // The keyboard the page was shown for, which the user paints: the
    // write goes there when its turn comes, every step of it, or fails as
    // that keyboard's loss.
    const KeyboardTarget keyboard = pageKeyboard();
    // What the keyboard's block holds before this write (when the page
    // knows): a write that fails after the erase writes it back.
    const std::optional<QByteArray> before =
        m_heldTheme && !m_blockUnknown ? std::optional(m_heldTheme->toBytes(shown)) : std::nullopt;
    // The profile the pages edit marks per-key lighting on only while it is
    // still this keyboard's own.
    const std::function<bool()> own = KeyAfterSave::ownProfileEdited(m_hub);
    return [hub, w, shown, checkEnable, keyboard, before, own](const LEDCustomTheme &theme, const KeyColourWrite::Run &run) {
        if (!w || !hub)
            return run.done(QStringLiteral("设备未连接"), std::nullopt);
        QPointer<KeyboardColourBlock> block = keyColourWriteBlock(w, hub);
        block->address(keyboard);
        if (!block->hasKeyboard())
            return run.done(QStringLiteral("设备未连接"), std::nullopt);
        const QByteArray bytes = theme.toBytes(shown);
        const auto writeAll = [hub, keyboard, block, bytes, before, checkEnable, run, own] {
            const auto written = [hub, keyboard, block, checkEnable, run, own] {
                // Key reports off once more a while later, when this write's
                // turn has ended: to the keyboard written, in a turn of its
                // own (after whatever is out on that keyboard by then).
                Scheduler::instance()->schedule(keyReportsAgainMs, [hub, keyboard] {
                    switchKeyReportsInTurn(hub, keyboard, 0);
                }, block.data());
                if (own())
                    KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
                if (!checkEnable)
                    return run.done({}, std::nullopt);
                const bool sent = block->readEnableByte([run](std::optional<quint8> value, const QString &error) {
                    if (!value)
                        debugLog() << QStringLiteral("读取失败: ") + error;
                    run.done({}, value);
                });
                if (!sent)
                    run.done({}, std::nullopt);
            };
            const bool sent = block->writeSetting(
                PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD, KeyboardColourBlock::ledCustomEnableOffset,
                QByteArray(1, '\1'), [block, bytes, before, run, written](const QString &error) {
                    if (!error.isEmpty())
                        return run.done(error, std::nullopt);
                    // The erase goes out with the block, in the same
                    // transfer: from here a failure may have left the
                    // block erased.
                    run.erased();
                    const bool sent = block->writeBlock(bytes, [block, before, run, written](const QString &error) {
                        if (error.isEmpty())
                            return written();
                        // What the erase took is put back (its own erase and
                        // chunks); the write's failure is what is told, and
                        // the page reads what the keyboard holds after it.
                        const bool restoring = before && block && block->writeBlock(*before, [run, error](const QString &) {
                            run.done(error, std::nullopt);
                        });
                        if (!restoring)
                            run.done(error, std::nullopt);
                    });
                    if (!sent)
                        run.done(QStringLiteral("设备未连接"), std::nullopt);
                });
            if (!sent)
                run.done(QStringLiteral("设备未连接"), std::nullopt);
        };
        // The block goes a short while after the key reports are off.
        const bool switching = keyColourReportOff(w, hub, keyboard, [block, writeAll] {
            if (!block)
                return;
            Scheduler::instance()->schedule(enableDelayMs, writeAll, block.data());
        });
        if (!switching)
            run.done(QStringLiteral("设备未连接"), std::nullopt);
    };
}

void KeyboardLightView::writeEnded(const KeyColourWrite::Outcome &outcome)
{
    const bool later = isWriting(); // a later edit went out at once: it holds this one too
    if (coversWhileWriting() && !later)
        Hud::shared()->hideLoading();
    const QString &error = outcome.error;
    if (!error.isEmpty())
        Hud::shared()->showToast(L(QStringLiteral("灯光写入失败")) + u' ' + L(error), messageHostFor(this));
    if (std::exchange(m_readAfterWrite, false) && !later) {
        // Opened while the write ran: the keyboard is asked what it holds.
        if (m_isSelfShow)
            readCustomColors();
        else
            m_readAfterWrite = true;
        return;
    }
    if (error.isEmpty()) {
        m_heldTheme = outcome.theme;
        m_blockUnknown = false;
        if (outcome.enable && *outcome.enable == 0 && m_isInit && isVisible())
            KeyboardLightParts::showOpenConfigOverlay(this);
        return;
    }
    if (later)
        return;
    if (outcome.erased) {
        // The block is erased or half written: what it holds now is read
        // back, the colours from before are gone.
        QPointer<KeyboardLightView> self(this);
        m_readingBack = true;
        const LEDCustomTheme sent = outcome.theme;
        m_readBackFrom = outcome.keyboard;
        const bool reading = readBlockBack([self, sent](const std::optional<QByteArray> &block, const QString &why) {
            if (self)
                self->showReadBack(block, why, sent);
        });
        if (!reading)
            showReadBack(std::nullopt, QStringLiteral("设备未连接"), sent);
    } else if (m_heldTheme) {
        // The keyboard kept its colours: so does the page.
        m_theme = *m_heldTheme;
        showTheme();
        m_grid->reloadKeyColors(m_theme.color);
    }
}

bool KeyboardLightView::readBlockBack(ReadBack done)
{
    const KeyboardTarget from = std::exchange(m_readBackFrom, {});
    return readBlockInTurn(from.isTaken() ? from : pageKeyboard(), std::move(done));
}

void KeyboardLightView::showReadBack(const std::optional<QByteArray> &block, const QString &error,
                                     const LEDCustomTheme &sent)
{
    m_readingBack = false;
    showReadBlock(block, error, sent);
    // An edit made while the block was read goes onto what it holds.
    if (std::exchange(m_applyAfterReadBack, false))
        applyNow();
}

void KeyboardLightView::showReadBlock(const std::optional<QByteArray> &block, const QString &error,
                                      const LEDCustomTheme &sent)
{
    const auto read = block ? parseCustomColorBlock(*block, edition()) : std::nullopt;
    if (!read) {
        Hud::shared()->showToast(
            L(QStringLiteral("灯光读取失败")) + u' ' + L(error.isEmpty() ? QStringLiteral("设备返回的数据长度不对") : error),
            this);
        // Nothing is known of the block: no key shows a colour as if the
        // keyboard held it. The next write sends the whole block again.
        m_heldTheme.reset();
        m_blockUnknown = true;
        m_grid->setAllKeysColor(Qt::black);
        return;
    }
    LEDCustomTheme held = *read;
    if (held.colorFlag != 1) {
        // The erase took the theme with it: the keys show the colours the
        // block holds, the effect settings stay the ones the page knew, so
        // the next write sends a theme the keyboard can show.
        LEDCustomTheme kept = m_heldTheme.value_or(sent);
        kept.color = held.color;
        held = kept;
    }
    m_theme = held;
    m_heldTheme = held;
    m_blockUnknown = false;
    showTheme();
    m_grid->reloadKeyColors(m_theme.color);
}

void KeyboardLightView::keyPressEvent(QKeyEvent *event)
{
    // Esc closes an open list.
    if (event->key() == Qt::Key_Escape) {
        m_closer.closeAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
