/*
 * Drives the preset lighting page: the left panel picks an effect, the centre one its colour, the
 * right one its values. m_stats holds the values of the effect shown; the widgets' handlers change
 * it and go through uploadLightStats() and the throttle to uploadNow(), which writes the effect's
 * record into the profile and, while isNeedSync is set, to the keyboard. Answers come back to
 * lightWriteEnded(), which keeps m_held at what the keyboard accepted and resets the page after a
 * refusal. Effects have two numberings, LED_THEME_TYPE and the keyboard's own, and
 * effectOfNumber() and numberOfEffect() convert between them. Code that moves the picker sets
 * m_settingPicker, so its reports are not taken for the user's edits.
 */
#include "keyboard/views/KeyboardLightEffectView.h"
#include "device/KeyboardHeld.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "keyboard/views/KeyLayoutPicture.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QHideEvent>
#include <QLabel>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <cmath>

namespace {
// A panel's rows are panelSize less two side margins wide: 300 - 48 = 252.
constexpr int panelSize = 300;
constexpr int panelGap = 42;
constexpr int kSideMargin = 24;
// The keyboard's picture between the side panels: at most this wide, and
// this far from the window's edges at least.
constexpr int pictureMaxWidth = 700;
constexpr int pictureEdge = 20;

KLayerView *makePanel(QWidget *parent)
{
    auto *p = new KLayerView(parent);
    p->setBackgroundColor(QColor(0x23, 0x23, 0x23));
    p->setCornerRadius(8);
    return p;
}


void setSelector(LightTextAndSelectView *row, const QString &text)
{
    row->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), text, false);
}
} // namespace

namespace {
// The colours a keyboard without colour choice shows its effects in.
LightStats withFixedColours(LightStats s)
{
    using T = LED_THEME_TYPE;
    s.colorFlag = 1;
    // Works on a copy, so the caller's m_stats keeps the colours it had. Single and breathing have
    // their main colour replaced, ripple, key resonance and starlight their background; the other
    // effects pass with their colours as they are.
    switch (s.lightType) {
    case T::SINGLE:
    case T::BREATHING: s.color = SHColorStruct{255, 255, 255}; break;
    case T::RIPPLE:
    case T::KEY_RESONANCE:
    case T::STARLIGHT: s.bgColor = SHColorStruct{0, 0, 0}; break;
    default: break;
    }
    return s;
}
} // namespace

// A key's position is its LED_THEME_TYPE value, since showEffect() indexes this list with the
// enum's number: reordering one without the other shows the wrong names. The keys are untranslated
// and go through L() before they are shown.
QStringList KeyboardLightEffectView::effectKeys()
{
    return {QStringLiteral("关闭"), QStringLiteral("按键共鸣"), QStringLiteral("星光"), QStringLiteral("固定"),
            QStringLiteral("循环"), QStringLiteral("彩色波纹"), QStringLiteral("呼吸"), QStringLiteral("波纹")};
}

// A key's position is the value stored in m_stats.themeType, so the order is part of what the
// profile and the keyboard hold.
QStringList KeyboardLightEffectView::rippleKeys()
{
    return {QStringLiteral("水平"), QStringLiteral("反向水平"), QStringLiteral("垂直"),
            QStringLiteral("反向垂直"), QStringLiteral("中央扩散"), QStringLiteral("中央收缩")};
}

// A null hub falls back to the shared one. m_block is built from m_hub, so m_hub has to stay
// declared before it in the class.
KeyboardLightEffectView::KeyboardLightEffectView(DeviceHub *hub, QWidget *parent)
    : QWidget(parent), m_hub(hub ? hub : DeviceHub::shared()), m_block(m_hub)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    build();
}

// std::exchange empties m_endCheckTurn before calling it, so the turn cannot be ended a second
// time from here.
KeyboardLightEffectView::~KeyboardLightEffectView()
{
    // A check out ends here unheard: the keyboard's next request goes on.
    if (const auto endTurn = std::exchange(m_endCheckTurn, nullptr))
        endTurn(false, {});
}

