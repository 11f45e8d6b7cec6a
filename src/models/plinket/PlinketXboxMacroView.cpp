/*
 * Shows the macro tab of the controller page: a picture with a button and a caption badge for each
 * control that has a marker, a tooltip, and a hint about the configuration key. The static profile
 * and catalogue tell the shared ControllerMacroTabPage which keys, pictures, cache and transfer
 * link to use. The stored key map and the active macros decide in litKeys which buttons are lit
 * and in tooltipFor what the tooltip says. refreshButtons redraws from that state whenever the
 * base page signals refreshed key states or the focus moves. Picking a key, by pointer or
 * keyboard, goes through clickKey to the base page's selectKey.
 */
#include "models/plinket/PlinketXboxMacroView.h"
#include "kit/FitText.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketTransferLink.h"

#include "device/GamepadManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/KeyCaption.h"
#include "models/plinket/PlinketKeyViews.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "models/plinket/PlinketMacroRecorder.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QKeyEvent>
#include <QLatin1StringView>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

using XK = PlinketXboxKeyType;

constexpr QSize kPicture(580, 387);
// The picture leaves room above it for the configuration-key hint.
constexpr int kPictureTop = 64;
constexpr QSize kTooltip(152, 46);
// Turns the marker frames of the key table into picture pixels. Key_A's frame (120, 52, 17, 17)
// becomes (345.6, 149.76, 48.96, 48.96), rounded to (346, 150, 49, 49).
constexpr double kMarkerScale = 2.88;
constexpr QRect kHintCircle(138, 23, 32, 32); // inside the picture
// Label height and gap together take 40 of the 64 pixels above the picture; raising them beyond
// kPictureTop would push the hint off the top of the page.
constexpr int kHintHeight = 20;
constexpr int kHintGap = 20;
constexpr QLatin1StringView kHintColour("#DB9B34");

GamepadMode platform() { return GamepadManager::shared().currentPlatform; }

quint32 bit(KeyMap key) { return quint32(rawValue(key)); }

bool isBackKeyPosition(int position)
{
    // Both ends count, so this relies on the positions of P1 to P4 being consecutive.
    return position >= rawValue(GpMapKey::mapKeyP1) && position <= rawValue(GpMapKey::mapKeyP4);
}

QRect scaled(const QRectF &frame)
{
    return QRectF(frame.x() * kMarkerScale, frame.y() * kMarkerScale, frame.width() * kMarkerScale,
                  frame.height() * kMarkerScale)
        .toRect();
}

} // namespace

const ControllerKeyCatalogue &PlinketXboxMacroView::catalogue()
{
    // Static because the profile hands out a pointer to it, which must outlive the pages using it.
    static const ControllerKeyCatalogue c = [] {
        ControllerKeyCatalogue k;
        // A key number in the catalogue is the enum value itself, so keyConfig can cast it back
        // and clickKey can pass int(key) to selectKey.
        k.keyCount = int(PlinketXboxKeys::allCases().size());
        k.keyName = [](int key) { return QStringLiteral("Key_%1").arg(key); };
        k.keyConfig = [](int key, GamepadMode mode) {
            const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(XK(key), mode);
            KeyConfigInfo out;
            out.imageName = info.imageName;
            out.placement = KeyPlacement::hidden; // the tab places its own buttons
            out.keyMap = info.keyMap;
            out.title = info.title;
            return out;
        };
        k.defaultKeys = [](GamepadMode mode) { return GamepadSlotConfig::defaultKeyMap(mode); };
        return k;
    }();
    return c;
}

QString PlinketXboxMacroView::pictureName(GamepadMode mode)
{
    // Every mode other than Switch gets the X picture.
    return mode == GamepadMode::switchMode ? QStringLiteral("Home_Plinket") : QStringLiteral("Home_Plinket_X");
}

