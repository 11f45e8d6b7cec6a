#include "models/corvat/CorvatConfigManager.h"

#include "platform/Logging.h"

#include <string_view>

namespace {

// The field of CorvatModel's table each selector names, and whether its
// entries follow one another per slot (else one offset serves every slot).
struct BlockRegion {
    std::string_view name;
    bool perSlot;
};

constexpr BlockRegion corvatRegionOf(ConfigBlockField field)
{
    switch (field) {
    case ConfigBlockField::flag:
        return {"flag", false};
    case ConfigBlockField::crcValue:
        return {"crcValue", false};
    case ConfigBlockField::gamepadMode:
        return {"gamepadMode", false};
    case ConfigBlockField::curSlot:
        return {"curSlot", false};
    case ConfigBlockField::configFileName:
        return {"fileName", true};
    case ConfigBlockField::rumbleParamsRecord:
        return {"rumble", true};
    case ConfigBlockField::joyParamsRecord:
        return {"joystick", true};
    case ConfigBlockField::triggerParamsRecord:
        return {"trigger", true};
    case ConfigBlockField::joyTriggerSpecialFeature:
        return {"specialFeature", true};
    case ConfigBlockField::mapKeyRecord:
        return {"mapKey", true};
    case ConfigBlockField::macroFun:
    case ConfigBlockField::recordMacroFunRecord:
        return {"recordMacroFun", true};
    case ConfigBlockField::xinputRumbleParamsRecord:
        return {"xRumble", true};
    case ConfigBlockField::sixaxis:
        return {"sixaxis", true};
    case ConfigBlockField::dynamic:
        return {"dynamic", true};
    case ConfigBlockField::hotwheel:
        return {"hotwheel", true};
    case ConfigBlockField::single:
        return {"single", true};
    case ConfigBlockField::all:
        break;
    }
    return {"end", false};
}

// The bytes of one slot's entry of the table's field `name`.
constexpr qsizetype entryWidthOf(std::string_view name)
{
    const auto widths = Wire::entryWidths(CorvatModel::fields);
    qsizetype found = 0;
    std::size_t i = 0;
    std::apply([&](const auto &...f) { ((found = name == f.name ? widths[i] : found, ++i), ...); },
               CorvatModel::fields);
    return found;
}

constexpr std::optional<quint32> corvatOffsetIn(ConfigBlockField field, int slot)
{
    if (slot < 0 || slot > 2)
        return std::nullopt;
    const BlockRegion r = corvatRegionOf(field);
    const qsizetype base = Wire::offsetOf(CorvatModel::fields, r.name);
    return quint32(base + (r.perSlot ? entryWidthOf(r.name) * slot : 0));
}

static_assert(corvatOffsetIn(ConfigBlockField::recordMacroFunRecord, 2) == 932u);
static_assert(corvatOffsetIn(ConfigBlockField::single, 2) == 1492u);
static_assert(corvatOffsetIn(ConfigBlockField::all, 0) == 1592u);

} // namespace

CorvatConfigManager::CorvatConfigManager(QObject *parent) : QObject(parent)
{
    m_reader.totalDataLength = totalDataLength;
    m_reader.exactAnswers = true;
}

CorvatConfigManager::~CorvatConfigManager() = default;

CorvatConfigManager &CorvatConfigManager::shared()
{
    static CorvatConfigManager *instance = new CorvatConfigManager;
    return *instance;
}

void CorvatConfigManager::readConfig(ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(std::move(completion));
}

void CorvatConfigManager::readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(platform, std::move(completion));
}

void CorvatConfigManager::readCurrentSlot(std::function<void(const SlotResult &)> completion)
{
    debugLog() << "current slot read";
    readControllerCurrentSlot(m_reader.transfer(), curSlotOffset, std::move(completion));
}

std::optional<quint32> CorvatConfigManager::fieldOffset(ConfigBlockField field, int slot) { return corvatOffsetIn(field, slot); }

Decoded<CorvatModel> CorvatConfigManager::parseConfig(QByteArrayView bytes)
{
    auto model = CorvatModel::fromBytes(bytes);
    if (!model)
        debugLog() << "Corvat configuration not parsed:" << model.error();
    return model;
}