// The widgets are created before the closing showEffect(0), which reaches nearly all of them and,
// through placePanels(), both lists.
void KeyboardLightEffectView::build()
{
    m_leftView = makePanel(this);
    m_centerView = makePanel(this);
    m_rightView = makePanel(this);

    m_presetTab = KeyboardLightParts::makeTab(QStringLiteral("预设"), m_leftView);
    m_customTab = KeyboardLightParts::makeTab(QStringLiteral("自定义"), m_leftView);
    m_presetTab->isSelec = true;
    m_customTab->isSelec = false;
    m_customTab->clickHandle = [this] { customTabPressed(); };
    // Each tab is 150 - 10 - 24 = 116 wide: the first spans 24 to 140, the second 160 to 276,
    // which leaves 20 between them.
    m_presetTab->setGeometry(kSideMargin, kSideMargin, panelSize / 2 - 10 - kSideMargin, 40);
    m_customTab->setGeometry(panelSize / 2 + 10, kSideMargin, panelSize / 2 - 10 - kSideMargin, 40);

    m_effectRow = new LightTextAndSelectView(m_leftView);
    m_effectRow->leftLb->setText(L(QStringLiteral("效果")));
    setSelector(m_effectRow, L(QStringLiteral("请选择")));
    m_effectRow->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
    m_effectRow->selectBtn->clickHandle = [this] { openEffectList(); };
    // The row ends at 92 + 68 = 160. The swatch title and the ripple row both start 28 below, at
    // 188; they can share the place because showEffect() shows the title just for effects with a
    // picker colour, and the colour ripple has none.
    m_effectRow->setGeometry(kSideMargin, kSideMargin + 40 + 28, panelSize - 2 * kSideMargin, 68);

    m_lb3 = LightRows::makeTitleLabel(m_leftView);
    m_lb3->setText(L(QStringLiteral("预设")));
    m_lb3->setGeometry(kSideMargin, 160 + 28, panelSize - 2 * kSideMargin, 20);
    m_swatches = KeyboardLightParts::makeSwatches(m_leftView, [this](int i) { swatchPressed(i); });
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setGeometry(kSideMargin + i * (24 + 14), 188 + 20 + 12, 24, 24);

    m_rippleRow = new LightTextAndSelectView(m_leftView);
    m_rippleRow->leftLb->setText(L(QStringLiteral("循环")));
    setSelector(m_rippleRow, L(rippleKeys().first()));
    m_rippleRow->selectBtn->setAccessibleName(L(QStringLiteral("循环")));
    m_rippleRow->selectBtn->clickHandle = [this] { openRippleList(); };
    m_rippleRow->setGeometry(kSideMargin, 188, panelSize - 2 * kSideMargin, 60);
    m_rippleRow->hide();

    m_picker = new KCustomColorPickerView(m_centerView);
    m_picker->handlerColorComplete = [this](const QColor &c, float b) {
        // A hidden picker still reports when it is laid out: only a
        // shown picker carries the user's picks.
        if (!m_settingPicker && m_picker->isVisible())
            pickerColor(c, b);
    };

    m_speedRow = KeyboardLightParts::makeValueRow(m_rightView, QStringLiteral("速率"), QStringLiteral("1"));
    m_brightRow = KeyboardLightParts::makeValueRow(m_rightView, QStringLiteral("亮度"), QStringLiteral("100%"));
    m_starRow = KeyboardLightParts::makeValueRow(m_rightView, QStringLiteral("星星数量"), QStringLiteral("5"));
    m_speedSlider = KeyboardLightParts::attachSpeedSlider(m_speedRow, [this](double v) { speedChanged(v); });
    m_brightRow->kSlider->onValueChanged = [this](double v) { brightnessChanged(v); };
    m_starRow->kSlider->onValueChanged = [this](double v) { starCountChanged(v); };

    // The texts follow a language switch; the effect and its values stay.
    KeyboardLightParts::keepRelabelled(this, [this] { relabel(); });

    m_effectList = new SelectTableView(this);
    m_effectList->hide();
    // The flag tells which kind of list was opened last; openEffectList() and openRippleList() set
    // it before showing theirs.
    m_effectList->clickHandle = [this](int row) {
        if (m_selectLightModesType)
            effectChosen(row);
        else
            rippleChosen(row);
    };
    m_rippleList = new SelectTableView(this);
    m_rippleList->hide();
    m_rippleList->clickHandle = [this](int row) { rippleChosen(row); };
    m_closer.watch({m_effectList, m_rippleList}, {m_leftView});
    showEffect(0);
}

// Rewrites texts from m_stats and sends nothing. It can run while build() is still under way,
// hence the test for the list before the selectors are touched.
void KeyboardLightEffectView::relabel()
{
    m_effectRow->leftLb->setText(L(QStringLiteral("效果")));
    m_effectRow->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
    m_lb3->setText(L(QStringLiteral("预设")));
    m_rippleRow->leftLb->setText(L(QStringLiteral("循环")));
    m_rippleRow->selectBtn->setAccessibleName(L(QStringLiteral("循环")));
    if (!m_effectList)
        return; // still building: the rows' choices are set once it is built
    const QScopedValueRollback quiet(m_settingPicker, true);
    // value() with a default keeps a number outside the list from failing: the first name is shown
    // instead.
    setSelector(m_effectRow, L(effectKeys().value(int(m_stats.lightType), effectKeys().first())));
    setSelector(m_rippleRow, L(rippleKeys().value(m_stats.themeType, rippleKeys().first())));
    m_picker->centerTitleLb->setText(L(QStringLiteral("颜色")));
    // An open list was filled in the other language.
    m_closer.closeAll();
}

void KeyboardLightEffectView::resizeEvent(QResizeEvent *)
{
    placePanels();
}

