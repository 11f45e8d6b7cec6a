/*
 * Builds the lighting page, places its parts and ties them to the editor that holds the lighting
 * record. User actions go from a control's callback to a STrevelLightEditor call. The editor's
 * signals bring changes back: refreshUI() copies the record into the controls, and
 * reapplyKeyFlags() copies the per-key flags onto the caps. The constructor runs setupUI() before
 * bindCallbacks(), because the callbacks are stored in widgets that must already exist. Positions
 * are worked out by hand in resizeEvent(), from the top of the page down.
 */
#include "STrevelKbLightView.h"

#include "gamepad/views/TabScroll.h"

#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KLayerView.h"
#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"
#include "models/trevel/STrevelLightEditor.h"
#include "models/trevel/STrevelLightPanels.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

// Page geometry (points).
constexpr int trevelPictureTop = 20;
constexpr int trevelPictureWidth = 660;
constexpr int trevelPictureHeight = 175;
constexpr int toolbarGap = 16;
constexpr int toolbarHeight = 28;
constexpr int cardGap = 20;
// The cards' least height: the right panel's rows with their gaps.
constexpr int trevelCardLeastHeight = 228;
constexpr int margin = 20;
constexpr int rightWidth = 300;
constexpr int cardsGap = 16;
// Must not drop below trevelPictureWidth: resizeEvent() gives it to std::clamp as the upper bound
// while the lower bound can reach 660, and std::clamp is undefined when the bounds cross.
constexpr int toolbarMaxWidth = 940;
constexpr int tabBarWidth = 260;

} // namespace

