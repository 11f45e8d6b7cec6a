/*
 * Shows the key tiles, tracks a choice that is still pending and hands it over on confirm. Two
 * modes share one grid: a tile click either replaces the single pending key or toggles a key in
 * the combo list, depending on comboModeEnabled. The constructor builds the bar, tiles and
 * buttons, then loads the edited key's own combo, if it has one, from the shared configuration.
 * Later input changes the state members first and then calls refreshComboUI or refreshKeyViews,
 * which redraw the widgets from them. Confirm calls at most one handler, clears the selection and
 * dismisses the picker.
 */
#include "models/plinket_pro/PlinketProKeyPicker.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProKeyViews.h"

#include "models/mouse/ArcadeKeySets.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "kit/FocusRing.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

using K = KeyMap;
using PK = PlinketProKeyType;

constexpr int kKeySide = 50;
constexpr int kWideKey = 100;
constexpr int kKeyGap = 20;
// A full row of 50-point tiles is 8 * 50 + 7 * 20 = 540 points wide.
constexpr int kRowLength = 8;
constexpr int kGridTop = 200;
// With tiles 50 high this leaves 20 points between rows, the same as the gap between columns.
constexpr int kRowPitch = 70;
// The bar ends at 96 + 54 = 150, which leaves 50 points above the grid.
constexpr int kBarTop = 96;
constexpr int kBarHeight = 54;
constexpr int kBarInset = 18;
constexpr int kSwitchSize[2] = {40, 20};
constexpr int kButtonSize[2] = {120, 40};
constexpr int kButtonsAboveBottom = 60;
constexpr int kToastHeight = 28;
constexpr double kDimmed = 0.35;

// The stick directions in tile order.
const QList<PK> &stickDirections()
{
    // Eight directions follow sixteen other keys in pickerKeyTypes, so they fill the third row
    // (indexes 16 to 23) on both platforms.
    static const QList<PK> keys{PK::Key_Joy_L_Up,  PK::Key_Joy_L_Down, PK::Key_Joy_L_Left, PK::Key_Joy_L_Right,
                               PK::Key_Joy_R_Up,  PK::Key_Joy_R_Down, PK::Key_Joy_R_Left, PK::Key_Joy_R_Right};
    return keys;
}

bool isStickDirection(PK type) { return ArcadeKeySets::stickDirectionKeyTypes().contains(type); }

bool isPKey(PK type) { return ArcadeKeySets::pKeyTypes().contains(type); }

bool isPCode(K code)
{
    return code == K::K_P1 || code == K::K_P2 || code == K::K_P3 || code == K::K_P4 || code == K::K_P5;
}

// Asked both when tiles are dimmed and when a click is handled, so a tile that looks disabled is
// also refused.
bool comboExcluded(K code) { return ArcadeKeySets::comboForbiddenKeys().contains(code); }

// Swaps X with Y and A with B and returns other keys unchanged. It is its own inverse: K_A gives
// K_B, and K_B gives K_A again. Under X-input, comboKeys uses it to turn stored combo words into
// the codes the tiles are compared with.
K exchanged(K key)
{
    switch (key) {
    case K::K_X: return K::K_Y;
    case K::K_Y: return K::K_X;
    case K::K_A: return K::K_B;
    case K::K_B: return K::K_A;
    default: return key;
    }
}

bool plinketProXinput() { return PlinketProComboManager::isXInput(); }

// Refers to the shared configuration itself, not a copy, so each call sees the combos as they are
// at that moment.
const ComboConfig &combos() { return PlinketProConfigData::shared().currentPlinketProConfig.comboConfig; }

} // namespace

// --- Combo switch ------------------------------------------------------------------------------

void PlinketProComboSwitch::mousePressEvent(QMouseEvent *event)
{
    // A blocked click ends here. Accepting it keeps it from travelling on to the bar behind, and
    // skipping the base handler leaves the switch in its position.
    if (!canToggle) {
        event->accept();
        if (onBlockedClick)
            onBlockedClick();
        return;
    }
    SwitchView::mousePressEvent(event);
}