// Places everything by hand from the view's size, as there is no layout. It runs on resize, on a
// change of effect and when a picture is set. The picture takes the centre whenever the colour
// panel is hidden.
void KeyboardLightEffectView::placePanels()
{
    // The rollback restores the former value, not false, so a caller such as showEffect() that
    // already silenced the picker stays silent after this returns.
    const QScopedValueRollback quiet(m_settingPicker, true);
    // isHidden() tells whether the panel itself was hidden; isVisible() would also be false while
    // the whole page is not on screen yet.
    const bool picture = m_picture && m_centerView->isHidden();
    int panelsTop = 70;
    int centreWidth = panelSize;
    if (picture) {
        // Above the panels, as wide as it may be, when the view is tall
        // enough for it, the panels and the open effect list; else between
        // the side panels, which move apart for it.
        const int wide = std::min(pictureMaxWidth, width() - 2 * pictureEdge);
        const int tall = m_picture->heightForWidth(wide);
        // The open effect list reaches lower than the panel: the row's bottom() is 159, so this is
        // 159 + 5 + 252 = 416, against a panel of 300. A picture 250 high therefore needs a view
        // of 20 + 250 + 20 + 416 + 20 = 726 to go above the panels.
        const int listBottom = m_effectRow->geometry().bottom() + 5 + 252;
        if (height() >= pictureEdge + tall + pictureEdge + std::max(panelSize, listBottom) + pictureEdge) {
            m_picture->setGeometry((width() - wide) / 2, pictureEdge, wide, tall);
            panelsTop = pictureEdge + tall + pictureEdge;
        } else {
            // What is left once both side panels, their gaps and the edges are taken off. A view
            // 1200 wide gives 1200 - 724 = 476, and the left panel then starts at 362 - 42 - 300 =
            // 20, exactly pictureEdge. The clamp keeps the result from 300 to 700.
            centreWidth = std::clamp(width() - 2 * (panelSize + panelGap + pictureEdge), panelSize, pictureMaxWidth);
            // Capped at the panels' height, then centred in their band.
            const int high = std::min(panelSize, m_picture->heightForWidth(centreWidth));
            m_picture->setGeometry((width() - centreWidth) / 2, panelsTop + (panelSize - high) / 2, centreWidth, high);
        }
    }
    if (m_picture)
        m_picture->setVisible(picture);
    const int centreX = (width() - centreWidth) / 2;
    m_centerView->setGeometry((width() - panelSize) / 2, panelsTop, panelSize, panelSize);
    m_leftView->setGeometry(centreX - panelGap - panelSize, panelsTop, panelSize, panelSize);
    m_rightView->setGeometry(centreX + centreWidth + panelGap, panelsTop, panelSize, panelSize);
    m_picker->setGeometry(0, 0, panelSize, panelSize);
    // The lists are children of this view, so that they can reach past the left panel, while the
    // rows' geometry is in the panel's coordinates. The mapping needs the left panel at its new
    // place, so it comes after the panels are set.
    const QPoint effectAt = m_leftView->mapTo(this, m_effectRow->geometry().bottomLeft());
    m_effectList->setGeometry(effectAt.x(), effectAt.y() + 5, m_effectRow->width(), 252);
    const QPoint rippleAt = m_leftView->mapTo(this, m_rippleRow->geometry().bottomLeft());
    m_rippleList->setGeometry(rippleAt.x(), rippleAt.y() + 10, m_rippleRow->width(), 210);
}

void KeyboardLightEffectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QScopedValueRollback quiet(m_settingPicker, true);
    KSaveKeyData &data = KSaveKeyData::shared();
    data.isStopDealKey = false;
    KData::shared().controlBright = true;
    // The values are loaded before showEffect(), which sets just the effect's type in m_stats and
    // displays the rest as it finds it.
    loadLightStatsFromProfile();
    // A copy of the profile as the page opens, the state a refused write falls back to.
    m_held = shownProfile();
    showEffect(int(effectOfNumber(shownProfile().currentColorTheme).value_or(LED_THEME_TYPE::NONE)));
    // For the first 600 ms an upload does not schedule the check of the enable byte.
    m_canshowView = false;
    m_tasks.kick(CanShowTask, 600, [this] { m_canshowView = true; });
    // For the first 1500 ms a check may run, but its answer does not raise the overlay.
    m_isInit = false;
    m_tasks.kick(InitTask, 1500, [this] { m_isInit = true; });
    // Shown again in the per-key editor's place: the current effect's
    // record goes to the keyboard once more.
    if (std::exchange(m_wasHidden, false) && data.isNeedSync)
        uploadLightStats();
}

void KeyboardLightEffectView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the page: a change it still holds back is written now.
    flushEdits();
    m_closer.closeAll();
}

const KeyboardMappingInfo &KeyboardLightEffectView::shownProfile() const
{
    return KeyboardHeld::shownProfile(m_hub);
}

// The same lookup as shownProfile(), handed out writable for the places that save edits.
KeyboardMappingInfo &KeyboardLightEffectView::heldProfile() { return KeyboardHeld::shownProfile(m_hub); }