STrevelKbLightView::STrevelKbLightView(DeviceHub *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_editor(new STrevelLightEditor(hub, this))
{
    setObjectName(QStringLiteral("STrevelKbLightView"));
    // Qt fills the background from the palette's Window role, so this flag and the black set below
    // work as a pair.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setupUI();
    bindCallbacks();
}

STrevelKbLightView::~STrevelKbLightView() = default;

void STrevelKbLightView::setupUI()
{
    m_keyboard = new STrevelKeyboardLayout(this);
    m_toolbar = new STrevelLightToolbar(this);
    m_leftCard = new KLayerView(this);
    m_leftCard->setBackgroundColor(colorFromHexString(QStringLiteral("#1B1B1B")));
    m_leftCard->setCornerRadius(10);
    m_right = new STrevelLightRightPanel(this);
    m_scroll = new TabScroll(this);
    m_scroll->setContentMargin(0);

    // The tabs, switch, mode control and both panels are children of the left card, so
    // layoutLeftCard() places them in the card's coordinates, not the page's.
    m_tabBar = new STrevelLightTabBar(m_leftCard);
    m_effectSwitchLabel = new QLabel(m_leftCard);
    m_effectSwitchLabel->setFont(Kit::systemFont(15));
    Kit::setTextColor(m_effectSwitchLabel, Qt::white);
    m_effectSwitch = new STrevelToggleSwitch(m_leftCard);
    // A starting look until refreshUI() puts in the record's value. Assigning isOn neither
    // repaints nor calls didToggle, hence the updateAppearance() after it.
    m_effectSwitch->isOn = true;
    m_effectSwitch->updateAppearance();
    // The order of the titles is a contract: index 0 is basic and index 1 is custom, both in
    // onSelected and in refreshUI().
    m_mode = new STrevelSegmentedControl({QStringLiteral("基础"), QStringLiteral("自定义")}, m_leftCard);
    // The lambda uses the label, the switch and the mode control, so it is handed over only after
    // all three are created.
    KeyboardLightParts::keepRelabelled(this, [this] {
        m_effectSwitchLabel->setText(L(QStringLiteral("灯光效果")));
        m_effectSwitch->setAccessibleName(m_effectSwitchLabel->text());
        m_mode->setAccessibleName(L(QStringLiteral("灯光模式")));
    });
    m_basic = new STrevelBasicModePanel(m_leftCard);
    m_custom = new STrevelCustomModePanel(m_leftCard);
    // Both panels get nearly the same area of the card, so one stays hidden; from the first
    // refreshUI() on, the editor's mode decides which.
    m_custom->hide();

    // Tab order: picture keys, toolbar, tabs, switch, mode, panel, right card.
    setTabOrder(m_effectSwitch, m_mode);
}

void STrevelKbLightView::bindCallbacks()
{
    // The callbacks below are plain function members, which Qt does not disconnect as it does the
    // connect() calls with this as context. The QPointer turns null when the page is destroyed, so
    // a late call does nothing.
    QPointer<STrevelKbLightView> self(this);
    STrevelLightEditor *e = m_editor;

    connect(e, &STrevelLightEditor::modelChanged, this, &STrevelKbLightView::refreshUI);
    connect(e, &STrevelLightEditor::lightWriteFinished, this, [this](bool ok) {
        // A page left but kept: the page shown tells it.
        if (!ok)
            Hud::shared()->showToast(L(QStringLiteral("灯光保存失败")), messageHostFor(this));
    });
    // The per-key colour table's write too.
    connect(e, &STrevelLightEditor::themeWriteFinished, this, [this](bool ok) {
        // A successful write stays silent; a failed one gives the same message as a failed light
        // write.
        if (!ok)
            Hud::shared()->showToast(L(QStringLiteral("灯光保存失败")), messageHostFor(this));
    });
    connect(e, &STrevelLightEditor::keyFlagsChanged, this, &STrevelKbLightView::reapplyKeyFlags);
    connect(e, &STrevelLightEditor::previewColourChanged, this,
            [this](const QColor &c) { m_custom->setPreviewColour(c); });

    // Choosing a tab just records its index for currentTab(); no panel is swapped here.
    m_tabBar->onTabSelected = [self](int index) {
        if (self)
            self->m_currentTab = index;
    };
    m_keyboard->onKeyClicked = [self](int index) {
        // In basic mode a click only marks that cap.
        if (self && self->m_editor->isCustomMode())
            self->m_editor->toggleCustomKey(index);
    };
    m_effectSwitch->didToggle = [self](bool on) {
        if (self)
            self->m_editor->setDynamicLighting(on);
    };
    m_mode->onSelected = [self](int index) {
        if (self)
            self->m_editor->setCustomMode(index == 1);
    };

    m_toolbar->onSingleKeyOffTap = [self] {
        if (self)
            self->m_editor->turnOffSelectedKeys();
    };
    m_toolbar->onSelectWASDTap = [self] {
        if (self)
            self->m_editor->selectWASDKeys();
    };
    m_toolbar->onSelectAllTap = [self] {
        if (self)
            self->m_editor->selectAllKeys();
    };
    m_toolbar->onInvertSelectionTap = [self] {
        if (self)
            self->m_editor->invertKeySelection();
    };
    m_toolbar->onCancelTap = [self] {
        if (self)
            self->m_editor->clearKeySelection();
    };
    m_toolbar->onResetTap = [self] {
        if (self)
            self->m_editor->resetLighting();
    };

    m_basic->colorSwatchRow()->onColorSelected = [self](const QColor &c) {
        if (self)
            self->m_editor->applyBasicColor(c);
    };
    m_basic->colorSwatchRow()->onResetColorTap = [self] {
        if (self)
            self->m_editor->clearBasicColor();
    };
    // The theme is narrowed to one byte for the editor, so it has to fit 0 to 255; refreshUI()
    // widens it again to mark the tile.
    m_basic->effectGrid()->onEffectSelected = [self](const STrevelLightEffect &effect) {
        if (self)
            self->m_editor->chooseEffect(quint8(effect.theme));
    };

    // No mode check here, unlike the picture's click: refreshUI() shows this panel only in custom
    // mode.
    m_custom->onKeySelected = [self](int index) {
        if (self)
            self->m_editor->toggleCustomKey(index);
    };
    // Hue and saturation share one handler, which ignores the value passed and reads both from the
    // picker, so the colour is always built from the current pair.
    m_custom->colorPicker()->hueDidChange = [self](double) {
        if (self)
            self->pickerChanged();
    };
    m_custom->colorPicker()->saturationDidChange = [self](int) {
        if (self)
            self->pickerChanged();
    };

    m_right->brightnessSlider()->valueDidChange = [self](int value) {
        if (self)
            self->m_editor->setBrightness(value);
    };
    m_right->speedSlider()->valueDidChange = [self](int value) {
        if (self)
            self->m_editor->setSpeed(value);
    };
    m_right->directionButtons()->onDirectionChanged = [self](bool up) {
        if (self)
            self->m_editor->setDirection(up);
    };
}

// Turns the picker's hue and saturation into one colour and gives it to both the editor and the
// preview. In basic mode it returns at once, so moving the picker cannot put a custom colour over
// the basic one.
void STrevelKbLightView::pickerChanged()
{
    if (!m_editor->isCustomMode())
        return;
    STrevelColorPickerSliders *picker = m_custom->colorPicker();
    const QColor colour = STrevelLightEditor::colourOf(picker->hue, picker->saturation);
    m_editor->applyCustomColor(colour);
    m_custom->setPreviewColour(colour);
}

void STrevelKbLightView::reload()
{
    m_editor->loadEditedProfile();
}

// Copies state one way, from the editor to the controls. The switch and the arrows are set through
// paths that do not call their change callbacks, so showing a record does not send those values
// back as edits.
void STrevelKbLightView::refreshUI()
{
    const KeyboardTrevelMappingInfo &m = m_editor->configModel();
    m_right->brightnessSlider()->setValue(m.brightness);
    m_right->speedSlider()->setValue(m.speed);
    // The swatch marked is the record's colour (the keyboard's, once read).
    m_basic->colorSwatchRow()->showColour(QColor(m.color.r, m.color.g, m.color.b));
    // Just the value 1 counts as on; any other value shows the switch off. For the direction
    // below, 0 is up and everything else is down.
    m_effectSwitch->isOn = m.dynamicLighting == 1;
    m_effectSwitch->updateAppearance();
    // The arrow chosen is the record's direction (the keyboard's, once read).
    m_right->directionButtons()->showDirection(m.direction == 0);
    // The tile marked is the record's effect (the keyboard's, once read).
    m_basic->effectGrid()->showTheme(int(m.theme));
    const bool custom = m_editor->isCustomMode();
    m_basic->setVisible(!custom);
    m_custom->setVisible(custom);
    // The mode control names the panel shown.
    m_mode->showSelected(custom ? 1 : 0);
}

// Pairs cap i with flag i, so the picture's key order must match the editor's flag order. The loop
// stops at the shorter of the two: with more caps than flagCount, the extra caps keep their look.
// A cap with both flags set is drawn as turned off.
void STrevelKbLightView::reapplyKeyFlags()
{
    const auto &selected = m_editor->keySelection();
    const auto &off = m_editor->keyTurnedOff();
    const QList<STrevelKeyboardKey *> &caps = m_keyboard->keys();
    for (int i = 0; i < caps.size() && i < STrevelLightEditor::flagCount; ++i) {
        caps.at(i)->isSelected = selected[std::size_t(i)];
        caps.at(i)->isTurnedOff = off[std::size_t(i)];
        caps.at(i)->updateAppearance();
    }
}

void STrevelKbLightView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Edits the editor still holds back go out now, while the page is merely hidden and the editor
    // is alive.
    m_editor->flushPending();
}