void PlinketProComboSwitch::keyPressEvent(QKeyEvent *event)
{
    // The keyboard path needs its own canToggle check because it calls toggleSwitch directly
    // instead of going through mousePressEvent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!canToggle) {
            if (onBlockedClick)
                onBlockedClick();
            return;
        }
        toggleSwitch();
        return;
    }
    SwitchView::keyPressEvent(event);
}

void PlinketProComboSwitch::enterEvent(QEnterEvent *event)
{
    if (onMouseEntered)
        onMouseEntered();
    SwitchView::enterEvent(event);
}

void PlinketProComboSwitch::leaveEvent(QEvent *event)
{
    if (onMouseExited)
        onMouseExited();
    SwitchView::leaveEvent(event);
}

// --- Picker ------------------------------------------------------------------------------------

PlinketProChooseKeyView::PlinketProChooseKeyView(PlinketProKeyType type, QWidget *parent)
    : OverlayView(parent), keyType(type), backBtn(new KBackTextImgButton(this)), comboBarView(new QWidget(this)),
      comboTitleLabel(new QLabel(L(QStringLiteral("组合键1")), comboBarView)),
      comboSwitch(new PlinketProComboSwitch(comboBarView)), comboToastView(new QWidget(this)),
      comboToastLabel(new QLabel(L(QStringLiteral("最多支持设置5个组合键")), comboToastView)),
      tipLabel(new QLabel(comboBarView)), cancelBtn(new KTitleBackGroundButton(this)),
      confirmBtn(new KTitleBackGroundButton(this)), m_code(codeOf(type))
{
    setObjectName(QStringLiteral("PlinketProChooseKeyView"));
    // It holds the focus when it opens (Esc closes it) but is no Tab stop
    // of its own: Tab walks its tiles and buttons, each marked.
    setFocusPolicy(Qt::ClickFocus);
    backgroundColor = QColor(0x171717);
    // Single shot: each limit message is hidden once, toastMs after it was last shown. The view
    // and its label are hidden together because isToastShown looks at both.
    m_toastTimer.setSingleShot(true);
    m_toastTimer.setCallback([this] {
        comboToastView->hide();
        comboToastLabel->hide();
    });

    backBtn->setObjectName(QStringLiteral("pickerBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->applyEnabled();
    backBtn->clickHandle = [this] { dismiss(); };

    setupComboBar();
    buildKeyGrid();
    setupButtons();
    // The order matters: the tiles and their dots must exist, and the combo state must be loaded,
    // before refreshComboUI, which ends by redrawing each tile from that state.
    loadComboState();
    refreshComboUI();
    // Without a parent there is no rectangle to follow; the views are still laid out for the
    // picker's current size.
    if (parent)
        ParentRectFollower::pin(this, parent);
    layoutViews();
    setFocus();
}

// The list fixes the grid order and is used twice: buildKeyGrid makes the tiles from it and
// layoutViews pairs it with keyViews by index. An inserted key therefore moves all keys after it.
QList<PlinketProKeyType> PlinketProChooseKeyView::pickerKeyTypes()
{
    QList<PK> keys = plinketProXinput() ? QList<PK>{PK::Key_A, PK::Key_B, PK::Key_X, PK::Key_Y}
                             : QList<PK>{PK::Key_B, PK::Key_A, PK::Key_Y, PK::Key_X};
    keys << PK::Key_L1 << PK::Key_R1 << PK::Key_L2 << PK::Key_R2 << PK::Key_R3 << PK::Key_L3 << PK::Key_Select
         << PK::Key_Start << PK::Key_Up << PK::Key_Right << PK::Key_Down << PK::Key_Left;
    keys << stickDirections();
    // When present, the wide screenshot tile has index 24 and opens the last row, followed by
    // turbo at 25 and "no key" at 26. Under X-input those two move up to 24 and 25.
    if (!plinketProXinput())
        keys << PK::Key_ScreenShot;
    keys << PK::Key_Turbo << PK::Key_N;
    return keys;
}

KeyMap PlinketProChooseKeyView::codeOf(PlinketProKeyType type)
{
    return PlinketProKeys::layoutInfo(type).keyMap;
}

// Rows are left-aligned with the widest one, and that one is centred. In a picker 1000 wide the
// widest row is 540, so rows start at x = 230; index 9 is the second tile of the second row, at x
// = 230 + 70 = 300, y = 200 + 70 = 270. `index` must be a valid position in `keys`.
QRect PlinketProChooseKeyView::keyRect(const QList<PlinketProKeyType> &keys, int index, int width)
{
    const auto keyWidth = [](PK t) { return t == PK::Key_ScreenShot ? kWideKey : kKeySide; };
    int gridWidth = 0;
    // Measures each row, as tiles differ in width; the gap is counted from a row's second tile on.
    for (qsizetype start = 0; start < keys.size(); start += kRowLength) {
        int w = 0;
        const qsizetype end = std::min<qsizetype>(start + kRowLength, keys.size());
        for (qsizetype i = start; i < end; ++i)
            w += keyWidth(keys.at(i)) + (i > start ? kKeyGap : 0);
        gridWidth = std::max(gridWidth, w);
    }
    const int row = index / kRowLength;
    int x = (width - gridWidth) / 2;
    // Adds up the tiles to the left in the same row. Turbo at index 25, behind the screenshot key,
    // starts 100 + 20 = 120 points from the row's left edge.
    for (int i = row * kRowLength; i < index; ++i)
        x += keyWidth(keys.at(i)) + kKeyGap;
    return QRect(x, kGridTop + kRowPitch * row, keyWidth(keys.at(index)), kKeySide);
}

void PlinketProChooseKeyView::setupComboBar()
{
    comboBarView->setObjectName(QStringLiteral("comboBar"));
    comboBarView->setAttribute(Qt::WA_StyledBackground);
    comboBarView->setStyleSheet(QStringLiteral("#comboBar { background: #242424; border-radius: 8px; }"));
    QFont title = comboTitleLabel->font();
    title.setPixelSize(18);
    title.setWeight(QFont::Medium);
    comboTitleLabel->setFont(title);
    comboTitleLabel->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    QFont tip = tipLabel->font();
    tip.setPixelSize(16);
    tipLabel->setFont(tip);
    tipLabel->setAlignment(Qt::AlignCenter);
    tipLabel->setStyleSheet(QStringLiteral("color: #999999; background: transparent;"));
    comboSwitch->setObjectName(QStringLiteral("comboSwitch"));
    comboSwitch->setFocusPolicy(Qt::StrongFocus);
    comboSwitch->setAccessibleName(L(QStringLiteral("组合键")));
    connect(comboSwitch, &SwitchView::actionTriggered, this, [this] { comboSwitchChanged(); });
    comboSwitch->onMouseEntered = [this] { comboSwitchHovered(); };
    comboSwitch->onMouseExited = [this] {
        comboToastView->hide();
        comboToastLabel->hide();
    };
    comboSwitch->onBlockedClick = [this] { showComboLimitToast(); };
    comboToastView->setObjectName(QStringLiteral("comboToast"));
    comboToastView->setAttribute(Qt::WA_StyledBackground);
    comboToastView->setStyleSheet(
        QStringLiteral("#comboToast { background: rgba(28, 28, 28, 242); border-radius: 6px; }"));
    QFont small = comboToastLabel->font();
    small.setPixelSize(12);
    comboToastLabel->setFont(small);
    comboToastLabel->setAlignment(Qt::AlignCenter);
    comboToastLabel->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    comboToastView->hide();
    comboToastLabel->hide();
}

void PlinketProChooseKeyView::buildKeyGrid()
{
    for (PK type : pickerKeyTypes()) {
        auto *view = new PlinketProCustomImageView(type, true, this);
        view->setObjectName(QStringLiteral("pickerKey_%1").arg(int(type)));
        view->setFocusPolicy(Qt::StrongFocus);
        Kit::addFocusRing(view, 4);
        // The filter gives the tiles their keyboard handling and focus look; see eventFilter.
        view->installEventFilter(this);
        view->clickHandle = [this](PK clicked) { keyClicked(clicked); };
        // Each tile needs an effect of its own, since Qt lets an effect belong to one widget at a
        // time. refreshKeyViews changes its opacity to dim the tile.
        view->setGraphicsEffect(new QGraphicsOpacityEffect(view));
        QWidget *dot = ControllerChooseKeyView::makeDotView(view);
        dot->hide();
        // Each tile gets an entry here; refreshKeyViews and layoutViews use the dot without
        // testing for null.
        dotViews.insert(view, dot);
        keyViews << view;
    }
}

void PlinketProChooseKeyView::setupButtons()
{
    cancelBtn->setObjectName(QStringLiteral("pickerCancel"));
    cancelBtn->setTitle(L(QStringLiteral("取消")), 16, 6);
    cancelBtn->clickHandle = [this] { dismiss(); };
    confirmBtn->setObjectName(QStringLiteral("pickerConfirm"));
    confirmBtn->setTitle(L(QStringLiteral("确认")), 16, 6);
    confirmBtn->clickHandle = [this] { confirm(); };
}

// Returns null for a key the grid does not offer, such as the screenshot key under X-input.
PlinketProCustomImageView *PlinketProChooseKeyView::keyView(PlinketProKeyType type) const
{
    for (PlinketProCustomImageView *v : keyViews)
        if (v->keyType() == type)
            return v;
    return nullptr;
}

double PlinketProChooseKeyView::alphaOf(const PlinketProCustomImageView *view)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// --- Combo state -------------------------------------------------------------------------------

std::optional<int> PlinketProChooseKeyView::comboSlotOfCurrentKey() const
{
    // Combos are matched by their trigger, so the edited key's code is first converted to the form
    // in which triggers are stored. An unused slot is passed over even if its trigger matches, and
    // the first match wins.
    const quint32 trigger = PlinketProComboManager::keyValue(m_code, plinketProXinput());
    const auto &info = combos().comboInfo;
    const int n = std::min<int>(comboSlotCount, int(info.size()));
    for (int i = 0; i < n; ++i)
        if (PlinketProComboManager::inUse(info[std::size_t(i)]) && info[std::size_t(i)].triggerPhysicalkey == trigger)
            return i;
    return std::nullopt;
}

QList<KeyMap> PlinketProChooseKeyView::comboKeys(int slot) const
{
    const auto &info = combos().comboInfo;
    QList<KeyMap> out;
    // A slot outside the stored list gives an empty list, the same result as a slot without keys.
    if (slot < 0 || slot >= int(info.size()))
        return out;
    for (quint32 word : info[std::size_t(slot)].comboKeymask) {
        // Zero words are empty places in the mask. Words that keyMapFromRaw does not know are
        // dropped too, so the list can be shorter than the number of nonzero words.
        if (word == 0)
            continue;
        if (const auto key = keyMapFromRaw(qint64(word)))
            out << (plinketProXinput() ? exchanged(*key) : *key);
    }
    return out;
}

// The edited key's own slot comes first, so changing its combo does not take up a second one.
// Otherwise the lowest free slot is used; an index beyond the end of the stored list counts as
// free. The result is empty when other keys hold all five.
std::optional<int> PlinketProChooseKeyView::availableComboSlot() const
{
    if (const auto own = comboSlotOfCurrentKey())
        return own;
    const auto &info = combos().comboInfo;
    for (int i = 0; i < comboSlotCount; ++i)
        if (i >= int(info.size()) || !PlinketProComboManager::inUse(info[std::size_t(i)]))
            return i;
    return std::nullopt;
}

int PlinketProChooseKeyView::usedComboSlots() const
{
    const auto &info = combos().comboInfo;
    int used = 0;
    for (int i = 0; i < comboSlotCount && i < int(info.size()); ++i)
        used += PlinketProComboManager::inUse(info[std::size_t(i)]) ? 1 : 0;
    // A combo switched off but not yet confirmed is still stored, so it is taken off the count.
    // With five stored, one of them this key's, the count becomes 4 and the switch can be turned
    // on again.
    if (shouldDisableComboOnConfirm)
        used = std::max(0, used - 1);
    return used;
}

// Takes the starting state from the configuration. The remembered keys start out equal to the
// selected ones, so switching combo mode off and on again brings back the stored combo.
void PlinketProChooseKeyView::loadComboState()
{
    selectedComboSlot = comboSlotOfCurrentKey();
    selectedComboKeys = selectedComboSlot ? comboKeys(*selectedComboSlot) : QList<KeyMap>{};
    comboModeEnabled = selectedComboSlot.has_value();
    rememberedComboKeys = selectedComboKeys;
    comboSwitch->setOn(comboModeEnabled);
}

QString PlinketProChooseKeyView::tipText() const
{
    // The number is put in after translation, so each language can place %@ where its sentence
    // needs it.
    return L(QStringLiteral("最多选择%@个键")).replace(QStringLiteral("%@"), QString::number(maxComboKeys));
}

void PlinketProChooseKeyView::refreshComboUI()
{
    // A switch that is on can be turned off even when all slots are taken; the slot count matters
    // only for turning it on.
    comboSwitch->canToggle = comboModeEnabled || usedComboSlots() < comboSlotCount;
    if (comboSwitch->isOn() != comboModeEnabled)
        comboSwitch->setOn(comboModeEnabled);
    tipLabel->setText(comboModeEnabled ? tipText() : QString());
    // keyClicked stops at six keys, so after an accepted click this hides the limit tip again. It
    // stays visible here only if a stored combo came with more than six.
    tipLabel->setVisible(selectedComboKeys.size() > maxComboKeys);
    refreshKeyViews();
}

void PlinketProChooseKeyView::comboSwitchChanged()
{
    if (!comboSwitch->isOn()) {
        // Turning the switch off only notes that the combo is to be cleared; the slot keeps it
        // until confirm, and cancelling leaves it as it was.
        shouldDisableComboOnConfirm = comboModeEnabled;
        comboModeEnabled = false;
        // Must come before the clear, or there would be nothing to restore when the switch goes on
        // again.
        rememberedComboKeys = selectedComboKeys;
        selectedComboKeys.clear();
        refreshComboUI();
        return;
    }
    if (comboModeEnabled)
        return;
    // Tested while shouldDisableComboOnConfirm may still be set. Resetting the flag first would
    // count this key's own combo again and refuse it when all five slots are in use.
    if (usedComboSlots() >= comboSlotCount) {
        // The switch has already moved by now, so it is set back to match comboModeEnabled.
        comboSwitch->setOn(false);
        showComboLimitToast();
        return;
    }
    shouldDisableComboOnConfirm = false;
    comboModeEnabled = true;
    // A slot found earlier is kept. Otherwise the key's own slot is looked up, then a free one, so
    // that confirm has a target.
    if (!selectedComboSlot) {
        selectedComboSlot = comboSlotOfCurrentKey();
        if (!selectedComboSlot)
            selectedComboSlot = availableComboSlot();
    }
    // The keys chosen before the switch went off come back; else the slot's.
    selectedComboKeys = !rememberedComboKeys.isEmpty() || !selectedComboSlot ? rememberedComboKeys
                                                                              : comboKeys(*selectedComboSlot);
    rememberedComboKeys = selectedComboKeys;
    refreshComboUI();
}

void PlinketProChooseKeyView::comboSwitchHovered()
{
    // Hovering explains the limit before the user clicks, but only if the switch is off and could
    // not be turned on; in other cases a message still showing is removed.
    if (!comboModeEnabled && !comboSwitch->isOn() && usedComboSlots() >= comboSlotCount) {
        showComboLimitToast();
        return;
    }
    comboToastView->hide();
    comboToastLabel->hide();
}

void PlinketProChooseKeyView::showComboLimitToast()
{
    comboToastLabel->adjustSize();
    const int w = std::max(150, comboToastLabel->width() + 20);
    // The switch is a child of the bar and the message a child of the picker, so the position is
    // converted to picker coordinates first.
    const QRect sw(comboSwitch->mapTo(this, QPoint(0, 0)), comboSwitch->size());
    // Places the message 12 points left of the switch and centres it on the switch's height. A
    // text 200 wide gives w = 220, so with the switch at x = 712 the message starts at 712 - 12 -
    // 220 = 480. Short texts still get 150 points.
    comboToastView->setGeometry(sw.left() - 12 - w, sw.center().y() - kToastHeight / 2, w, kToastHeight);
    comboToastLabel->setGeometry(0, 0, w, kToastHeight);
    comboToastView->show();
    comboToastView->raise();
    comboToastLabel->show();
    m_toastTimer.start(toastMs);
}

// isHidden tests the widgets' own flags, so the answer does not depend on whether the picker
// itself is on screen.
bool PlinketProChooseKeyView::isToastShown() const { return !comboToastView->isHidden() && !comboToastLabel->isHidden(); }

void PlinketProChooseKeyView::showComboKeyLimitTip()
{
    tipLabel->setText(tipText());
    tipLabel->show();
}

// --- Keys --------------------------------------------------------------------------------------

std::optional<KeyMap> PlinketProChooseKeyView::currentMappedKey() const
{
    // The mapping has one word per button, in the order given by positions. The edited key's index
    // in that list is also the index of its word; a key not listed, or one beyond the stored
    // words, has no mapping to report.
    const auto &pos = PlinketProComboManager::positions(plinketProXinput());
    const auto at = std::find(pos.begin(), pos.end(), m_code);
    const auto &words = PlinketProConfigData::shared().currentPlinketProConfig.mapKey.key;
    const auto p = std::size_t(at - pos.begin());
    if (at == pos.end() || p >= words.size())
        return std::nullopt;
    const quint32 word = words[p];
    // A button that sends its own code counts as unmapped: no tile is highlighted for it, and the
    // default dot marks that key instead.
    if (word == quint32(m_code))
        return std::nullopt;
    const auto found = keyMapFromRaw(qint64(word));
    if (!found)
        return std::nullopt;
    // For the five P codes a zero word means that nothing is assigned, which is their default, so
    // it is not reported as a chosen key.
    if (word == 0 && isPCode(m_code))
        return std::nullopt;
    // Under X-input a button whose own code is K_N treats both a zero word and the screenshot code
    // as its default.
    if (plinketProXinput() && m_code == K::K_N && (word == 0 || word == quint32(K::K_ScreenShot)))
        return std::nullopt;
    return found;
}

// Decides which tile stands for the edited button's default. Combo mode shows no dots. For a P key
// the default is "no key"; for the screenshot key it is the screenshot tile, or "no key" under
// X-input, where the grid has no such tile. Other buttons default to their own code.
bool PlinketProChooseKeyView::showsDefaultDot(PlinketProKeyType type, KeyMap km) const
{
    if (comboModeEnabled)
        return false;
    // A stick tile can carry the code K_N. Without this test it would get a dot together with the
    // "no key" tile.
    if (isStickDirection(type) && km == K::K_N)
        return false;
    if (isPKey(keyType))
        return km == K::K_N;
    if (keyType == PK::Key_ScreenShot)
        return km == (plinketProXinput() ? K::K_N : K::K_ScreenShot);
    return km == m_code;
}

void PlinketProChooseKeyView::refreshKeyViews()
{
    const auto current = currentMappedKey();
    for (PlinketProCustomImageView *view : std::as_const(keyViews)) {
        const PK type = view->keyType();
        const K km = codeOf(type);
        view->show();
        // Dimming applies in combo mode alone, so switching it off brings the same tiles back to
        // full opacity.
        const bool forbid = comboModeEnabled && comboExcluded(km);
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()))
            effect->setOpacity(forbid ? kDimmed : 1.0);
        view->isForbid = forbid;
        bool lit = false;
        if (comboModeEnabled) {
            // Picks one of three highlight rules. Combo mode lights each selected key. A pending
            // K_N is matched by tile type, because stick tiles may share that code and would light
            // up with it. Otherwise the pending key, or failing that the key stored now, is
            // matched by code.
            lit = selectedComboKeys.contains(km);
        } else if (pendingMappedKey && *pendingMappedKey == K::K_N) {
            lit = pendingMappedType && type == *pendingMappedType;
        } else {
            const std::optional<K> reference = pendingMappedKey ? pendingMappedKey : current;
            lit = reference && km == *reference && !(isStickDirection(type) && current == K::K_N);
        }
        view->isHighlighted = lit;
        view->currentState = lit ? PlinketProCustomImageView::Selected : PlinketProCustomImageView::Normal;
        view->updateImage();
        // The dot is set independently of the highlight, so a tile can show both.
        dotViews.value(view)->setVisible(showsDefaultDot(type, km));
    }
}