// The profile stores the keyboard's number, so it is converted first. A number without an effect
// leaves m_stats as it was; an effect without stored values gets the fallback ones.
void KeyboardLightEffectView::loadLightStatsFromProfile()
{
    const KeyboardMappingInfo &profile = shownProfile();
    const auto type = effectOfNumber(profile.currentColorTheme);
    if (!type)
        return;
    m_stats = lightStatsForTheme(int(*type), profile).value_or(LightStats::fallback());
    setSelector(m_rippleRow, L(rippleKeys().value(m_stats.themeType, rippleKeys().first())));
    showValues();
}

void KeyboardLightEffectView::showValues()
{
    // The stored speed runs against the level shown: 1 is level 10, 4 is level 6, and 9 and 10 are
    // both level 1. The slider takes the fraction cut to one decimal: for 4, 6 / 9 gives 0.67, so
    // 0.6. A speed of 11 or more leaves the slider and its label untouched.
    if (m_stats.speed < 11) {
        const int s = m_stats.speed;
        KeyboardLightParts::setSpeedFraction(m_speedSlider, std::floor(((10.0 - s) / 9.0) * 10.0) / 10.0);
        const int level = s == 1 ? 10 : (s >= 9 ? 1 : 10 - s);
        m_speedRow->rightLb->setText(QString::number(level));
    }
    // The percentage is cut, not rounded: 128 / 255 is 0.502 and shows as 50%.
    const double b = m_stats.brightness / 255.0;
    m_brightRow->kSlider->setDoubleValue(b);
    m_brightRow->rightLb->setText(QString::number(int(std::trunc(b * 100.0))) + u'%');
    m_starRow->kSlider->setDoubleValue(m_stats.number / 100.0);
    m_starRow->rightLb->setText(QString::number(m_stats.number));
}

void KeyboardLightEffectView::presetPicker(const SHColorStruct &c)
{
    const QScopedValueRollback quiet(m_settingPicker, true);
    m_picker->showColor(QColor(c.r, c.g, c.b));
}

// Takes the LED_THEME_TYPE value, not the keyboard's number. It sets up the panels for that effect
// and sends nothing; apart from lightType the values in m_stats have to be loaded by the caller
// beforehand.
void KeyboardLightEffectView::showEffect(int code)
{
    if (code < 0 || code > 7)
        return;
    // The picker reports its colour when it is shown or moved by code:
    // only the user's picks change the values.
    const QScopedValueRollback quiet(m_settingPicker, true);
    setSelector(m_effectRow, L(effectKeys().at(code)));
    m_stats.lightType = LED_THEME_TYPE(code);
    // The picker's colour comes from this edited profile, while the sliders are set from m_stats.
    const KeyboardMappingInfo &edited = KSaveKeyData::shared().currentPavlinKbConfig;
    using T = LED_THEME_TYPE;
    const T type = T(code);
    QList<LightTextAndSliderView *> rows;
    std::optional<SHColorStruct> pickerColour;
    switch (type) {
    case T::NONE: break;
    case T::KEY_RESONANCE:
        rows = {m_brightRow, m_speedRow};
        pickerColour = edited.keyResonanceTheme.echoColor;
        m_colorType = LightColorType::type_echoColor;
        break;
    case T::STARLIGHT:
        rows = {m_starRow, m_brightRow, m_speedRow};
        pickerColour = edited.starlightTheme.echoColor;
        break;
    case T::SINGLE:
        rows = {m_brightRow};
        pickerColour = edited.singleTheme.color;
        m_colorType = LightColorType::type_color;
        break;
    case T::BREATHING:
        rows = {m_brightRow, m_speedRow};
        pickerColour = edited.breathingTheme.color;
        m_colorType = LightColorType::type_color;
        break;
    // Without a picker colour the centre panel is hidden below, which frees its place for the
    // picture.
    case T::LOOP:
    case T::COLOR_RIPPLE:
    case T::RIPPLE: rows = {m_brightRow, m_speedRow}; break;
    }
    // A keyboard without colour choice gets neither the picker nor the swatches, whatever the
    // effect.
    if (m_fixedColours)
        pickerColour.reset();
    // Goes over all three rows, not just the wanted ones, so that those of the previous effect
    // disappear.
    for (auto *row : {m_speedRow, m_brightRow, m_starRow})
        row->setVisible(rows.contains(row));
    // Rows are stacked 88 apart in the order listed: for starlight the stars are at 24, the
    // brightness at 112 and the speed at 200. The speed row may be taller than the step because it
    // comes last in each list.
    int top = kSideMargin;
    for (auto *row : rows) {
        // The speed row, the last one shown, holds its step numbers too.
        row->setGeometry(kSideMargin, top, panelSize - 2 * kSideMargin,
                         row == m_speedRow ? KeyboardLightParts::speedRowHeight : 60);
        top += 60 + 28;
    }
    m_rightView->setVisible(type != T::NONE);
    // Has to be settled before placePanels() below, which reads this panel's hidden state to
    // decide whether the picture is shown.
    m_centerView->setVisible(pickerColour.has_value());
    m_rippleRow->setVisible(type == T::COLOR_RIPPLE);
    m_lb3->setVisible(pickerColour.has_value());
    for (auto *s : m_swatches)
        s->setVisible(pickerColour.has_value());
    if (pickerColour) {
        m_picker->centerTitleLb->setText(L(QStringLiteral("颜色")));
        presetPicker(*pickerColour);
    }
    showValues();
    placePanels();
    showPictureColour();
}