void STrevelKbLightView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // The picture shrinks with a page narrower than 660 and is centred on a wider one: at a width
    // of 1000 it starts at 170.
    const int pictureW = std::min(trevelPictureWidth, w);
    m_keyboard->setGeometry((w - pictureW) / 2, trevelPictureTop, pictureW, trevelPictureHeight);
    // This gives 20 + 175 + 16 = 211, and the cards then start at 211 + 28 + 20 = 259. With their
    // least height of 228, a page shorter than 487 has cards running past its bottom edge.
    const int toolbarTop = trevelPictureTop + trevelPictureHeight + toolbarGap;
    // As wide as the page allows, so translated titles keep their words.
    const int toolbarW = std::clamp(w - 2 * margin, std::min(pictureW, w), toolbarMaxWidth);
    // Examples of the width: a page of 1000 offers 960 and is capped at 940; one of 680 offers 640
    // and is raised to the picture's 660; one of 600 uses all 600.
    m_toolbar->setGeometry((w - toolbarW) / 2, toolbarTop, toolbarW, toolbarHeight);
    const int cardTop = toolbarTop + toolbarHeight + cardGap;
    // The cards reach the bottom, and the page scrolls when that leaves
    // them less than their least height.
    const int cardHeight = std::max(trevelCardLeastHeight, height() - cardTop);
    const int rightLeft = w - margin - rightWidth;
    m_right->setGeometry(rightLeft, cardTop, rightWidth, cardHeight);
    // The right card keeps its 300 and the left one takes the rest: at a width of 1000, rightLeft
    // is 680 and the left card is 680 - 16 - 20 = 644 wide. From 356 down the result would be zero
    // or negative, so it is held at 0.
    m_leftCard->setGeometry(margin, cardTop, std::max(0, rightLeft - cardsGap - margin), cardHeight);
    // Must follow the card's setGeometry(), since it reads the card's new size.
    layoutLeftCard();
    if (m_scroll)
        m_scroll->laidOut();
}

void STrevelKbLightView::layoutLeftCard()
{
    const int w = m_leftCard->width();
    const int h = m_leftCard->height();
    m_tabBar->setGeometry(16, 14, std::min(tabBarWidth, std::max(0, w - 32)), 30);
    const int labelTop = 14 + 30 + 18;
    // The label's width follows its current text and the switch sits right after it, so a
    // translated title moves the switch.
    const int labelWidth = m_effectSwitchLabel->sizeHint().width();
    m_effectSwitchLabel->setGeometry(16, labelTop, labelWidth, 20);
    // Label, switch and mode control share this centre line at 62 + 10 = 72, which puts their tops
    // at 62, 60 and 58.
    const int labelMid = labelTop + 10;
    m_effectSwitch->setGeometry(16 + labelWidth + 10, labelMid - 12, 44, 24);
    m_mode->setGeometry(w - 16 - 140, labelMid - 14, 140, 28);
    // The panels start at 62 + 20 + 16 = 98, leaving 130 in a card of the least height. A shorter
    // card gives a panel height of 0, not a negative one.
    const int panelTop = labelTop + 20 + 16;
    const QRect panel(0, panelTop, w, std::max(0, h - panelTop));
    m_basic->setGeometry(panel);
    m_custom->setGeometry(panel.adjusted(16, 16, -16, -16));
}
