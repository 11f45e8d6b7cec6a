/*
 * Turns a field selector and a slot into a byte offset in the SGassin configuration block, and
 * uses it to read and write that block in pieces. Offsets come from SGassinModel's field table, so
 * the layout is kept in one place. The config manager reads the block and the current slot through
 * one reader, while the send manager asks it for the offset of each section it writes.
 */
#include "models/gassin/SGassinConfigManager.h"

#include "platform/Logging.h"

#include <string_view>

namespace {

// The field of SGassinModel's table each selector names, and whether its
// entries follow one another per slot (else one offset serves every slot).
struct Region {
    // Must match the name in SGassinModel's table exactly, as the offset is looked up by this
    // text.
    std::string_view name;
    bool perSlot;
};

constexpr Region regionOf(ConfigBlockField field)
{
    switch (field) {
    case ConfigBlockField::flag: return {"flag", false};
    case ConfigBlockField::crcValue: return {"crcValue", false};
    case ConfigBlockField::gamepadMode: return {"gamepadMode", false};
    case ConfigBlockField::curSlot: return {"curSlot", false};
    case ConfigBlockField::configFileName: return {"fileName", true};
    case ConfigBlockField::rumbleParamsRecord: return {"rumble", true};
    case ConfigBlockField::joyParamsRecord: return {"joystick", true};
    case ConfigBlockField::triggerParamsRecord: return {"trigger", true};
    case ConfigBlockField::joyTriggerSpecialFeature: return {"specialFeature", true};
    case ConfigBlockField::mapKeyRecord: return {"mapKey", true};
    case ConfigBlockField::macroFun: return {"macroFun", true};
    case ConfigBlockField::recordMacroFunRecord: return {"recordMacroFun", true};
    case ConfigBlockField::xinputRumbleParamsRecord: return {"xRumble", true};
    case ConfigBlockField::sixaxis: return {"sixaxis", true};
    case ConfigBlockField::dynamic: return {"dynamic", true};
    case ConfigBlockField::hotwheel: return {"hotwheel", true};
    case ConfigBlockField::single: return {"single", true};
    case ConfigBlockField::all: break;
    }
    // Reached for `all`, which names no single field; the empty name tells offsetIn so.
    return {{}, false};
}

// Gives the byte offset of a field's entry for `slot`, or nothing when the slot is out of range.
// The slot is checked even for fields that have one offset for every slot.
constexpr std::optional<quint32> offsetIn(ConfigBlockField field, int slot)
{
    if (slot < 0 || slot >= SGassinModel::slotCount)
        return std::nullopt;
    const Region r = regionOf(field);
    // `all` yields the block's size, 2768, whatever the valid slot.
    if (r.name.empty())
        return quint32(SGassinModel::size);
    const auto widths = Wire::entryWidths(SGassinModel::fields);
    qsizetype width = 0;
    std::size_t i = 0;
    // The table is a tuple of differently typed fields, so a fold expression visits them in order.
    // `i` counts along to pick the matching entry width, and `width` keeps its value on names that
    // differ.
    std::apply([&](const auto &...f) { ((width = r.name == f.name ? widths[i] : width, ++i), ...); },
               SGassinModel::fields);
    // A per-slot field lies `slot` entry widths past its start. For `flag` that term is dropped,
    // so slot 2 still gives offset 0.
    return quint32(Wire::offsetOf(SGassinModel::fields, r.name) + (r.perSlot ? width * slot : 0));
}

// Checked at compile time: a change to the field table that moves one of these offsets stops the
// build.
static_assert(offsetIn(ConfigBlockField::sixaxis, 2) == 2372u);
static_assert(offsetIn(ConfigBlockField::single, 1) == 2568u);
static_assert(offsetIn(ConfigBlockField::macroFun, 2) == 1284u);
static_assert(offsetIn(ConfigBlockField::flag, 2) == 0u);
static_assert(offsetIn(ConfigBlockField::all, 1) == 2768u);

} // namespace

SGassinConfigManager::SGassinConfigManager(QObject *parent) : QObject(parent)
{
    // The reader has to know the block's length, and the range it skips, before the first read.
    m_reader.totalDataLength = totalDataLength;
    m_reader.exactAnswers = true;
    m_reader.skippedRanges = {{skippedFrom, skippedTo}};
}

SGassinConfigManager::~SGassinConfigManager() = default;

SGassinConfigManager &SGassinConfigManager::shared()
{
    static SGassinConfigManager *instance = new SGassinConfigManager;
    return *instance;
}

void SGassinConfigManager::readConfig(ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(std::move(completion));
}

void SGassinConfigManager::readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(platform, std::move(completion));
}

void SGassinConfigManager::readCurrentSlot(std::function<void(const SlotResult &)> completion)
{
    // Uses the config reader's own transfer, so slot reads and configuration reads share one
    // channel.
    readControllerCurrentSlot(m_reader.transfer(), curSlotOffset, std::move(completion));
}

void SGassinConfigManager::readCurrentSlot(GamepadMode platform, std::function<void(const SlotResult &)> completion)
{
    readControllerCurrentSlot(m_reader.transfer(), curSlotOffset, platform, std::move(completion));
}

// Adds a log line to offsetIn; an invalid slot still comes back empty, and the caller has to check
// for it.
std::optional<quint32> SGassinConfigManager::fieldOffset(ConfigBlockField field, int slot)
{
    const auto offset = offsetIn(field, slot);
    if (!offset)
        debugLog() << "Invalid slot: " << slot;
    return offset;
}

Decoded<SGassinModel> SGassinConfigManager::parseConfig(QByteArrayView bytes)
{
    // A failed decode is logged and returned with its error, so the caller must test the result
    // before using the model.
    auto model = SGassinModel::fromBytes(bytes);
    if (!model)
        debugLog() << "SGassin configuration not parsed:" << model.error();
    return model;
}

SGassinSendDataManager::SGassinSendDataManager(ConfigTransferLink *link, QObject *parent)
    : QObject(parent), m_writer(link)
{
}

SGassinSendDataManager::~SGassinSendDataManager() = default;

void SGassinSendDataManager::writeSection(ConfigBlockField type, const QByteArray &bytes,
                                          ChunkedTransfer::WriteCompletion completion)
{
    // The writer is given a function instead of an offset, because the slot is supplied only when
    // the writer calls it. `type` is captured by value, so the function stays valid after this
    // call returns.
    m_writer.write(
        bytes, [type](int slot) { return SGassinConfigManager::fieldOffset(type, slot); },
        quint32(SGassinModel::size), std::move(completion));
}