// The picture must not be null. This view becomes its parent and so deletes it with itself.
void KeyboardLightEffectView::setPresetPicture(KeyLayoutPicture *picture)
{
    m_picture = picture;
    // Setting a new parent hides a widget in Qt; placePanels() below shows the picture again if
    // the effect leaves room for it. It also has to be given its parent first, as its place is in
    // this view's coordinates.
    m_picture->setParent(this);
    // Clicks on the picture go through to this view.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    placePanels();
    showPictureColour();
}

// The one colour that stands for an effect on the picture: the main colour for single and
// breathing, black for none, the background colour for the rest.
QColor KeyboardLightEffectView::pictureColour(const LightStats &stats)
{
    using T = LED_THEME_TYPE;
    std::optional<SHColorStruct> c;
    switch (stats.lightType) {
    case T::NONE: break;
    case T::SINGLE:
    case T::BREATHING: c = stats.color; break;
    default: c = stats.bgColor; break;
    }
    if (!c)
        return Qt::black;
    // Multiplies before dividing, as brightness / 255 alone would be 0 below full brightness. A
    // channel of 200 at brightness 128 gives 25600 / 255 = 100.
    const auto lit = [&stats](quint8 v) { return int(v) * stats.brightness / 255; };
    return QColor(lit(c->r), lit(c->g), lit(c->b));
}

void KeyboardLightEffectView::showPictureColour()
{
    // Uses the same substitution as uploadNow(), so the picture matches the record that is sent.
    if (m_picture)
        m_picture->setAllKeysColor(pictureColour(m_fixedColours ? withFixedColours(m_stats) : m_stats));
}

void KeyboardLightEffectView::openEffectList()
{
    // Rows are added in the keyboard's numbering until a number has no effect, so a row's index
    // can go to effectOfNumber() as it is when effectChosen() receives it.
    m_effectList->datas.clear();
    for (int n = 0; effectOfNumber(n); ++n)
        m_effectList->datas.append(L(effectKeys().at(int(*effectOfNumber(n)))));
    m_effectList->reloadData();
    m_selectLightModesType = true;
    m_effectList->show();
    // The list overlaps the panels, which are its siblings, so it has to be lifted above them.
    m_effectList->raise();
    m_closer.listOpened();
}

void KeyboardLightEffectView::openRippleList()
{
    m_rippleList->datas.clear();
    for (const QString &k : rippleKeys())
        m_rippleList->datas.append(L(k));
    m_rippleList->reloadData();
    m_selectLightModesType = false;
    m_rippleList->show();
    m_rippleList->raise();
    m_closer.listOpened();
}

// The index is the keyboard's number for the effect. The new effect's stored values are loaded and
// shown first; then its number goes to the keyboard as a single byte, without its record.
void KeyboardLightEffectView::effectChosen(int index)
{
    m_closer.closeAll();
    const auto type = effectOfNumber(index);
    if (!type)
        return;
    // An edit of the effect shown still waiting for its pause is written
    // now, as that effect's record, before the values become the new one's.
    flushEdits();
    KSaveKeyData &data = KSaveKeyData::shared();
    m_stats = lightStatsForTheme(int(*type), heldProfile()).value_or(LightStats::fallback());
    showEffect(int(*type));
    // Without syncing, the choice is noted in the edited profile and nothing is sent.
    if (!data.isNeedSync) {
        data.currentPavlinKbConfig.currentColorTheme = quint8(index);
        return;
    }
    sendLed(PavlinCmd::KEYBOARD_WRITE_LED_DATA_CMD, currentEffectOffset, QByteArray(1, char(index)));
    saveLightStats(m_stats, heldProfile());
    data.currentPavlinKbConfig.led_custom_enable = 0;
    // The profile the view shows now has the effect the keyboard was given:
    // shown again, the view shows it (and writes its record, not the old
    // effect's).
    const_cast<KeyboardMappingInfo &>(shownProfile()).currentColorTheme = quint8(index);
}

void KeyboardLightEffectView::rippleChosen(int index)
{
    m_closer.closeAll();
    if (index < 0 || index >= rippleKeys().size())
        return;
    setSelector(m_rippleRow, L(rippleKeys().at(index)));
    // A single choice, unlike a slider's stream of values, so it goes to the throttle without an
    // edit pause.
    m_stats.themeType = quint8(index);
    uploadLightStats();
}

// The label and the picture follow the slider at once; the upload waits for the edit pause, so
// that a drag does not ask for a write at each step.
void KeyboardLightEffectView::brightnessChanged(double v)
{
    m_stats.brightness = LightValues::brightnessFromSlider(v);
    m_brightRow->rightLb->setText(LightValues::brightnessLabel(v));
    showPictureColour();
    // Each kind of edit waits under its own task, and flushEdits() names these tasks one by one: a
    // new one has to be added there, or its edit would not be written on leaving the page.
    m_tasks.kickOrRun(BrightnessTask, editPause(), [this] { uploadLightStats(); });
}