ControllerMacroProfile PlinketXboxMacroView::profile(DeviceHub *hub)
{
    ControllerMacroProfile p;
    p.keys = &catalogue();
    p.frontPicture = pictureName(platform());
    p.backPicture = p.frontPicture;
    p.cache = &plinketMacroCache();
    // The owner and the macro table are fetched at each call, not captured, so the page works on
    // the configuration KSaveGamepadData holds at that moment.
    p.slotOwner = []() -> EditedSlotOwner & { return KSaveGamepadData::shared().currentGamepadOwner; };
    p.slotTable = []() -> RecordMacroFunRecord & {
        return KSaveGamepadData::shared().currentGamepadConfig.recordMacroFun;
    };
    p.makeEditor = [](QWidget *parent) { return PlinketMacroRecorder::make(plinketMacroCache(), parent); };
    p.laterMacroOfANameWins = true;
    p.rereadAfterEdit = true;
    p.rereadAfterRename = true;
    p.notSyncingText = QStringLiteral("该配置未在手柄上启用，请先启用该配置再设置手柄上的宏");
    // The link is made later than the profile, perhaps after the hub is gone; the QPointer then
    // yields null instead of a dangling pointer.
    const QPointer<DeviceHub> on(hub);
    p.makeLink = [on](QObject *owner) -> ConfigTransferLink * { return new PlinketTransferLink(on.data(), owner); };
    p.linkTag = QStringLiteral("plinket");
    p.confirmDelete = true;
    p.ownButtons = true;
    p.pictureSize = kPicture;
    p.pictureTop = kPictureTop;
    return p;
}

std::optional<PlinketXboxKeyType> PlinketXboxMacroView::stickDirection(quint32 value)
{
    // Left stick up and right share their values with K_P5 and K_Star, keys
    // this controller does not have: on it they are the stick directions.
    switch (value) {
    // Values are compared whole, not as masks. The right stick's directions share the bit
    // 0x8000000 and differ only in the lowest four bits, so testing single bits would mix them up.
    case 0x100000: return XK::Key_Joy_L_Up;
    case 0x20000000: return XK::Key_Joy_L_Down;
    case 0x80000: return XK::Key_Joy_L_Left;
    case 0x10000000: return XK::Key_Joy_L_Right;
    case 0x8000001: return XK::Key_Joy_R_Up;
    case 0x8000002: return XK::Key_Joy_R_Down;
    case 0x8000004: return XK::Key_Joy_R_Left;
    case 0x8000008: return XK::Key_Joy_R_Right;
    default: return std::nullopt;
    }
}

std::optional<PlinketXboxKeyType> PlinketXboxMacroView::positionKey(int position, GamepadMode mode)
{
    // Finds the physical key at a position of the stored key map by asking what that position
    // sends by default. A position out of range, or a default that no control carries, gives
    // nothing.
    const auto defaults = GamepadSlotConfig::defaultKeyMap(mode);
    if (position < 0 || position >= int(defaults.size()))
        return std::nullopt;
    const auto key = keyMapFromRaw(defaults[std::size_t(position)]);
    return key ? PlinketXboxKeys::fromKeyMap(*key, mode) : std::nullopt;
}

// Sorts the positions whose value differs from the default into those that send a key and those
// that send a stick direction. Unchanged positions appear in neither list.
PlinketXboxMacroView::RemappedKeys PlinketXboxMacroView::remappedKeys(const MapKeyRecord &mapping, GamepadMode mode)
{
    RemappedKeys out;
    if (mapping.flag != recordTag)
        return out; // no key map stored: every key sends its own
    const auto defaults = GamepadSlotConfig::defaultKeyMap(mode);
    for (int i = 0; i < int(mapping.key.size()); ++i) {
        const quint32 value = mapping.key[std::size_t(i)];
        if (value == defaults[std::size_t(i)])
            continue;
        // Must come before keyMapFromRaw: 0x100000 and 0x10000000 are also valid KeyMap values and
        // would otherwise be taken for K_P5 and K_Star.
        if (const auto stick = stickDirection(value)) {
            out.toSticks.append({i, *stick});
            continue;
        }
        const auto key = keyMapFromRaw(value);
        if (!key) {
            // A value that is neither a direction nor a known key is kept under Key_N. The key
            // still lights as changed, while tooltipFor skips the entry and keeps the key's own
            // title.
            out.toSticks.append({i, XK::Key_N});
            continue;
        }
        // A back key holding nothing is one the controller leaves unused.
        if (isBackKeyPosition(i) && *key == KeyMap::K_N)
            continue;
        out.toKeys.append({i, *key});
    }
    return out;
}

