#pragma once

#include "macro/KeyConfig.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

inline constexpr int keyConfigCount = 141;

// One key of the catalogue: its case name, category bits, legend in the
// standard layout and, for a localised legend, the suffix put after the
// localised text (the super and pad keys' numbers); for the digit keys the
// legend symbol mode gives.
struct KeyCatalogueEntry {
    KeyConfig key;
    const char *name;
    qint64 category;
    const char *label;
    const char *extra;
    bool localised;
};

// The 141 keys in catalogue order.
const std::array<KeyCatalogueEntry, keyConfigCount> &keyCatalogue();
// Key at catalogue index 0-140.
std::optional<KeyConfig> keyConfigAt(int index);
// Catalogue index of a key.
int keyIndex(KeyConfig key);
// The key with this code; nothing for a code no key has (0x00, 0xF4 ...).
std::optional<KeyConfig> keyConfigFromRaw(quint8 code);
QString keyConfigName(KeyConfig key);

// Image names of the keys' backgrounds, in catalogue order: the case name
// in lower case and "_bg" (k_Fn gives k_fn1_bg).
QStringList keyBackgroundImageNames();

// The key categories (bits) with their titles.
namespace KeyType {
enum : qint64 {
    defaultKeys = 1,
    alphanumericKeys = 2,
    functionKeys = 4,
    numpadKeys = 8,
    navigationKeys = 16,
    modifierKeys = 32,
    symbolKeys = 64,
    mouseFunctions = 128,
    shortcuts = 256,
    lightShortcuts = 512,
    disabledKeys = 1024,
    fnKeys = 2048,
};
// The localisation key of one titled bit; nothing for any other value.
std::optional<QString> titleKey(qint64 bit);
// Its localised title.
std::optional<QString> title(qint64 bit);
// The categories the key-assignment panels offer, in their order.
const QList<qint64> &categoryList();
} // namespace KeyType

// The two pad keys of each accessory super key.
enum class KeyQuorlKeyConfig {
    k_SuperA_P1, k_SuperA_P2, k_SuperB_P1, k_SuperB_P2, k_SuperX_P1, k_SuperX_P2, k_SuperY_P1, k_SuperY_P2,
};

// Per-key display state shared by the keyboard pages. GUI thread only.
class KeyClass
{
public:
    static KeyClass &shared();

    // Text shown on a reassigned key (a new assignment's name, "disable").
    QHash<KeyConfig, QString> keyValue;
    // Keys that carry a macro ("macro").
    QHash<KeyConfig, QString> macroKeyValue;
    // Symbol mode, as the key-assignment panels last set it. The layout
    // tables take the mode as a parameter; this is the panels' own switch.
    bool isSymbol = false;
};

inline size_t qHash(KeyConfig key, size_t seed = 0) { return ::qHash(quint8(key), seed); }