void KeyboardLightEffectView::speedChanged(double v)
{
    m_stats.speed = LightValues::speedFromSlider(v);
    m_speedRow->rightLb->setText(QString::number(LightValues::speedLevel(v)));
    m_tasks.kickOrRun(SpeedTask, editPause(), [this] { uploadLightStats(); });
}

void KeyboardLightEffectView::starCountChanged(double v)
{
    m_stats.number = LightValues::starsFromSlider(v);
    m_starRow->rightLb->setText(QString::number(m_stats.number));
    m_tasks.kickOrRun(StarTask, editPause(), [this] { uploadLightStats(); });
}

// Keeps the hue and saturation of the picked colour and takes its value from the picker's own
// brightness. That brightness ends up in the colour itself; m_stats.brightness is not changed.
void KeyboardLightEffectView::pickerColor(const QColor &c, float brightness)
{
    const QColor rgb = c.toRgb();
    if (!rgb.isValid())
        return;
    // Qt reports a hue of -1 for greys, which fromHsvF() rejects as out of range, so it is raised
    // to 0. Pure red at brightness 0.5 becomes a red of 127, as 127.5 is cut.
    const QColor made = QColor::fromHsvF(std::max(0.0f, rgb.hsvHueF()), rgb.hsvSaturationF(),
                                         std::clamp(brightness, 0.0f, 1.0f), 1.0f).toRgb();
    const SHColorStruct v{quint8(std::trunc(made.redF() * 255)), quint8(std::trunc(made.greenF() * 255)),
                          quint8(std::trunc(made.blueF() * 255))};
    // The effects differ in which of these colours they use, so a pick sets all three.
    m_stats.color = v;
    m_stats.bgColor = v;
    m_stats.echoColor = v;
    m_tasks.kickOrRun(ColorTask, editPause(), [this] { uploadLightStats(); });
}

void KeyboardLightEffectView::swatchPressed(int index)
{
    if (index < 0 || index >= m_swatches.size())
        return;
    const QColor c(KeyboardLightParts::swatchColours().at(index));
    {
        // Silenced so that the picker's report does not come back through pickerColor() and set
        // all the colours, the background too, over the swatch's.
        const QScopedValueRollback quiet(m_settingPicker, true);
        m_picker->showColor(c);
    }
    // Selects the pressed swatch and clears the others in one pass.
    for (auto *s : m_swatches)
        s->setIsSelect(s->ttag == index);
    const SHColorStruct v{quint8(c.red()), quint8(c.green()), quint8(c.blue())};
    m_stats.color = v;
    // Key reaction and starlight light the keys in their echo colour: that
    // is the colour their record carries, so the swatch sets it.
    if (m_stats.lightType == LED_THEME_TYPE::KEY_RESONANCE || m_stats.lightType == LED_THEME_TYPE::STARLIGHT)
        m_stats.echoColor = v;
    uploadLightStats();
}

void KeyboardLightEffectView::customTabPressed()
{
    // This view remains the preset page, so its own tab stays marked; changing pages is left to
    // clickHandle, if one is set.
    m_presetTab->isSelec = true;
    m_customTab->isSelec = false;
    m_closer.closeAll();
    if (clickHandle)
        clickHandle();
}

// The throttle may hold the write back. The lambda reads m_stats when it runs, so a delayed write
// carries the latest values.
void KeyboardLightEffectView::uploadLightStats()
{
    m_throttle.request([this] { uploadNow(); });
}

bool KeyboardLightEffectView::hasKeyboard() const
{
    return m_hub && m_hub->connectedPavlinKBDevice && !m_hub->connectedPavlinKBDevice->isRemoved();
}

// Without a connected keyboard the packet is dropped silently; what the callers store in the
// profiles is not undone.
void KeyboardLightEffectView::sendLed(PavlinCmd cmd, quint32 offset, const QByteArray &payload)
{
    if (!hasKeyboard())
        return;
    // Connected before the packet is handed over, so that its end reaches lightWriteEnded().
    watchLedWrites();
    if (m_ledWrites)
        m_ledWrites->send(cmd, offset, payload, ledSender());
}

// Called before each send. It does nothing while the queue is the same one, and otherwise drops
// the old connection first, so that answers from the former queue no longer reach this page.
void KeyboardLightEffectView::watchLedWrites()
{
    KeyboardLedWrites *w = KeyboardLedWrites::of(ledWriteOwner());
    if (!w || w == m_ledWrites)
        return;
    if (m_ledWrites)
        disconnect(m_ledWrites, nullptr, this, nullptr);
    m_ledWrites = w;
    connect(w, &KeyboardLedWrites::ended, this, &KeyboardLightEffectView::lightWriteEnded);
}

QObject *KeyboardLightEffectView::ledWriteOwner() const { return m_hub.data(); }

