/*
 * Draws the controller's keys as buttons and lets the user remap a key or give it a combo through
 * a picker. Each edit is queued on the configuration manager and runs in its turn: the
 * controller's record is changed first, the write follows, and a refusal puts the old value back
 * if the record still holds the attempted one. The chains run in static methods that carry the
 * manager, the page and the stick along, so they can finish after the page has closed. Each path
 * through a turn must end in finished(), which lets the next write start. The page redraws from
 * the record and reports the outcome through writeEnded.
 */
#include "models/plinket_pro/PlinketProMappingView.h"

#include "kit/FocusRing.h"

#include "gamepad/views/ControllerWrites.h"
#include "gamepad/views/TabScroll.h"
#include "gamepad/views/UnknownValueNote.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProMacroTransfer.h"
#include "models/plinket_pro/PlinketProUnknownNote.h"

#include "device/ByteReader.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/KeyCaption.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "device/GamepadDevice.h"

#include <QKeyEvent>

namespace {

using K = KeyMap;
using PK = PlinketProKeyType;

// The record of the slot on display. Queued writes use recordOf() with their own stick instead,
// because the page may show another controller by then.
PlinketProSingleModel &plinketProEdited() { return PlinketProConfigData::shared().currentPlinketProConfig; }

// Start of the key map in the controller's block; 0 is used if the model gives no offset.
quint32 mapRecordOffset() { return quint32(PlinketProModel::offset(PlinketProModel::Field::mapKeyRecord, 0).value_or(0)); }

// The default argument is worked out at each call, so callers that leave it out get the current
// platform. Queued work passes the platform it was asked on. The result is an index into the key
// map, or nothing if the platform's table lacks the code.
std::optional<int> positionOf(K code, bool xinput = PlinketProComboManager::isXInput())
{
    const auto &pos = PlinketProComboManager::positions(xinput);
    const auto at = std::find(pos.begin(), pos.end(), code);
    if (at == pos.end())
        return std::nullopt;
    return int(at - pos.begin());
}

// The stick a turn of the manager's write line was asked on (none: it was
// asked with no controller connected).
std::shared_ptr<GamepadDevice> turnStick(PlinketProConfigManager *manager)
{
    // Meaningful only inside a turn, since it reads the queue's present state. Null has two
    // causes, an unaddressed turn or an addressed controller that is gone; storeCombo() tells them
    // apart through isAddressed().
    const PlinketProWriteQueue &line = manager->writeQueue();
    return line.isAddressed() ? line.device().lock() : nullptr;
}

// The key map's entries in `bytes`, read from the controller at `offset`
// of its block, into `record`.
void takeHeldKeysInto(PlinketProSingleModel &record, quint32 offset, const QByteArray &bytes)
{
    auto &words = record.mapKey.key;
    // The key words start four bytes into the record. Eight bytes read from the record's start
    // therefore give one skipped word and then key 0.
    const quint32 first = mapRecordOffset() + 4;
    // Only whole words are taken; one to three bytes left over at the end are ignored.
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
        const quint32 where = offset + quint32(at);
        // The first test must stay in front: the offsets are unsigned, and a smaller one would
        // wrap to a huge number in the subtraction. The others drop words that are misaligned or
        // lie past the last key.
        if (where < first || (where - first) % 4 != 0 || (where - first) / 4 >= words.size())
            continue;
        ByteReader r(bytes.mid(at, 4));
        words[std::size_t((where - first) / 4)] = r.u32();
    }
}

// The same into the slot being edited (the page shown).
void takeHeldKeys(quint32 offset, const QByteArray &bytes) { takeHeldKeysInto(plinketProEdited(), offset, bytes); }

