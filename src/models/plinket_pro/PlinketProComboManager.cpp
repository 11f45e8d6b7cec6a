/*
 * Turns combo edits into write packets and answers lookups about which keys the edited record
 * remaps or uses as triggers. A save changes the record in memory first, then hands the config
 * manager's commit one packet with the new entry and one with the entry as it was. Lookups read
 * the stored values back through the same platform exchange that saving applied, so both sides
 * have to agree on whether X-input is meant.
 */
#include "models/plinket_pro/PlinketProComboManager.h"

#include "device/GamepadManager.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"

namespace {

using K = KeyMap;

// X-input names the face buttons the other way round.
KeyMap plinketProExchanged(KeyMap key)
{
    // The exchange is its own inverse: K_A becomes K_B, and K_B becomes K_A again. That is why one
    // function serves both for storing a key and for naming a stored value.
    switch (key) {
    case K::K_X: return K::K_Y;
    case K::K_Y: return K::K_X;
    case K::K_A: return K::K_B;
    case K::K_B: return K::K_A;
    default: return key;
    }
}

std::optional<KeyMap> keyFromValue(quint32 value)
{
    return keyMapFromRaw(qint64(value));
}

} // namespace

PlinketProConfigManager &PlinketProComboManager::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

PlinketProSingleModel &PlinketProComboManager::edited() const { return PlinketProConfigData::shared().recordOf(m_stick); }

bool PlinketProComboManager::isXInput()
{
    return GamepadManager::shared().currentPlatform == GamepadMode::xinputMode;
}

quint32 PlinketProComboManager::keyValue(KeyMap key, bool xinput)
{
    return quint32(xinput ? plinketProExchanged(key) : key);
}

// The index into this table is also the index into mapKey.key, so reordering entries makes
// remappedKeys and mappedKeyTitle read the wrong word. The two tables differ in the four face
// buttons and in the last position, K_N against K_ScreenShot.
const std::array<KeyMap, 24> &PlinketProComboManager::positions(bool xinput)
{
    static const std::array<K, 24> xinputKeys = {
        K::K_B, K::K_A, K::K_Y, K::K_X, K::K_L1, K::K_R1, K::K_L2, K::K_R2, K::K_L3, K::K_R3, K::K_Select, K::K_Start,
        K::K_Star, K::K_Home, K::K_Up, K::K_Down, K::K_Left, K::K_Right, K::K_P1, K::K_P2, K::K_P3, K::K_P4, K::K_P5,
        K::K_N};
    static const std::array<K, 24> others = {
        K::K_A, K::K_B, K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2, K::K_R2, K::K_L3, K::K_R3, K::K_Select, K::K_Start,
        K::K_Star, K::K_Home, K::K_Up, K::K_Down, K::K_Left, K::K_Right, K::K_P1, K::K_P2, K::K_P3, K::K_P4, K::K_P5,
        K::K_ScreenShot};
    return xinput ? xinputKeys : others;
}

quint32 PlinketProComboManager::comboEntryOffset(int slot)
{
    const auto base = PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0).value_or(0);
    // The 4 skips the flag word at the start of the record, the one commit sets through
    // recordFlagOffset. Slot 2 therefore begins 4 bytes plus two entry sizes past the record's
    // start.
    return quint32(base + 4 + ComboContent::size * slot);
}

// A valid flag alone is not enough: a combo that was switched off keeps its flag and has six zero
// masks, so the masks decide.
bool PlinketProComboManager::inUse(const ComboContent &c)
{
    return c.flag == PlinketProWire::validFlag
        && std::any_of(c.comboKeymask.begin(), c.comboKeymask.end(), [](quint32 m) { return m != 0; });
}

void PlinketProComboManager::saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys,
                                       PlinketProConfigManager::Done done)
{
    saveCombo(slot, trigger, keys, isXInput(), std::move(done));
}

void PlinketProComboManager::saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys, bool xinput,
                                       PlinketProConfigManager::Done done)
{
    auto &combos = edited().comboConfig;
    if (slot < 0 || slot >= ComboConfig::comboCount) {
        if (done)
            done(std::unexpected(refusedText()));
        return;
    }
    // Positions without a key stay 0, so two keys give two values and four zeros. With an empty
    // key list the trigger stays 0 as well, whatever trigger was passed.
    std::array<quint32, 6> masks{};
    quint32 triggerValue = 0;
    if (!keys.isEmpty()) {
        for (qsizetype i = 0; i < std::min<qsizetype>(keys.size(), 6); ++i)
            masks[std::size_t(i)] = keyValue(keys.at(i), xinput);
        triggerValue = keyValue(trigger, xinput);
    }
    ComboContent &entry = combos.comboInfo[std::size_t(slot)];
    // Has to be copied before the entry is overwritten below, because it is the source of the
    // values put back on the controller when the save is refused.
    const ComboContent held = entry;
    entry.flag = PlinketProWire::validFlag;
    entry.triggerPhysicalkey = triggerValue;
    entry.comboKeymask = masks;
    writeComboSlot(slot, triggerValue, masks, std::move(done), held);
}