PlinketXboxMacroView::PlinketXboxMacroView(DeviceHub *hub, QWidget *parent)
    : ControllerMacroTabPage(profile(hub), parent)
{
    // The circle is a child of the picture and moves with it; the label and the line belong to the
    // page, which is why layoutHint has to convert between the two coordinate systems.
    m_hintCircle = new KImageView(QStringLiteral("Tisp_Plinket"), controllerImage());
    m_hint = new QLabel(L(QStringLiteral("按下配置键启用配置")), this);
    m_hint->setObjectName(QStringLiteral("plinketMacroConfigHint"));
    // The label is the context object, so the connection ends with it and the lambda never touches
    // a deleted label.
    connect(Localizer::instance(), &Localizer::languageChanged, m_hint,
            [hint = m_hint] { hint->setText(L(QStringLiteral("按下配置键启用配置"))); });
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 12pt; background: transparent; border: none; }").arg(kHintColour));
    m_hintLine = new QWidget(this);
    m_hintLine->setStyleSheet(QStringLiteral("background: %1;").arg(kHintColour));
    m_hintLine->setAttribute(Qt::WA_StyledBackground);

    m_tooltip = new KShowView(this);
    m_tooltip->setObjectName(QStringLiteral("plinketMacroTooltip"));
    m_tooltip->setFixedSize(kTooltip);
    // The tooltip may lie under the pointer; if it took mouse events, the key below would be left
    // and the tooltip would flicker.
    m_tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltip->hide();

    buildButtons();
    connect(this, &ControllerMacroTabPage::keyStatesRefreshed, this, [this] { refreshButtons(); });
    // The signal was connected only just now, so the first state is drawn by hand. It needs the
    // buttons to exist already.
    refreshButtons();
    layoutHint();
}

void PlinketXboxMacroView::buildButtons()
{
    for (XK k : PlinketXboxKeys::allCases()) {
        const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(k);
        // Controls without a marker, such as Home and the stick directions, get no button here and
        // can never be lit or picked on this page.
        if (info.markerImage.isEmpty())
            continue;
        const QRect frame = scaled(info.markerFrame);
        // The badge is created before the button on the same frame, so the button lies on top of
        // it; the badge also lets the mouse through.
        auto *badge = new QLabel(info.title, controllerImage());
        badge->setAlignment(Qt::AlignCenter);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setGeometry(frame);
        badge->show();
        m_badges.append(badge);

        auto *b = new PlinketButtonView(info.markerImage, k, controllerImage());
        b->setObjectName(QStringLiteral("plinketMacroKey_%1").arg(int(k)));
        b->setGeometry(frame);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        b->clickHandle = [this](XK key) { clickKey(key); };
        b->showHandle = [this, b](XK, bool entered) { showTooltip(b, entered); };
        b->show();
        // m_badges and m_buttons grow together: refreshButtons pairs them by index, so a control
        // must add to both or to neither.
        m_buttons.append(b);
    }
}

void PlinketXboxMacroView::clickKey(PlinketXboxKeyType key) { selectKey(int(key)); }

void PlinketXboxMacroView::tabShown()
{
    // No key is picked when the tab comes on screen.
    selectKey(std::nullopt);
    ControllerMacroTabPage::tabShown();
}

void PlinketXboxMacroView::tabHidden()
{
    ControllerMacroTabPage::tabHidden();
    // With no owner the call returns at once; otherwise passing the owner itself makes showTooltip
    // hide the tooltip and forget it.
    showTooltip(m_tooltipOwner, false);
    // The picked key is let go once the tab has gone, not while it is being
    // hidden: a tab hidden because its window is being taken down (the
    // program quitting with the tab shown) must not build list rows then.
    QPointer<PlinketXboxMacroView> self(this);
    Scheduler::instance()->schedule(0, [self] {
        // If the tab was shown again before this ran, the selection is left alone, since the user
        // may have picked a key by then.
        if (self && !self->isVisible())
            self->selectKey(std::nullopt);
    }, this);
}