void PlinketProChooseKeyView::keyClicked(PlinketProKeyType type)
{
    const K km = codeOf(type);
    // In single mode a click replaces the earlier choice. The type is kept beside the code because
    // the code alone may not tell which tile was clicked.
    if (!comboModeEnabled) {
        pendingMappedKey = km;
        pendingMappedType = type;
        refreshKeyViews();
        return;
    }
    if (comboExcluded(km))
        return;
    // A second click on a chosen key takes it out, even when six are selected. Chosen again, it
    // goes to the end, as the list keeps click order.
    if (selectedComboKeys.contains(km)) {
        selectedComboKeys.removeAll(km);
    } else if (selectedComboKeys.size() < maxComboKeys) {
        selectedComboKeys << km;
    } else {
        // Returns without refreshComboUI, which would hide the tip again at once.
        showComboKeyLimitTip();
        return;
    }
    // Kept equal to the selection after each accepted click, so comboSwitchChanged can restore the
    // latest keys and not just the stored ones.
    rememberedComboKeys = selectedComboKeys;
    refreshComboUI();
}

// The three outcomes exclude each other and are tried in order: clear the combo, store a combo,
// store a single key. An empty key list is the signal to clear, so confirming combo mode with no
// keys chosen sends that signal too. If nothing was chosen, or the handler is not set, the picker
// just closes.
void PlinketProChooseKeyView::confirm()
{
    if (shouldDisableComboOnConfirm) {
        std::optional<int> slot = selectedComboSlot;
        if (!slot)
            slot = comboSlotOfCurrentKey();
        if (!slot)
            slot = availableComboSlot();
        if (slot && comboHandle)
            comboHandle(*slot, m_code, {});
    } else if (comboModeEnabled) {
        const std::optional<int> slot = selectedComboSlot ? selectedComboSlot : availableComboSlot();
        if (slot && comboHandle)
            comboHandle(*slot, m_code, selectedComboKeys);
    } else if (pendingMappedKey && pendingMappedType && mappingHandle) {
        mappingHandle(m_code, *pendingMappedKey, *pendingMappedType);
    }
    resetSelection();
    dismiss();
}