// The macro transfer a combo's unbinding goes through: the configuration
// manager's, so that it outlives the tab.
PlinketProMacroTransfer *mappingMacros(PlinketProConfigManager *manager)
{
    static const QString name = QStringLiteral("plinketProMappingMacros");
    // Found by name among the manager's direct children, so later combos reuse one transfer and
    // another transfer under the same manager is not mistaken for it.
    if (auto *t = manager->findChild<PlinketProMacroTransfer *>(name, Qt::FindDirectChildrenOnly))
        return t;
    auto *t = new PlinketProMacroTransfer(manager->transport(), manager);
    t->setObjectName(name);
    return t;
}

// Registers the tab during static setup. Pages made this way get no manager of their own and use
// the shared one.
const bool registeredPlinketProMappingView = FunctionTabPages::registerTab(PlinketProFunctionVC::family(), FunctionType::lundenMapping,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketProMappingView(nullptr, parent);
                                                     });

} // namespace

// Inside the body the parameter hides the method of the same name, which is why the call is
// written this->config().
PlinketProMappingView::PlinketProMappingView(PlinketProConfigManager *config, QWidget *parent)
    : FunctionTabPage(parent), controllerImg(new KImageView(this)), tooltipView(new KShowView(this)),
      m_config(config), m_scroll(new TabScroll(this))
{
    // The key map, and the combos the keys fire.
    m_unknownNote = plinketProUnknownNote(
        this->config(),
        [] {
            // Returns start and end offsets of the two regions this page depends on. Each end is
            // the start plus the record's size, so a record that grows is still covered.
            const quint32 keys = mapRecordOffset();
            const quint32 combos = quint32(PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0).value_or(0));
            return QList<std::pair<quint32, quint32>>{
                {keys, keys + quint32(std::remove_reference_t<decltype(plinketProEdited().mapKey)>::size)},
                {combos, combos + quint32(ComboConfig::size)}};
        },
        takeHeldKeys, [this] { refreshButtons(); }, this);
    // The tooltip places itself beside its key.
    tooltipView->setProperty(TabScroll::followsAnotherWidget(), true);
    setObjectName(QStringLiteral("PlinketProMappingView"));
    GamepadManager::shared().controlNeedStop = true;
    controllerImg->setObjectName(QStringLiteral("plinketProControllerImg"));
    // The picture holds the keys: a picture passes the pointer through, and
    // its children with it, so the keys would hear no hover and no click.
    controllerImg->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    tooltipView->setObjectName(QStringLiteral("plinketProTooltip"));
    tooltipView->resize(tooltipSize);
    tooltipView->hide();
    // The buttons are made before they are coloured. The note has to exist by now as well, because
    // refreshButtons() uses it without a check.
    setupButtons();
    refreshButtons();
}

PlinketProMappingView::~PlinketProMappingView()
{
    // The picker is a child of this page's parent, not of the page, so it would stay open after
    // the page is destroyed.
    if (m_picker)
        m_picker->dismiss();
}

PlinketProConfigManager &PlinketProMappingView::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

QString PlinketProMappingView::pictureName()
{
    QString name = GamepadManager::shared().currentPlatform == GamepadMode::switchMode ? QStringLiteral("plinketPro_S_Home")
                                                                                        : QStringLiteral("plinketPro_X_Home");
    if (SDeviceType::shared().currentNumber != 0)
        name += QStringLiteral("_white");
    return name;
}

// Stick directions are sent as these fixed words. Any other key gives nothing, and that is how
// applyMapping() decides between the two ways of mapping.
std::optional<quint32> PlinketProMappingView::stickValue(PlinketProKeyType type)
{
    switch (type) {
    case PK::Key_Joy_L_Up: return 0x100000;
    case PK::Key_Joy_L_Down: return 0x20000000;
    case PK::Key_Joy_L_Left: return 0x80000;
    case PK::Key_Joy_L_Right: return 0x10000000;
    case PK::Key_Joy_R_Up: return 0x08000001;
    case PK::Key_Joy_R_Down: return 0x08000002;
    case PK::Key_Joy_R_Left: return 0x08000004;
    case PK::Key_Joy_R_Right: return 0x08000008;
    default: return std::nullopt;
    }
}