QList<PlinketXboxKeyType> PlinketXboxMacroView::litKeys() const
{
    const GamepadMode mode = platform();
    const auto hasButton = [this](XK key) {
        return std::ranges::any_of(m_buttons, [key](const PlinketButtonView *b) { return b->type() == key; });
    };
    // A key that is both remapped and bound to a macro can enter the list twice, which does no
    // harm to refreshButtons, as it only asks whether a key is contained.
    QList<XK> lit;
    // A remapped position lights its own key, not the one it now sends.
    const RemappedKeys remapped = remappedKeys(KSaveGamepadData::shared().currentGamepadConfig.mapKey, mode);
    for (const auto &[position, sent] : remapped.toKeys) {
        const auto key = positionKey(position, mode);
        // The key that is sent must be one of this controller's controls, and the position must
        // have a button to light.
        if (key && PlinketXboxKeys::fromKeyMap(sent, mode) && hasButton(*key))
            lit.append(*key);
    }
    for (const auto &[position, direction] : remapped.toSticks) {
        const auto key = positionKey(position, mode);
        if (key && hasButton(*key))
            lit.append(*key);
    }
    for (const ControllerMacroDataModel &m : activeMacros())
        for (const PlinketButtonView *b : m_buttons)
            if (ControllerMacroList::binds(m.model.keyMap, bit(PlinketXboxKeys::layoutInfo(b->type(), mode).keyMap)))
                lit.append(b->type());
    return lit;
}

// Gives two lines, the kind and the name. The first active macro bound to the key wins over any
// remapping; without one, the name is what the key now sends.
QStringList PlinketXboxMacroView::tooltipFor(PlinketXboxKeyType key) const
{
    const GamepadMode mode = platform();
    const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(key, mode);
    for (const ControllerMacroDataModel &m : activeMacros())
        if (ControllerMacroList::binds(m.model.keyMap, bit(info.keyMap)))
            return {L(QStringLiteral("宏功能")), m.model.nameText()};
    QString title = info.title;
    const RemappedKeys remapped = remappedKeys(KSaveGamepadData::shared().currentGamepadConfig.mapKey, mode);
    for (const auto &[position, sent] : remapped.toKeys) {
        const auto target = PlinketXboxKeys::fromKeyMap(sent, mode);
        // The target's title follows the platform: on X-input, a key remapped to K_X finds Key_X,
        // whose title there is "Y".
        if (positionKey(position, mode) == key && target)
            title = PlinketXboxKeys::layoutInfo(*target, mode).title;
    }
    for (const auto &[position, direction] : remapped.toSticks)
        if (positionKey(position, mode) == key && direction != XK::Key_N)
            title = PlinketXboxKeys::layoutInfo(direction, mode).title;
    // Key_N has an empty title, so a front key remapped to K_N ends up here and reads "无".
    if (title.isEmpty())
        title = L(QStringLiteral("无"));
    return {L(QStringLiteral("按键")), title};
}