// Clears the choice after the handlers have received it. comboModeEnabled and the tiles are left
// as they are, since the picker is closed straight afterwards.
void PlinketProChooseKeyView::resetSelection()
{
    shouldDisableComboOnConfirm = false;
    pendingMappedKey.reset();
    pendingMappedType.reset();
    selectedComboSlot.reset();
    selectedComboKeys.clear();
    rememberedComboKeys.clear();
}

void PlinketProChooseKeyView::dismiss()
{
    // Lets dismissed go out once, even if a second close request arrives before the object is
    // deleted.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_toastTimer.stop();
    hide();
    emit dismissed();
    // Deferred because this often runs inside a click callback of one of the picker's own buttons;
    // deleting at once would destroy that button while its handler is still running.
    deleteLater();
}

// --- Layout and keyboard -----------------------------------------------------------------------

void PlinketProChooseKeyView::layoutViews()
{
    const QList<PK> keys = pickerKeyTypes();
    // Bounded by both lists, since the key list is built anew here and keyViews dates from
    // construction.
    for (int i = 0; i < keyViews.size() && i < keys.size(); ++i) {
        keyViews[i]->setGeometry(keyRect(keys, i, width()));
        QWidget *dot = dotViews.value(keyViews[i]);
        dot->move((keyViews[i]->width() - dot->width()) / 2, keyViews[i]->height() - dot->height() - 2);
    }
    // The bar spans the widest row of the grid.
    const QRect first = keyRect(keys, 0, width());
    // The first tile's left margin is the same on both sides, so at width 1000 this gives 1000 - 2
    // * 230 = 540.
    const int gridWidth = width() - 2 * first.left();
    comboBarView->setGeometry(first.left(), kBarTop, gridWidth, kBarHeight);
    comboTitleLabel->adjustSize();
    comboTitleLabel->move(kBarInset, (kBarHeight - comboTitleLabel->height()) / 2);
    // The tip takes the space between the title and the switch. A long title could make that
    // negative, so the width stops at 0.
    tipLabel->setGeometry(comboTitleLabel->geometry().right() + 10, 0,
                          std::max(0, gridWidth - comboTitleLabel->geometry().right() - 10 - kSwitchSize[0] - 2 * kBarInset),
                          kBarHeight);
    comboSwitch->setGeometry(gridWidth - kBarInset - kSwitchSize[0], (kBarHeight - kSwitchSize[1]) / 2,
                             kSwitchSize[0], kSwitchSize[1]);
    backBtn->setGeometry(0, 0, 80, 80);
    const int buttonsTop = height() - kButtonsAboveBottom - kButtonSize[1];
    // The two buttons stand 15 points either side of the centre, with 30 between them, and end 60
    // points above the bottom edge.
    cancelBtn->setGeometry(width() / 2 - 15 - kButtonSize[0], buttonsTop, kButtonSize[0], kButtonSize[1]);
    confirmBtn->setGeometry(width() / 2 + 15, buttonsTop, kButtonSize[0], kButtonSize[1]);
}