KeyboardLedWrites::Sender KeyboardLightEffectView::ledSender() const
{
    // To the keyboard shown as the packet is asked for, whatever is shown
    // when it goes.
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    // Captures the target rather than this view, so a queued packet can outlive the page. It
    // returns false once that keyboard is gone.
    return [keyboard](PavlinCmd cmd, const QByteArray &packet, const LedAnswer &) {
        if (PavlinKBDevice *device = keyboard.device())
            device->sendCommand(cmd, packet);
        return false;
    };
}

// Turns every waiting edit into a single write: uploadNow() sends the whole record from m_stats,
// so a brightness and a speed still waiting go out together. With nothing waiting it sends
// nothing.
void KeyboardLightEffectView::flushEdits()
{
    // Cancelled before uploading, or the held-back request would write the same values again
    // later.
    bool pending = m_throttle.cancel();
    for (Task t : {BrightnessTask, SpeedTask, StarTask, ColorTask})
        if (m_tasks.isPending(t)) {
            m_tasks.cancel(t);
            pending = true;
        }
    if (pending)
        uploadNow();
}

namespace {
// The effect, the per-key switch and every effect's record of `from`.
void copyLighting(const KeyboardMappingInfo &from, KeyboardMappingInfo &to)
{
    // Fields outside the lighting keep their value in `to`. An effect with a new record needs its
    // line here too, or a refused write would not restore it.
    to.currentColorTheme = from.currentColorTheme;
    to.led_custom_enable = from.led_custom_enable;
    to.singleTheme = from.singleTheme;
    to.loopTheme = from.loopTheme;
    to.colorRippleTheme = from.colorRippleTheme;
    to.breathingTheme = from.breathingTheme;
    to.rippleTheme = from.rippleTheme;
    to.keyResonanceTheme = from.keyResonanceTheme;
    to.starlightTheme = from.starlightTheme;
}
} // namespace

// Replays a light packet on a profile, finding the field from the packet's offset.
// lightWriteEnded() uses it both to record accepted packets and to add the pending ones.
void KeyboardLightEffectView::applyLightPacket(quint32 offset, const QByteArray &payload, KeyboardMappingInfo &to)
{
    if (offset == currentEffectOffset && payload.size() == 1)
        to.currentColorTheme = quint8(payload.at(0));
    else if (offset == KeyboardColourBlock::ledCustomEnableOffset && payload.size() == 1)
        to.led_custom_enable = quint8(payload.at(0));
    // An effect without a record has no offset and so matches nothing. RIPPLE is the upper bound,
    // so an effect numbered after it would be passed over.
    for (int t = 0; t <= int(LED_THEME_TYPE::RIPPLE); ++t)
        if (lightThemeOffset(LED_THEME_TYPE(t)) == offset)
            applyLightThemePayload(LED_THEME_TYPE(t), payload, to);
}

// An accepted packet just moves m_held forward. After a refusal the page is rebuilt from m_held
// plus the packets still pending: with effect 2 held and 5 refused it returns to 2, but with a
// packet for 6 still on its way it shows 6.
void KeyboardLightEffectView::lightWriteEnded(quint32 offset, const QByteArray &payload, bool ok)
{
    if (ok) {
        if (m_held)
            applyLightPacket(offset, payload, *m_held);
        return;
    }
    // One toast for the packets that fail together.
    if (!m_ledWrites || !m_ledWrites->repeatsAFailure())
        Hud::shared()->showToast(L(KeyboardLedWrites::failedText()), messageHostFor(this));
    // Before the page was first shown there is no known state to go back to.
    if (!m_held)
        return;
    // Edits still waiting for their pause are the user's too: they go out
    // now, and the page puts back only what the refused packet carried.
    flushEdits();
    // Copied after flushEdits(), so the packets it has just queued are among the pending ones. The
    // copy keeps unconfirmed changes out of m_held.
    KeyboardMappingInfo shown = *m_held;
    if (m_ledWrites)
        for (const KeyboardLedWrites::Pending &p : m_ledWrites->pending())
            applyLightPacket(p.offset, p.payload, shown);
    const auto type = effectOfNumber(shown.currentColorTheme);
    if (!type)
        return;
    // The page, and the profiles it edits, at what the keyboard holds with
    // the changes still on their way.
    KSaveKeyData &data = KSaveKeyData::shared();
    copyLighting(shown, data.currentPavlinKbConfig);
    copyLighting(shown, heldProfile());
    copyLighting(shown, const_cast<KeyboardMappingInfo &>(shownProfile()));
    // Reloaded from the rebuilt profile before showEffect(), which displays m_stats.
    m_stats = lightStatsForTheme(int(*type), shown).value_or(LightStats::fallback());
    setSelector(m_rippleRow, L(rippleKeys().value(m_stats.themeType, rippleKeys().first())));
    showEffect(int(*type));
}

