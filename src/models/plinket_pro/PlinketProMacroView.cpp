/*
 * Builds the macro tab of one controller model on top of the shared macro page. profile() gathers
 * the model's tables, pictures and callbacks and hands them to the base class, which calls back
 * for the slot table, the recorder, the writer and the step after a binding. On top of that the
 * page draws its own buttons on the picture; a click picks the key, a hover shows a caption, and
 * keyStatesRefreshed recolours them. Controller writes started here go through the configuration
 * manager's write queue, so they take turns with that manager's other writes. Captions and colours
 * come from the shared configuration record and are worked out anew each time.
 */
#include "models/plinket_pro/PlinketProMacroView.h"
#include "kit/FitText.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProKeyViews.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "device/SDeviceType.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/ControllerMacroWriter.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/KeyCaption.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "macro/ControllerMacroCacheManager.h"
#include "models/plinket/PlinketMacroRecorder.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

constexpr QSize kPlinketProMacroPicture(516, 347);
constexpr QSize kCaption(152, 46);

// Asks for the platform on each call, so a callback that runs later sees the platform of that
// moment. Code that must keep to the platform of an earlier request takes it as a parameter
// instead, as afterBind does.
bool xinput() { return PlinketProComboManager::isXInput(); }

// Sends the controller shown as the step happens its key-reporting switch
// (data 0x01 either way), in a turn of its configuration manager's write
// line: behind a chain still out, so it neither cancels nor answers it.
// Written, it lets the line go; its answer is the controller object's.
void sendReportingSwitch(PlinketProConfigManager *manager)
{
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> stick = hub ? hub->connectedGamepadDevice : nullptr;
    if (!stick)
        return;
    // The queued turn holds only a weak reference, so waiting in the line does not keep a
    // disconnected controller alive.
    const std::weak_ptr<GamepadDevice> to = stick;
    manager->writeQueue().run(stick, [to](std::function<void()> finished) {
        if (const auto d = to.lock(); d && !d->isRemoved())
            d->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd, QByteArray(1, '\x01'));
        // Runs whether or not the controller was still there, because the turn has to be given
        // back on both paths.
        finished();
    });
}

// The title of the key a mapping value sends.
QString titleOfValue(quint32 value)
{
    // Stick directions are looked up first, since they have values of their own that do not come
    // from keyValue().
    if (const auto stick = PlinketProKeys::fromStickValue(value))
        return PlinketProKeys::layoutInfo(*stick).title;
    for (PlinketProKeyType k : PlinketProKeys::allCases()) {
        const auto info = PlinketProKeys::layoutInfo(k);
        // Keys without a code (K_N) are passed over, so they cannot lend their title to a value.
        if (info.keyMap != KeyMap::K_N && PlinketProComboManager::keyValue(info.keyMap, xinput()) == value)
            return info.title;
    }
    // Zero gets the word for "none". Any other value no key matches is shown in hexadecimal, so 64
    // would read 0x40.
    return value == 0 ? L(QStringLiteral("无")) : QStringLiteral("0x%1").arg(value, 0, 16);
}

} // namespace

const ControllerKeyCatalogue &PlinketProMacroView::catalogue()
{
    // Built once, on first use, and then shared. The profile stores its address, which stays valid
    // because the object is static.
    static const ControllerKeyCatalogue c = [] {
        ControllerKeyCatalogue k;
        k.keyCount = PlinketProKeys::count;
        k.keyName = [](int key) { return QStringLiteral("Key_%1").arg(key); };
        k.keyConfig = [](int key, GamepadMode platform) {
            // The layout is asked for the platform passed in, not the current one, because titles
            // and codes can be wanted for either.
            const auto info = PlinketProKeys::layoutInfo(PlinketProKeyType(key), platform == GamepadMode::xinputMode);
            KeyConfigInfo out;
            out.imageName = info.imageName;
            out.placement = KeyPlacement::hidden; // the tab places its own buttons
            out.keyMap = info.keyMap;
            out.title = info.title;
            return out;
        };
        // No key has a default binding here, so an empty set is returned for both platforms.
        k.defaultKeys = [](GamepadMode) { return ControllerKeyCatalogue::DefaultKeys{}; };
        return k;
    }();
    return c;
}

// The two parts are independent: variant 1 in switch mode gives plinketPro_S_Home_white, variant 0
// in X-input mode gives plinketPro_X_Home. Any variant other than 0 counts as white.
QString PlinketProMacroView::pictureName(int colourVariant, GamepadMode platform)
{
    QString name = platform == GamepadMode::switchMode ? QStringLiteral("plinketPro_S_Home")
                                                       : QStringLiteral("plinketPro_X_Home");
    if (colourVariant != 0)
        name += QStringLiteral("_white");
    return name;
}