void PlinketXboxMacroView::refreshButtons()
{
    controllerImage()->setImageName(pictureName(platform()));
    const QList<XK> lit = litKeys();
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        PlinketButtonView *b = m_buttons.at(i);
        // Flag and status are set before scheduleImageUpdate, so the image is updated from the new
        // state.
        b->isChangeKey = lit.contains(b->type());
        b->status = b->isChangeKey ? PlinketXboxKeyStatus::Select : PlinketXboxKeyStatus::Normal;
        b->scheduleImageUpdate();
        // With no key picked, pickedKey() equals no number and no badge gets the picked border.
        const bool picked = pickedKey() == int(b->type());
        const bool focused = b->hasFocus();
        m_badges.at(i)->setStyleSheet(
            QStringLiteral("QLabel { color: white; font-size: %4px; border-radius: %1px; border: 2px solid %2;"
                           " background: %3; }")
                .arg(m_badges.at(i)->height() / 2)
                .arg(focused  ? QStringLiteral("#FFFFFF")
                     : picked ? QStringLiteral("#80D5FF")
                              : QStringLiteral("#8C8C8C"),
                     b->isChangeKey ? QStringLiteral("#296785") : QStringLiteral("#1E1E1E"))
                .arg(fitCaption(m_badges.at(i), PlinketXboxKeys::layoutInfo(b->type()).title, 11)));
    }
    // The tooltip on screen may describe an old mapping or macro, so its text is built again.
    // showTooltip does not call back into refreshButtons, so this cannot loop.
    if (m_tooltipOwner && m_tooltip->isVisible())
        showTooltip(m_tooltipOwner, true);
}

void PlinketXboxMacroView::showTooltip(PlinketButtonView *button, bool entered)
{
    if (!button)
        return;
    if (!entered) {
        // Leaving a key the tooltip no longer belongs to leaves it alone.
        if (button == m_tooltipOwner) {
            m_tooltip->hide();
            m_tooltipOwner = nullptr;
        }
        return;
    }
    // The newest key entered takes the tooltip over, whether by pointer or focus, so a late leave
    // from the previous key is ignored above.
    m_tooltipOwner = button;
    const QStringList lines = tooltipFor(button->type());
    KeyCaption::showAbove(m_tooltip, button, lines.value(0), lines.value(1));
}

void PlinketXboxMacroView::layoutHint()
{
    m_hintCircle->setGeometry(kHintCircle);
    const QRect pic = controllerImage()->geometry();
    // Moves the circle from picture to page coordinates, where the label and the line are placed.
    const QRect circle = kHintCircle.translated(pic.topLeft());
    const int labelWidth = std::max(m_hint->sizeHint().width(), 160);
    m_hint->setGeometry(circle.center().x() - labelWidth / 2, pic.top() - kHintGap - kHintHeight, labelWidth,
                        kHintHeight);
    // QRect's bottom() is the last row inside the rectangle, hence the + 1; 5 pixels of space
    // follow. With the picture's top at 64, the label covers rows 24 to 43, the line starts at 49
    // and runs 38 pixels to the circle at 87.
    const int lineTop = m_hint->geometry().bottom() + 1 + 5;
    m_hintLine->setGeometry(circle.center().x() - 1, lineTop, 3, std::max(0, circle.top() - lineTop));
}

void PlinketXboxMacroView::resizeEvent(QResizeEvent *event)
{
    // The base page goes first, because layoutHint reads the picture's geometry and should see it
    // as the base leaves it.
    ControllerMacroTabPage::resizeEvent(event);
    layoutHint();
}

bool PlinketXboxMacroView::eventFilter(QObject *watched, QEvent *event)
{
    // The key buttons take the keyboard too: Space or Enter picks, focus
    // shows the tooltip as the pointer does.
    auto *button = qobject_cast<PlinketButtonView *>(watched);
    if (button && m_buttons.contains(button)) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                clickKey(button->type());
                // The press is consumed here, so neither the button nor the base page handles it a
                // second time.
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            showTooltip(button, true);
            // The border depends on hasFocus(), so both focus events redraw the badges.
            refreshButtons();
            break;
        case QEvent::FocusOut:
            showTooltip(button, false);
            refreshButtons();
            break;
        default: break;
        }
    }
    return ControllerMacroTabPage::eventFilter(watched, event);
}

namespace {
// Runs during static initialisation and only stores the factory. The name must equal
// PlinketXboxFunctionVC::family(), and the page made must remain a ControllerMacroTabPage, since
// the function page casts to that type to connect changeEnded to the mapping tab.
const bool registeredPlinketXboxMacroView = FunctionTabPages::registerTab(
    QStringLiteral("plinket"), FunctionType::lundenMacro,
    [](QWidget *parent) -> FunctionTabPage * { return new PlinketXboxMacroView(nullptr, parent); });
} // namespace