// Waits for a turn among the keyboard's requests, then reads the byte. `done` is not called when
// the keyboard is gone or the read could not be sent, so callers must not wait for it.
void KeyboardLightEffectView::readEnableByte(KeyboardColourBlock::ByteDone done)
{
    // uploadNow() notes the keyboard it wrote to; without such a note the one connected now is
    // read.
    const KeyboardTarget keyboard = m_checked.isTaken() ? m_checked : KeyboardTarget::connectedOn(m_hub);
    // That keyboard gone: nothing is read, from another neither.
    if (!keyboard.device())
        return;
    // The turn may come after this view is destroyed, so the callbacks test a guarded pointer.
    // Even then the turn has to be ended, or the requests behind it would keep waiting.
    QPointer<KeyboardLightEffectView> self(this);
    PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [self, keyboard, done](const TurnQueue::End &end) {
        if (!self)
            return end(false, {});
        self->m_block.address(keyboard);
        // Kept in a member so the destructor can give the turn back while the answer is still out.
        // Whoever ends it empties the member first, so it is ended once.
        self->m_endCheckTurn = end;
        const bool sent = self->m_block.readEnableByte([self, done](std::optional<quint8> value, const QString &error) {
            // Told first; then the keyboard's next request goes.
            done(value, error);
            if (self)
                if (const auto endTurn = std::exchange(self->m_endCheckTurn, nullptr))
                    endTurn(bool(value), error);
        });
        if (!sent)
            if (const auto endTurn = std::exchange(self->m_endCheckTurn, nullptr))
                endTurn(false, {});
    })([](bool, const QString &) {});
}

// The position in the list is the keyboard's number for that effect; an empty list means the
// enum's own order. The effect shown stays the same and is laid out again, as the colour choice
// may have gone.
void KeyboardLightEffectView::setKeyboardEffects(const QList<LED_THEME_TYPE> &byNumber, bool fixedColours)
{
    m_effects = byNumber;
    m_fixedColours = fixedColours;
    showEffect(int(m_stats.lightType));
}

// With a list of none, single and loop, 2 is the loop and 3 gives no value. With an empty list 2
// is LED_THEME_TYPE(2), and numbers past the known names give no value.
std::optional<LED_THEME_TYPE> KeyboardLightEffectView::effectOfNumber(int n) const
{
    if (m_effects.isEmpty())
        return n >= 0 && n < effectKeys().size() ? std::optional(LED_THEME_TYPE(n)) : std::nullopt;
    return n >= 0 && n < m_effects.size() ? std::optional(m_effects.at(n)) : std::nullopt;
}

// The way back from effectOfNumber(). An effect missing from the list has the index -1, which is
// raised to 0, the keyboard's first effect; of duplicates the first counts.
int KeyboardLightEffectView::numberOfEffect(LED_THEME_TYPE type) const
{
    return m_effects.isEmpty() ? int(type) : std::max<int>(0, int(m_effects.indexOf(type)));
}

// Writes the values of the effect shown. When syncing, the per-key switch is sent as 0 ahead of
// the record. The effect's number is stored in the profile but not sent: effectChosen() does that.
void KeyboardLightEffectView::uploadNow()
{
    KSaveKeyData &data = KSaveKeyData::shared();
    // A stored profile's edits stay in the profile: the keyboard's own
    // lighting is left alone.
    if (data.isNeedSync)
        sendLed(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD, KeyboardColourBlock::ledCustomEnableOffset,
                QByteArray(1, '\0'));
    data.currentPavlinKbConfig.currentColorTheme = quint8(numberOfEffect(m_stats.lightType));
    const auto offset = lightThemeOffset(m_stats.lightType);
    // The fixed colours go into the packet alone; m_stats keeps its own.
    const auto payload = lightThemePayload(m_fixedColours ? withFixedColours(m_stats) : m_stats);
    if (!offset || !payload)
        return;
    // The profile is filled from the very bytes of the packet, so it holds what the keyboard is
    // sent. This happens before the sync test because a stored profile is edited too.
    applyLightThemePayload(m_stats.lightType, *payload, data.currentPavlinKbConfig);
    if (!data.isNeedSync)
        return;
    sendLed(PavlinCmd::KEYBOARD_WRITE_LED_DATA_CMD, *offset, *payload);
    saveLightStats(m_stats, heldProfile());
    data.currentPavlinKbConfig.led_custom_enable = 0;
    if (m_canshowView && checksConfigEnabled()) {
        // The check reads the keyboard the write went to.
        m_checked = KeyboardTarget::connectedOn(m_hub);
        m_tasks.kick(AlertTask, debounceMs, [this] { checkConfigEnabled(); });
    }
}

// A failed read is just logged. The overlay needs a byte of 0 and a page that has been open for
// its 1500 ms.
void KeyboardLightEffectView::checkConfigEnabled()
{
    readEnableByte([this](std::optional<quint8> value, const QString &error) {
        if (!value)
            debugLog() << QStringLiteral("读取失败: ") + error;
        else if (*value == 0 && m_isInit)
            KeyboardLightParts::showOpenConfigOverlay(this);
    });
}

void KeyboardLightEffectView::keyPressEvent(QKeyEvent *event)
{
    // Esc closes an open list.
    if (event->key() == Qt::Key_Escape) {
        // Esc ends here even with no list open: the event stays accepted, so the parent widget
        // does not get it.
        m_closer.closeAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