// Static because the constructor needs the result before the base class exists. The callbacks keep
// the raw manager pointer, so the manager must outlive whoever holds the profile.
ControllerMacroProfile PlinketProMacroView::profile(PlinketProConfigManager *config)
{
    PlinketProConfigManager *manager = config ? config : &PlinketProConfigManager::shared();
    ControllerMacroProfile p;
    p.keys = &catalogue();
    // The picture is chosen when the profile is made. The slot table and its owner below are
    // looked up on each call instead, so they follow a change of the current configuration.
    p.frontPicture = pictureName(SDeviceType::shared().currentNumber, GamepadManager::shared().currentPlatform);
    p.backPicture = p.frontPicture;
    p.cache = &ControllerMacroCacheManager::plinketPro();
    p.slotTable = []() -> RecordMacroFunRecord & {
        // Returns a reference to the live record, so the shared page edits the configuration
        // itself and not a copy.
        return PlinketProConfigData::shared().currentPlinketProConfig.recordMacroFun;
    };
    p.slotOwner = []() -> EditedSlotOwner & { return PlinketProConfigData::shared().owner(); };
    p.makeEditor = [manager](QWidget *parent) {
        auto *editor = new GamePadMacroRecordView(parent);
        GamePadMacroRecordView::Flavour f = PlinketMacroRecorder::flavour(ControllerMacroCacheManager::plinketPro());
        // Each change of the key poll also sends the controller its
        // key-reporting switch.
        f.keyReporting = [manager](bool recording) {
            // The flag is the opposite of recording: it is cleared while keys are being recorded
            // and set again when recording ends. It is set before the switch is queued.
            GamepadManager::shared().controlNeedStop = !recording;
            sendReportingSwitch(manager);
        };
        f.shown = [manager] { sendReportingSwitch(manager); };
        editor->setFlavour(std::move(f));
        return editor;
    };
    p.laterMacroOfANameWins = true;
    p.rereadAfterEdit = true;
    // The stick's macro writes belong to its configuration manager and take
    // turns with its other write chains (mapping, combinations, SOCD).
    p.writer = [manager]() -> ControllerMacroWriter & {
        // The writer is a direct child of the manager, so it is found again on the next call and
        // outlives this page. Two macro pages on one manager therefore share one writer. Only
        // direct children are searched, which keeps a writer nested deeper from being taken by
        // mistake.
        if (auto *w = manager->findChild<ControllerMacroWriter *>(QString(), Qt::FindDirectChildrenOnly))
            return *w;
        const auto link = [manager](QObject *owner) -> ConfigTransferLink * {
            return new PlinketProLink(manager->transport(), 4, owner);
        };
        auto *w = new ControllerMacroWriter(link, manager);
        // Hands the writer's turns to the manager's queue. Without this its macro writes would not
        // wait for mapping and combo writes.
        w->setTurns([manager](ControllerMacroWriter::Turn turn) { manager->writeQueue().run(std::move(turn)); });
        return *w;
    };
    // The PlinketPro's pages always edit one of its two slots on the
    // controller itself.
    p.syncing = [] { return ControllerMacroLayout::currentSlot().has_value(); };
    // The exchanged X/Y and A/B bits are settled here, at call time, by the current platform.
    p.keyBit = [](KeyMap key) { return PlinketProComboManager::keyValue(key, xinput()); };
    // The key's combo is switched off in the stick's write line, on the
    // stick and platform the macro was bound on (its record, not the page
    // shown when the turn comes).
    p.afterBind = [manager](KeyMap key, const std::shared_ptr<GamepadDevice> &stick, GamepadMode platform,
                            std::function<void()> then) {
        // Taken from the platform of the binding, because the user may have switched the page
        // before the queued turn runs.
        const bool onXInput = platform == GamepadMode::xinputMode;
        auto clear = [manager, key, stick, onXInput, then](std::function<void()> finished) {
            PlinketProComboManager combos(manager, stick);
            // The slot is looked up inside the turn, so changes made by writes ahead in the queue
            // are already counted.
            const auto slot = combos.comboSlot(key, onXInput);
            // No combo on this key means nothing to write. The turn is still released and the
            // caller still told, otherwise both would wait.
            if (!slot) {
                finished();
                return then();
            }
            ComboContent &entry = PlinketProConfigData::shared().recordOf(stick).comboConfig.comboInfo[std::size_t(*slot)];
            // A real copy, taken before the entry is overwritten through the reference on the line
            // above.
            const ComboContent previous = entry;
            const ComboContent cleared{PlinketProWire::validFlag, 0, {}};
            // The record changes before the write is sent, so the pages show the combo as off at
            // once. A refused write undoes this in the completion below.
            entry = cleared;
            const int index = *slot;
            combos.writeComboSlot(index, 0, {}, [stick, index, previous, cleared, finished, then](const auto &result) {
                if (!result) {
                    // Not taken: the stick's record shows its combo again.
                    ComboContent &now = PlinketProConfigData::shared().recordOf(stick).comboConfig.comboInfo[std::size_t(index)];
                    // Restores the old combo only if the entry is still the cleared one. If
                    // something else stored a new combo there in the meantime, that newer entry is
                    // kept.
                    if (now == cleared)
                        now = previous;
                }
                // The turn is given back before the caller continues, so writes the caller queues
                // next do not wait on this one.
                finished();
                then();
            }, previous);
        };
        // With a controller the turn is addressed to it and to the platform of the binding.
        // Without one it is queued unaddressed, and the shared record for no controller is used.
        if (stick)
            manager->writeQueue().run(stick, std::move(clear), quint16(platform));
        else
            manager->writeQueue().run(std::move(clear));
    };
    p.confirmDelete = true;
    p.ownButtons = true;
    p.pictureSize = kPlinketProMacroPicture;
    return p;
}

