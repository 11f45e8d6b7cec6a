#include "models/corvat/CorvatConfigManager.h"

#include "device/ByteReader.h"
#include "device/GamepadManager.h"
#include "platform/Logging.h"

#include <string_view>

namespace {

// The field of CorvatModel's table each selector names, and whether its
// entries follow one another per slot (else one offset serves every slot).
struct BlockRegion {
    std::string_view name;
    bool perSlot;
};

constexpr BlockRegion corvatRegionOf(CorvatEnum field)
{
    switch (field) {
    case CorvatEnum::flag:
        return {"flag", false};
    case CorvatEnum::crcValue:
        return {"crcValue", false};
    case CorvatEnum::gamepadMode:
        return {"gamepadMode", false};
    case CorvatEnum::curSlot:
        return {"curSlot", false};
    case CorvatEnum::configFileName:
        return {"fileName", true};
    case CorvatEnum::rumbleParamsRecord:
        return {"rumble", true};
    case CorvatEnum::joyParamsRecord:
        return {"joystick", true};
    case CorvatEnum::triggerParamsRecord:
        return {"trigger", true};
    case CorvatEnum::joyTriggerSpecialFeature:
        return {"specialFeature", true};
    case CorvatEnum::mapKeyRecord:
        return {"mapKey", true};
    case CorvatEnum::macroFun:
    case CorvatEnum::recordMacroFunRecord:
        return {"recordMacroFun", true};
    case CorvatEnum::xinputRumbleParamsRecord:
        return {"xRumble", true};
    case CorvatEnum::sixaxis:
        return {"sixaxis", true};
    case CorvatEnum::dynamic:
        return {"dynamic", true};
    case CorvatEnum::hotwheel:
        return {"hotwheel", true};
    case CorvatEnum::single:
        return {"single", true};
    case CorvatEnum::all:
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

constexpr std::optional<quint32> corvatOffsetIn(CorvatEnum field, int slot)
{
    if (slot < 0 || slot > 2)
        return std::nullopt;
    const BlockRegion r = corvatRegionOf(field);
    const qsizetype base = Wire::offsetOf(CorvatModel::fields, r.name);
    return quint32(base + (r.perSlot ? entryWidthOf(r.name) * slot : 0));
}

static_assert(corvatOffsetIn(CorvatEnum::recordMacroFunRecord, 2) == 932u);
static_assert(corvatOffsetIn(CorvatEnum::single, 2) == 1492u);
static_assert(corvatOffsetIn(CorvatEnum::all, 0) == 1592u);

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

void CorvatConfigManager::readCurrentSlot(std::function<void(const SlotResult &)> completion)
{
    ChunkedTransfer &t = m_reader.transfer();
    if (t.isBusy()) {
        if (completion)
            completion(std::unexpected(ChunkedTransfer::busyText()));
        return;
    }
    const GamepadMode platform = GamepadManager::shared().currentPlatform;
    ChunkedTransferFraming f = controllerConfigFraming(platform);
    f.exactAnswers = true;
    // The block read's request, placed at the current slot.
    f.readRequest = [blockRequest = f.readRequest](quint32 offset, quint16 length, quint32 total) {
        return blockRequest(curSlotOffset + offset, length, total);
    };
    t.setFraming(f);
    debugLog() << "current slot read";
    t.read(curSlotLength, [completion = std::move(completion)](const ChunkedTransfer::ReadResult &r) {
        if (!completion)
            return;
        if (!r)
            return completion(std::unexpected(r.error()));
        ByteReader reader(*r);
        const quint16 slot = reader.u16();
        if (!reader.ok())
            return completion(std::unexpected(ChunkedTransfer::shortReplyText()));
        completion(slot);
    });
}

std::optional<quint32> CorvatConfigManager::fieldOffset(CorvatEnum field, int slot) { return corvatOffsetIn(field, slot); }

Decoded<CorvatModel> CorvatConfigManager::parseConfig(QByteArrayView bytes)
{
    auto model = CorvatModel::fromBytes(bytes);
    if (!model)
        debugLog() << "Corvat configuration not parsed:" << model.error();
    return model;
}