void PlinketProMappingView::setupButtons()
{
    controllerImg->setImageName(pictureName());
    // Also called to rebuild the page, so the old buttons go first and the list is emptied before
    // it is filled with new ones.
    qDeleteAll(buttonViews);
    buttonViews.clear();
    QPointer<PlinketProMappingView> self(this);
    for (PK type : PlinketProKeys::allCases()) {
        const auto info = PlinketProKeys::layoutInfo(type);
        // Only the background is required here. A key without a place still gets a button object,
        // so changedKeys() reports it too.
        if (info.background.isEmpty())
            continue;
        auto *b = new PlinketProButtonView(info.background, type, controllerImg);
        b->setObjectName(QStringLiteral("plinketProKey_%1").arg(int(type)));
        b->setGeometry(info.frame.toRect());
        // A key without a place on the picture is not drawn: Tab passes it.
        b->setFocusPolicy(info.frame.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
        Kit::addFocusRing(b);
        // Sends the button's focus and key events through eventFilter(), which gives the keyboard
        // the same actions as the pointer.
        b->installEventFilter(this);
        // The raw button pointer is enough because the button itself holds this handler; the page
        // can go separately and is checked.
        b->showHandle = [self, b](PK t, bool entered) {
            if (self)
                self->showTooltip(b, t, entered);
        };
        b->clickHandle = [self](PK t) {
            if (self)
                self->openPicker(t);
        };
        buttonViews << b;
    }
}

PlinketProButtonView *PlinketProMappingView::button(PlinketProKeyType type) const
{
    // Returns null for a key that got no button because its layout has no background.
    for (PlinketProButtonView *b : buttonViews)
        if (b->type() == type)
            return b;
    return nullptr;
}

std::optional<RecordMacroContent> PlinketProMappingView::macroBinding(KeyMap code) const
{
    const RecordMacroFunRecord &table = plinketProEdited().recordMacroFun;
    const quint32 bit = PlinketProComboManager::keyValue(code, PlinketProComboManager::isXInput());
    // A code with no bit on this platform cannot be bound, and a table without the valid flag is
    // not read at all.
    if (table.flag != PlinketProWire::validFlag || bit == 0)
        return std::nullopt;
    for (const RecordMacroContent &r : table.record)
        if (r.keyMap & bit)
            return r;
    return std::nullopt;
}

QList<PlinketProKeyType> PlinketProMappingView::changedKeys() const
{
    const PlinketProComboManager combos(m_config);
    // The sets are fetched once before the loop, not once per button.
    const QSet<K> remapped = combos.remappedKeys();
    const QSet<K> triggers = combos.comboTriggerKeys();
    const bool xinput = PlinketProComboManager::isXInput();
    QList<PK> out;
    for (const PlinketProButtonView *b : buttonViews) {
        const K code = PlinketProKeys::layoutInfo(b->type()).keyMap;
        bool changed = macroBinding(code) || remapped.contains(code) || triggers.contains(code);
        // On X-input the screenshot key gets one more check, directly on its word. The word counts
        // as changed when it has a bit outside K_ScreenShot; zero or exactly K_ScreenShot leaves
        // the key unmarked.
        if (!changed && xinput && b->type() == PK::Key_ScreenShot) {
            const auto &words = plinketProEdited().mapKey.key;
            changed = (words[23] & ~quint32(K::K_ScreenShot)) != 0;
        }
        if (changed)
            out << b->type();
    }
    return out;
}

void PlinketProMappingView::refreshButtons()
{
    m_unknownNote->refresh();
    // Worked out once from the record for the whole pass, so the buttons agree with each other.
    const QList<PK> changed = changedKeys();
    for (PlinketProButtonView *b : std::as_const(buttonViews)) {
        // Kept on the button because the focus handling in eventFilter() later picks its highlight
        // from it.
        b->isChangeKey = changed.contains(b->type());
        b->setStatus(b->isChangeKey ? PlinketProButtonView::Status::Select : PlinketProButtonView::Status::Normal);
    }
}

void PlinketProMappingView::showTooltip(PlinketProButtonView *b, PlinketProKeyType type, bool entered)
{
    if (!entered) {
        // A leave event hides the tooltip only if it still belongs to that button. When the
        // pointer goes from A to B and B's enter arrives first, A's late leave must not hide B's
        // tooltip.
        if (currentTooltipButton == b) {
            tooltipView->hide();
            currentTooltipButton = nullptr;
        }
        return;
    }
    currentTooltipButton = b;
    const K code = PlinketProKeys::layoutInfo(type).keyMap;
    const PlinketProComboManager combos(m_config);
    QString up = L(QStringLiteral("键位"));
    QString down;
    // Same priority as in the macro tab: macro, then combo, then what the key is mapped to.
    if (const auto binding = macroBinding(code)) {
        up = L(QStringLiteral("宏功能"));
        down = binding->nameText();
    } else if (const auto slot = combos.comboSlot(code)) {
        up = L(QStringLiteral("组合键"));
        down = PlinketProComboManager::comboKeysTitle(plinketProEdited().comboConfig.comboInfo[std::size_t(*slot)].comboKeymask);
    } else {
        down = PlinketProComboManager::mappedKeyTitle(type);
    }
    KeyCaption::showAbove(tooltipView, b, up, down);
}

PlinketProChooseKeyView *PlinketProMappingView::picker() const { return m_picker.data(); }

PlinketProChooseKeyView *PlinketProMappingView::openPicker(PlinketProKeyType type)
{
    QWidget *host = parentWidget();
    // The picker is laid over the parent, so a page without one cannot open it and returns null.
    if (!host)
        return nullptr;
    // At most one picker is open per page; the earlier one is dismissed before the new one is
    // made.
    if (m_picker)
        m_picker->dismiss();
    tooltipView->hide();
    currentTooltipButton = nullptr;
    auto *picker = new PlinketProChooseKeyView(type, host);
    QPointer<PlinketProMappingView> self(this);
    // The picker lives outside this page, so its handlers check that the page still exists.
    picker->mappingHandle = [self](K source, K target, PK targetType) {
        if (self)
            self->applyMapping(source, target, targetType);
    };
    picker->comboHandle = [self](int slot, K trigger, const QList<K> &keys) {
        if (self)
            self->saveCombo(slot, trigger, keys);
    };
    picker->show();
    picker->raise();
    // Takes the keyboard focus from the marker, so that keys now go to the picker.
    picker->setFocus();
    // Remembered so that the next openPicker() call or the destructor can dismiss it.
    m_picker = picker;
    return picker;
}

void PlinketProMappingView::applyMapping(KeyMap source, KeyMap target, PlinketProKeyType targetType)
{
    // For a stick direction the target code is ignored and the fixed word is used. Choosing
    // Key_Joy_L_Up as target stores 0x100000 for the source key.
    if (const auto stick = stickValue(targetType))
        changeStickMapping(source, *stick);
    else
        changeKeyIndex(source, target);
}

void PlinketProMappingView::changeKeyIndex(KeyMap source, KeyMap target)
{
    // This lookup serves the log alone. writeValue() finds the position again inside the turn.
    if (const auto p = positionOf(source))
        debugLog() << "修改按键索引: " << *p << ", 新值: " << int(target);
    PlinketProConfigManager *manager = &config();
    Tab tab(this);
    // Read now and carried along, because the platform may change before the turn comes and the
    // same key can have another position there.
    const bool xinput = PlinketProComboManager::isXInput();
    manager->writeQueue().run([manager, tab, source, target, xinput](std::function<void()> finished) {
        // The stick is asked for inside the turn, since turnStick() describes the turn that is
        // running at that moment.
        writeValue(manager, tab, turnStick(manager), source, quint32(target), xinput, std::move(finished));
    });
}

void PlinketProMappingView::changeStickMapping(KeyMap source, quint32 value)
{
    if (const auto p = positionOf(source))
        debugLog() << "修改遥感映射: " << *p << ", 新值: " << value;
    PlinketProConfigManager *manager = &config();
    Tab tab(this);
    const bool xinput = PlinketProComboManager::isXInput();
    // Same path as changeKeyIndex(); the difference is that the word is given directly and not
    // derived from a key code.
    manager->writeQueue().run([manager, tab, source, value, xinput](std::function<void()> finished) {
        writeValue(manager, tab, turnStick(manager), source, value, xinput, std::move(finished));
    });
}

void PlinketProMappingView::writeValue(PlinketProConfigManager *manager, Tab tab, Stick to, KeyMap source,
                                       quint32 value, bool xinput, std::function<void()> finished)
{
    const auto position = positionOf(source, xinput);
    // A key that this platform's map does not hold cannot be written. The turn ends without a
    // message and the record stays as it was.
    if (!position)
        return finished();
    PlinketProComboManager combos(manager, to);
    const auto slot = combos.comboSlot(source, xinput);
    // A key that fires no combo needs a single write, so the turn passes straight to the mapping.
    if (!slot) {
        writeMapping(manager, tab, to, *position, value, std::move(finished));
        return;
    }
    // The key stops firing its combo before it sends something else.
    ComboContent &entry = PlinketProConfigData::shared().recordOf(to).comboConfig.comboInfo[std::size_t(*slot)];
    // Copied before the entry is cleared through the reference, as it is needed both for the write
    // and for undoing it.
    const ComboContent previous = entry;
    const ComboContent cleared{PlinketProWire::validFlag, 0, {}};
    // Cleared in the record first, so the button already shows the change while the write is under
    // way.
    entry = cleared;
    if (tab)
        tab->refreshButtons();
    const int index = *slot;
    const int p = *position;
    // The mapping is written only after the controller has taken the cleared combo. If that fails
    // the mapping is not tried, and the key keeps both its combo and its old value.
    combos.writeComboSlot(index, 0, {}, [manager, tab, to, index, previous, cleared, p, value, finished](const auto &result) {
        if (!result) {
            ComboContent &now = PlinketProConfigData::shared().recordOf(to).comboConfig.comboInfo[std::size_t(index)];
            // Puts the combo back only if nobody has stored another one since. Comparing with the
            // cleared entry shows that.
            if (now == cleared)
                now = previous;
            failed(tab, result.error());
            return finished();
        }
        // The turn is not released here: finished goes along, so both writes count as one turn and
        // no other write gets between them.
        writeMapping(manager, tab, to, p, value, finished);
    }, previous);
}

void PlinketProMappingView::writeMapping(PlinketProConfigManager *manager, Tab tab, Stick to, int position,
                                         quint32 value, std::function<void()> finished)
{
    auto &words = PlinketProConfigData::shared().recordOf(to).mapKey.key;
    // Guards the index into the fixed table; nothing is changed or sent for a position outside it.
    if (position < 0 || std::size_t(position) >= words.size())
        return finished();
    const quint32 previous = words[std::size_t(position)];
    // The record takes the new value before the controller has confirmed it. The old one is kept
    // for the completion below.
    words[std::size_t(position)] = value;
    if (tab)
        tab->refreshButtons();
    const quint32 base = mapRecordOffset();
    // Four bytes of header, then one word per key: position 5 lies at base + 4 + 20, which is base
    // + 24.
    const quint32 at = base + 4 + 4 * quint32(position);
    manager->commit({PlinketProWire::writePacket(at, {value})}, base,
                    [tab, to, position, previous, value, finished](const std::expected<void, QString> &result) {
                        if (!result) {
                            auto &now = PlinketProConfigData::shared().recordOf(to).mapKey.key;
                            // Undo only if the word is still the one written here. If it has
                            // changed since, for example because the last handler below stored
                            // what the controller kept, that value stays.
                            if (now[std::size_t(position)] == value)
                                now[std::size_t(position)] = previous;
                            failed(tab, result.error());
                            return finished();
                        }
                        // The page is told before the turn is released, so writeEnded for this
                        // edit comes ahead of the next write.
                        saved(tab);
                        finished();
                    },
                    {PlinketProWire::writePacket(at, {previous})},
                    [at, to](const QList<QByteArray> &held) {
                        // Kept another value: the slot shows it.
                        if (!held.isEmpty())
                            takeHeldKeysInto(PlinketProConfigData::shared().recordOf(to), at, held.first());
                    });
}

void PlinketProMappingView::saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys)
{
    PlinketProConfigManager *manager = &config();
    Tab tab(this);
    const bool xinput = PlinketProComboManager::isXInput();
    // The platform and configuration slot the macro bindings it clears are
    // named by: those shown now, as the user asks.
    const PlinketProMacroTransfer::Asked asked = PlinketProMacroTransfer::askedNow();
    manager->writeQueue().run([manager, tab, slot, trigger, keys, xinput, asked](std::function<void()> finished) {
        // The platform and slot stay as they were when the user asked; only the stick is filled in
        // from the running turn.
        PlinketProMacroTransfer::Asked on = asked;
        on.stick = turnStick(manager);
        storeCombo(manager, tab, on, slot, trigger, keys, xinput, std::move(finished));
    });
}