QSet<KeyMap> PlinketProMacroView::changedKeys()
{
    PlinketProComboManager combos;
    // Union of both sets; a key that is remapped and also a trigger appears once.
    QSet<KeyMap> out = combos.remappedKeys() + combos.comboTriggerKeys();
    const RecordMacroFunRecord &table = PlinketProConfigData::shared().currentPlinketProConfig.recordMacroFun;
    // A table without the valid flag holds no usable records, so its contents are not read as
    // bindings.
    if (table.flag != PlinketProWire::validFlag)
        return out;
    for (PlinketProKeyType k : PlinketProKeys::allCases()) {
        const KeyMap code = PlinketProKeys::layoutInfo(k).keyMap;
        if (code == KeyMap::K_N)
            continue;
        const quint32 bit = PlinketProComboManager::keyValue(code, xinput());
        // A record may bind several keys, so each key's bit is tested on its own. With a keyMap of
        // 0x30, the keys whose bits are 0x10 and 0x20 would both be marked.
        for (const RecordMacroContent &r : table.record)
            if (r.keyMap & bit)
                out.insert(code);
    }
    return out;
}

PlinketProMacroView::PlinketProMacroView(PlinketProConfigManager *config, QWidget *parent)
    : ControllerMacroTabPage(profile(config), parent)
{
    m_caption = new KShowView(this);
    m_caption->setObjectName(QStringLiteral("plinketProMacroCaption"));
    m_caption->setFixedSize(kCaption);
    // The caption sits over the picture. Taking no mouse events, it cannot steal the hover from
    // the button beneath and make itself flicker.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->hide();
    buildButtons();
    // Connected after the buttons exist. The first refresh is called by hand, so the colours are
    // right without waiting for the signal.
    connect(this, &ControllerMacroTabPage::keyStatesRefreshed, this, [this] { refreshButtons(); });
    refreshButtons();
}

void PlinketProMacroView::buildButtons()
{
    for (PlinketProKeyType k : PlinketProKeys::allCases()) {
        const auto info = PlinketProKeys::layoutInfo(k);
        // A key needs both a background and a place on the picture to get a button here; one that
        // lacks either gets no badge either.
        if (info.background.isEmpty() || info.frame.isEmpty())
            continue;
        // Made before the button, so the button lies above it in the stacking order. Badge and
        // button are appended together, and refreshButtons() relies on both lists having the same
        // index for one key.
        auto *badge = new QLabel(info.title, controllerImage());
        badge->setAlignment(Qt::AlignCenter);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setGeometry(info.frame.toRect());
        badge->show();
        m_badges.append(badge);
        auto *b = new PlinketProButtonView(info.background, k, controllerImage());
        b->setObjectName(QStringLiteral("plinketProMacroKey_%1").arg(int(k)));
        b->setAccessibleName(info.title);
        b->setGeometry(info.frame.toRect());
        // The handlers live in the buttons, so they check that the page and the button still exist
        // before using them.
        QPointer<PlinketProMacroView> self(this);
        QPointer<PlinketProButtonView> button(b);
        b->clickHandle = [self](PlinketProKeyType key) {
            if (self)
                self->clickKey(key);
        };
        b->showHandle = [self, button](PlinketProKeyType, bool entered) {
            if (self && button)
                self->showCaption(button, entered);
        };
        b->show();
        m_buttons.append(b);
    }
}