void PlinketProChooseKeyView::resizeEvent(QResizeEvent *event)
{
    OverlayView::resizeEvent(event);
    layoutViews();
}

void PlinketProChooseKeyView::paintEvent(QPaintEvent *event) { OverlayView::paintEvent(event); }

void PlinketProChooseKeyView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    OverlayView::keyPressEvent(event);
}

bool PlinketProChooseKeyView::eventFilter(QObject *watched, QEvent *event)
{
    // A key tile with the keyboard's focus shows its hover look.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *view = qobject_cast<PlinketProCustomImageView *>(watched)) {
            // A chosen tile keeps its chosen look under the focus ring.
            const bool focused = event->type() == QEvent::FocusIn && !view->isForbid;
            view->currentState = view->isHighlighted ? PlinketProCustomImageView::Selected
                                 : focused           ? PlinketProCustomImageView::Hover
                                                     : PlinketProCustomImageView::Normal;
            view->updateImage();
        }
    }
    // Space and Enter on a focused tile act as a click. Returning true consumes the event, so the
    // tile does not handle the same key press as well; other keys, Esc among them, go on as usual.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto *view = qobject_cast<PlinketProCustomImageView *>(watched)) {
                keyClicked(view->keyType());
                return true;
            }
        }
    }
    return OverlayView::eventFilter(watched, event);
}