void PlinketProComboManager::writeComboSlot(int slot, quint32 trigger, const std::array<quint32, 6> &masks,
                                            PlinketProConfigManager::Done done, const std::optional<ComboContent> &held)
{
    if (slot < 0 || slot >= ComboConfig::comboCount) {
        if (done)
            done(std::unexpected(refusedText()));
        return;
    }
    QList<quint32> values{PlinketProWire::validFlag, trigger};
    for (quint32 m : masks)
        values << m;
    const auto recordOffset = PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0).value_or(0);
    QList<QByteArray> heldWrites;
    // The old values follow the same order as the new ones, flag, trigger, then masks, and go to
    // the same offset, so this packet exactly undoes the write.
    if (held) {
        QList<quint32> before{held->flag, held->triggerPhysicalkey};
        for (quint32 m : held->comboKeymask)
            before << m;
        heldWrites << PlinketProWire::writePacket(comboEntryOffset(slot), before);
    }
    config().commit({PlinketProWire::writePacket(comboEntryOffset(slot), values)}, quint32(recordOffset),
                    std::move(done), heldWrites);
}

QSet<KeyMap> PlinketProComboManager::remappedKeys() const
{
    const auto &mapKey = edited().mapKey;
    const auto &pos = positions(isXInput());
    QSet<KeyMap> out;
    for (std::size_t p = 0; p < pos.size() && p < mapKey.key.size(); ++p) {
        const KeyMap c = pos[p];
        const quint32 v = mapKey.key[p];
        // This position counts as untouched with either 0 or K_ScreenShot stored in it; another
        // value marks it as remapped.
        if (c == K::K_N) {
            if (v != 0 && v != quint32(K::K_ScreenShot))
                out.insert(c);
            continue;
        }
        if (v == quint32(c))
            continue;
        // Zero on a paddle means nothing was assigned to it, so it is not reported. Zero on
        // another key, such as K_L1, does count as remapped.
        const bool paddle = c == K::K_P1 || c == K::K_P2 || c == K::K_P3 || c == K::K_P4 || c == K::K_P5;
        if (v == 0 && paddle)
            continue;
        out.insert(c);
    }
    return out;
}

QSet<KeyMap> PlinketProComboManager::comboTriggerKeys() const
{
    const bool xinput = isXInput();
    QSet<KeyMap> out;
    for (const ComboContent &c : edited().comboConfig.comboInfo) {
        if (!inUse(c))
            continue;
        if (const auto key = keyFromValue(c.triggerPhysicalkey))
            out.insert(xinput ? plinketProExchanged(*key) : *key);
    }
    return out;
}

std::optional<int> PlinketProComboManager::comboSlot(KeyMap trigger, bool xinput) const
{
    // The trigger is converted once and compared with the raw stored values. When two combos in
    // use share a trigger, the lower slot wins.
    const quint32 value = keyValue(trigger, xinput);
    const auto &info = edited().comboConfig.comboInfo;
    for (std::size_t i = 0; i < info.size(); ++i)
        if (inUse(info[i]) && info[i].triggerPhysicalkey == value)
            return int(i);
    return std::nullopt;
}

namespace {

QString titleOfCode(KeyMap code)
{
    const auto type = PlinketProKeys::fromKeyMap(code);
    return type ? PlinketProKeys::layoutInfo(*type).title : QString();
}

} // namespace

QString PlinketProComboManager::comboKeysTitle(const std::array<quint32, 6> &masks)
{
    const bool xinput = isXInput();
    QStringList names;
    for (quint32 m : masks) {
        if (m == 0)
            continue;
        const auto key = keyFromValue(m);
        if (!key)
            continue;
        // Exchanged back so that the title shows the key the user picked and not the value stored
        // for it.
        const KeyMap code = xinput ? plinketProExchanged(*key) : *key;
        if (code == K::K_N)
            continue;
        const QString name = titleOfCode(code);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(u'+');
}

QString PlinketProComboManager::mappedKeyTitle(PlinketProKeyType key)
{
    const auto info = PlinketProKeys::layoutInfo(key);
    const QString own = info.title;
    const auto &pos = positions(isXInput());
    // A key without a position on this platform keeps its own name, as K_ScreenShot does under
    // X-input. The index is then 24, and the check below returns before it is used.
    const auto at = std::find(pos.begin(), pos.end(), info.keyMap);
    const auto &words = PlinketProConfigData::shared().currentPlinketProConfig.mapKey.key;
    const auto p = std::size_t(at - pos.begin());
    if (at == pos.end() || p >= words.size())
        return own;
    const quint32 v = words[p];
    // Compared without an exchange, since the position table already follows the platform: under
    // X-input position 0 belongs to K_B and holds K_B's value when it is not remapped.
    if (v == quint32(info.keyMap))
        return own;
    if (const auto stick = PlinketProKeys::fromStickValue(v))
        return PlinketProKeys::layoutInfo(*stick).title;
    const auto code = keyFromValue(v);
    if (!code)
        return own;
    if (*code == K::K_N)
        return QStringLiteral("N");
    const QString name = titleOfCode(*code);
    return name.isEmpty() ? own : name;
}