void PlinketProMacroView::clickKey(PlinketProKeyType key) { selectKey(int(key)); }

void PlinketProMacroView::refreshButtons()
{
    const QSet<KeyMap> changed = changedKeys();
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        PlinketProButtonView *b = m_buttons.at(i);
        const KeyMap code = PlinketProKeys::layoutInfo(b->type()).keyMap;
        // K_N is shared by keys without a code, so it is never looked up; otherwise one such entry
        // would mark them together.
        b->isChangeKey = code != KeyMap::K_N && changed.contains(code);
        const bool picked = pickedKey() == int(b->type());
        // The button has one look for both picked and changed. The badge tells them apart: its
        // border colour shows picked, its fill shows changed.
        b->setStatus(b->isChangeKey || picked ? PlinketProButtonView::Status::Select
                                              : PlinketProButtonView::Status::Normal);
        // Half the width as the corner radius makes a square badge round; 40 pixels wide gives 20.
        // The arguments fill the lowest free placeholder first, so the font size goes in last
        // although %4 stands first in the text.
        const int r = m_badges.at(i)->width() / 2;
        m_badges.at(i)->setStyleSheet(
            QStringLiteral("QLabel { color: white; font-size: %4px; border-radius: %1px; border: 2px solid %2;"
                           " background: %3; }")
                .arg(r)
                .arg(picked ? QStringLiteral("#80D5FF") : QStringLiteral("#8C8C8C"),
                     b->isChangeKey ? QStringLiteral("#296785") : QStringLiteral("#1E1E1E"))
                .arg(fitCaption(m_badges.at(i), PlinketProKeys::layoutInfo(b->type()).title, 12)));
    }
}

QStringList PlinketProMacroView::captionFor(PlinketProKeyType key) const
{
    const auto info = PlinketProKeys::layoutInfo(key);
    const quint32 bit = info.keyMap == KeyMap::K_N ? 0 : PlinketProComboManager::keyValue(info.keyMap, xinput());
    // The order sets the priority: an active macro hides a combo, and a combo hides a plain
    // mapping.
    for (const ControllerMacroDataModel &m : activeMacros())
        if (m.isActive && ControllerMacroList::binds(m.model.keyMap, bit))
            return {L(QStringLiteral("宏功能")), m.model.nameText()};
    const PlinketProSingleModel &slot = PlinketProConfigData::shared().currentPlinketProConfig;
    PlinketProComboManager combos;
    if (const auto combo = combos.comboSlot(info.keyMap)) {
        QStringList keys;
        // Zero masks are unused places in the combo and would otherwise add the word for "none" to
        // the joined titles.
        for (quint32 mask : slot.comboConfig.comboInfo[std::size_t(*combo)].comboKeymask)
            if (mask != 0)
                keys << titleOfValue(mask);
        return {L(QStringLiteral("组合键")), keys.join(QStringLiteral("+"))};
    }
    const auto &positions = PlinketProComboManager::positions(xinput());
    // The position in the platform's table is also the index of the key's word in the map, so both
    // lengths bound the loop.
    for (std::size_t p = 0; p < positions.size() && p < slot.mapKey.key.size(); ++p)
        if (positions[p] == info.keyMap && info.keyMap != KeyMap::K_N)
            return {L(QStringLiteral("键位")), titleOfValue(slot.mapKey.key[p])};
    // A key with no place in the map, or no code at all, is shown as sending itself.
    return {L(QStringLiteral("键位")), info.title};
}

void PlinketProMacroView::showCaption(PlinketProButtonView *button, bool entered)
{
    if (!entered) {
        m_caption->hide();
        return;
    }
    const QStringList lines = captionFor(button->type());
    // value() gives an empty string for a missing line, so a short list cannot fail here.
    KeyCaption::showAbove(m_caption, button, lines.value(0), lines.value(1));
}

namespace {
// Runs while the program's static objects are set up, before any page is asked for. The null
// manager makes pages opened this way use the shared one.
const bool registeredPlinketProMacroView = FunctionTabPages::registerTab(
    QStringLiteral("plinketpro"), FunctionType::lundenMacro,
    [](QWidget *parent) -> FunctionTabPage * { return new PlinketProMacroView(nullptr, parent); });
} // namespace