void PlinketProMappingView::storeCombo(PlinketProConfigManager *manager, Tab tab,
                                       const PlinketProMacroTransfer::Asked &on, int slot, KeyMap trigger,
                                       const QList<KeyMap> &keys, bool xinput, std::function<void()> finished)
{
    // The stick comes out of the same request that unbindKey() gets later, so the combo and the
    // macro table concern one controller.
    const Stick to = on.stick;
    QStringList names;
    for (K k : keys)
        names << QString::number(int(k));
    debugLog() << "保存组合键 槽位: " << slot << ", 触发键: " << int(trigger) << ", 组合键: " << names.join(u',');
    const auto &info = PlinketProConfigData::shared().recordOf(to).comboConfig.comboInfo;
    // An invalid slot is reported as a refusal, and neither the record nor the controller is
    // touched.
    if (slot < 0 || std::size_t(slot) >= info.size()) {
        failed(tab, PlinketProComboManager::refusedText());
        return finished();
    }
    // Must be copied before saveCombo() runs, because that call overwrites the entry.
    const ComboContent previous = info[std::size_t(slot)];
    PlinketProComboManager combos(manager, to);
    // saveCombo stores the slot before it writes; the stored entry is known
    // once the call returns (or in the completion, when it ends at once).
    auto stored = std::make_shared<std::optional<ComboContent>>();
    // An empty key list removes the combo. The trigger then has nothing to fire that could clash
    // with a macro, so its macro bindings are left alone.
    const bool unbind = !keys.isEmpty();
    combos.saveCombo(slot, trigger, keys, xinput, [manager, tab, on, to, slot, previous, stored, trigger, unbind, xinput, finished](const auto &result) {
        if (!result) {
            ComboContent &now = PlinketProConfigData::shared().recordOf(to).comboConfig.comboInfo[std::size_t(slot)];
            // No stored value means the completion ran before saveCombo() returned, so the entry
            // is this call's own and is put back without comparing. Otherwise it is put back only
            // if it is unchanged since.
            if (!stored->has_value() || now == **stored)
                now = previous;
            failed(tab, result.error());
            return finished();
        }
        if (!unbind) {
            saved(tab);
            return finished();
        }
        // The trigger leaves every macro binding.
        auto records = std::make_shared<QList<RecordMacroContent>>();
        // Unbinding works on a copy. The live table is replaced only after the controller has
        // accepted the change, so a failure leaves the bindings on display as they were.
        for (const RecordMacroContent &r : PlinketProConfigData::shared().recordOf(to).recordMacroFun.record)
            *records << r;
        // To the controller this turn was asked for.
        const PlinketProWriteQueue &line = manager->writeQueue();
        // Checked again because time passed during the combo write. An addressed turn whose stick
        // is gone stops here with the combo already saved; a turn that was asked without a
        // controller goes on.
        if (line.isAddressed() && (!to || to->isRemoved())) {
            failed(tab, PlinketProDataManager::deviceLostText());
            return finished();
        }
        PlinketProMacroTransfer *macros = mappingMacros(manager);
        macros->unbindKey(on, trigger, xinput, *records, [tab, to, records, finished](const auto &unbound) {
            if (!unbound) {
                failed(tab, unbound.error());
                return finished();
            }
            auto &table = PlinketProConfigData::shared().recordOf(to).recordMacroFun;
            // Limited by both lengths, so a table of another size is not overrun.
            for (qsizetype i = 0; i < records->size() && std::size_t(i) < table.record.size(); ++i)
                table.record[std::size_t(i)] = records->at(i);
            // Success is reported only now, after both steps, so one saved combo gives one
            // writeEnded.
            saved(tab);
            finished();
        });
    });
    *stored = PlinketProConfigData::shared().recordOf(to).comboConfig.comboInfo[std::size_t(slot)];
    if (tab)
        tab->refreshButtons();
}

