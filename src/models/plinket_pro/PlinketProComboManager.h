#pragma once

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProKeyType.h"

#include "device/GamepadEnums.h"

#include <QList>
#include <QSet>

#include <memory>
#include <optional>

// The PlinketPro's combo keys: a trigger key that sends up to six other keys
// at once, five per slot. A combo is stored in the slot being edited and
// written into the combo record of configuration slot 0 (where the
// controller keeps them), then committed. Also answers the mapping page's
// questions about the edited slot.
class PlinketProComboManager
{
public:
    explicit PlinketProComboManager(PlinketProConfigManager *config = nullptr) : m_config(config) {}
    // The stick a write's turn was asked on: the edited slot is that stick's
    // record (PlinketProConfigData::recordOf), not the page shown now.
    PlinketProComboManager(PlinketProConfigManager *config, std::shared_ptr<GamepadDevice> stick)
        : m_config(config), m_stick(std::move(stick))
    {
    }

    // Stores combo `slot` (0..4) of the edited slot and writes it. An empty
    // key list switches the combo off; more than six keys keep the first six.
    // A slot outside 0..4 is refused at once.
    void saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys, PlinketProConfigManager::Done done);
    // The same for the platform `xinput` says (the one the user's step was
    // made on).
    void saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys, bool xinput, PlinketProConfigManager::Done done);
    // Writes combo `slot`: its flag, trigger and six masks, then commits.
    // `held`: the combo as the controller holds it, put back when the save
    // is refused.
    void writeComboSlot(int slot, quint32 trigger, const std::array<quint32, 6> &masks,
                        PlinketProConfigManager::Done done, const std::optional<ComboContent> &held = std::nullopt);

    // The keys of the edited slot that send something else than themselves.
    QSet<KeyMap> remappedKeys() const;
    // The keys that trigger a combo in use.
    QSet<KeyMap> comboTriggerKeys() const;
    // The first combo in use that `trigger` fires.
    std::optional<int> comboSlot(KeyMap trigger) const { return comboSlot(trigger, isXInput()); }
    std::optional<int> comboSlot(KeyMap trigger, bool xinput) const;

    // What the controller stores for `key` on the current platform (X-input
    // exchanges X with Y and A with B).
    static quint32 keyValue(KeyMap key, bool xinput);
    static bool isXInput();
    // The 24 mapping positions of the platform.
    static const std::array<KeyMap, 24> &positions(bool xinput);
    // Where combo `slot`'s entry lies in the block.
    static quint32 comboEntryOffset(int slot);
    static bool inUse(const ComboContent &c);

    static QString refusedText() { return QStringLiteral("组合键编号无效"); }

    // Names shown on the mapping page: a combo's keys joined with "+" (zero
    // masks and values without a key left out), and what `key` sends now (a
    // stick direction's name before a key's; "N" for no key; the key's own
    // name when it is not remapped or its value names nothing).
    static QString comboKeysTitle(const std::array<quint32, 6> &masks);
    static QString mappedKeyTitle(PlinketProKeyType key);

private:
    PlinketProConfigManager &config() const;
    PlinketProSingleModel &edited() const;
    PlinketProConfigManager *m_config;
    std::shared_ptr<GamepadDevice> m_stick;
};