void PlinketProMappingView::failed(const Tab &tab, const QString &error)
{
    // The message appears even if the page has closed, because the user should still learn that
    // the edit failed. Redrawing and the signal need the page.
    Hud::shared()->showToast(L(error), ControllerWrites::failureHost(tab.data()));
    if (!tab)
        return;
    tab->refreshButtons();
    // The signal carries the untranslated text; an empty string stands for success, as in saved().
    emit tab->writeEnded(error);
}

// Success shows no message. Without a page there is nobody to redraw or notify, so nothing
// happens.
void PlinketProMappingView::saved(const Tab &tab)
{
    if (!tab)
        return;
    tab->refreshButtons();
    emit tab->writeEnded(QString());
}

void PlinketProMappingView::refreshFromModel()
{
    // A full rebuild, not just new colours, because the picture and the key layout depend on the
    // platform. The null event is allowed as resizeEvent() does not look at its argument.
    setupButtons();
    refreshButtons();
    resizeEvent(nullptr);
}

// The record may have been changed elsewhere, for example by the macro tab, while this page was
// hidden.
void PlinketProMappingView::tabShown() { refreshButtons(); }

bool PlinketProMappingView::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard reaches the markers as the pointer does: focus shows the
    // marker and its tooltip, Space or Enter opens the picker.
    auto *b = qobject_cast<PlinketProButtonView *>(watched);
    // Only the markers are handled here; other watched objects go to the base class.
    if (!b || !buttonViews.contains(b))
        return FunctionTabPage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Scrolled into view before the tooltip is shown, since the tooltip is placed by the
        // marker's position and would be left behind by a later scroll.
        m_scroll->ensureVisible(b);
        b->setStatus(b->isChangeKey ? PlinketProButtonView::Status::SelectHigh : PlinketProButtonView::Status::Enter);
        showTooltip(b, b->type(), true);
        break;
    case QEvent::FocusOut:
        // Returns to the resting look that refreshButtons() would give the marker.
        b->setStatus(b->isChangeKey ? PlinketProButtonView::Status::Select : PlinketProButtonView::Status::Normal);
        showTooltip(b, b->type(), false);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            openPicker(b->type());
            // Consumed, so that the key press does not also reach the button. Focus changes and
            // other keys go on to the base class.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return FunctionTabPage::eventFilter(watched, event);
}

void PlinketProMappingView::resizeEvent(QResizeEvent *)
{
    const QSize picture = pictureSize.toSize();
    // Centred across the page at a fixed top: a page 900 wide with a picture 500 wide leaves 200
    // on each side. On a page narrower than the picture the left edge is negative, so both sides
    // are cut equally.
    controllerImg->setGeometry((width() - picture.width()) / 2, pictureTop, picture.width(), picture.height());
    // Told last, when the picture already has its new place.
    m_scroll->laidOut();
}
