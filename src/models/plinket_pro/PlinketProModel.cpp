/*
 * Builds the default and padding slots, converts slot lists to and from the controller's
 * field-major block, and finds a field's place in that block from the layout table. The second
 * half looks after the one slot record being edited and the copies kept for other sticks. take()
 * changes whose slot is being edited, and from then on recordOf() leads a write to the record of
 * the stick it was made on.
 */
#include "models/plinket_pro/PlinketProModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

using namespace ConfigCodec;

namespace {
ComboConfig taggedCombos()
{
    ComboConfig c;
    c.flag = kValidTag;
    for (ComboContent &k : c.comboInfo)
        k.flag = kValidTag;
    return c;
}
} // namespace

PlinketProSingleModel PlinketProSingleModel::defaultModel()
{
    PlinketProSingleModel s;
    s.rumble = SubRecords::rumble(0, 1.0f);
    s.joystick = SubRecords::ranges(kValidTag, 17, 128, 17, 128);
    // The first range ends at 77, as the controller ships it.
    s.trigger = SubRecords::ranges(kValidTag, 77, 77, 77, 255);
    s.specialFeature = SubRecords::specialFeature(kValidTag, 0);
    s.mapKey.flag = kValidTag;
    s.macroFun = SubRecords::macroFun(kValidTag);
    s.recordMacroFun = SubRecords::recordMacroFun(kValidTag);
    s.xRumble = SubRecords::ranges(kValidTag, 0, 0, 0, 0);
    s.rgbConfig.flag = kValidTag;
    s.comboConfig = taggedCombos();
    return s;
}

// Only the lighting and combo parts are given kValidTag here; the key mapping, stick and trigger
// records stay as their constructors leave them, and the recorded macros get tag 0.
PlinketProSingleModel PlinketProSingleModel::zeroSlot()
{
    PlinketProSingleModel s;
    s.recordMacroFun = SubRecords::recordMacroFun(0);
    s.rgbConfig.flag = kValidTag;
    s.comboConfig = taggedCombos();
    return s;
}

qsizetype PlinketProModel::base(Field field)
{
    static constexpr auto offsets = Wire::offsets(fields);
    return offsets[std::size_t(field)];
}

qsizetype PlinketProModel::fieldSize(Field field)
{
    static constexpr auto widths = Wire::entryWidths(fields);
    // Field::all equals the number of layout entries, so it has no width of its own and answers
    // with the whole block's size.
    return field == Field::all ? size : widths[std::size_t(field)];
}

std::optional<qsizetype> PlinketProModel::offset(Field field, int slot)
{
    if (slot < 0 || slot >= slotCount || field == Field::all)
        return std::nullopt;
    // These three values are stored once, so they have a place for slot 0 only; multiplying by the
    // slot number would point into the next field.
    const bool single = field == Field::crcValue || field == Field::gamepadMode || field == Field::curSlot;
    if (single && slot != 0)
        return std::nullopt;
    // For example, mapKey of slot 1 starts at 152 + 1 x 100 = 252, right after slot 0's 100 bytes.
    return base(field) + slot * fieldSize(field);
}

PlinketProModel PlinketProModel::defaultModel()
{
    const PlinketProSingleModel s = PlinketProSingleModel::defaultModel();
    return fromSlots({s, s});
}

PlinketProModel PlinketProModel::fromSlots(const QList<PlinketProSingleModel> &slotList)
{
    return FieldMajorBlock::fromSlots<PlinketProModel>(slotList, PlinketProSingleModel::zeroSlot());
}

std::optional<PlinketProSingleModel> PlinketProModel::slotModel(int index) const
{
    return FieldMajorBlock::slotAt(*this, index);
}

QList<PlinketProSingleModel> PlinketProModel::slotModels() const
{
    QList<PlinketProSingleModel> out;
    // A missing slot is skipped, so the list can be shorter than slotCount.
    for (int i = 0; i < slotCount; ++i)
        if (auto s = slotModel(i))
            out.append(*s);
    return out;
}

Decoded<QByteArray> PlinketProModel::toBytes() const { return FieldMajorBlock::encode(*this); }

Decoded<PlinketProModel> PlinketProModel::fromBytes(QByteArrayView bytes)
{
    return FieldMajorBlock::decode<PlinketProModel>(bytes);
}

PlinketProConfigData &PlinketProConfigData::shared()
{
    static PlinketProConfigData data;
    return data;
}

void PlinketProConfigData::take(const std::shared_ptr<GamepadDevice> &device)
{
    m_aside.removeIf([&device](const Aside &a) { return a.device.expired() || a.device.lock() == device; });
    // The stick that held the record keeps its own for its writes still
    // waiting.
    if (const auto before = m_holder.lock(); m_taken && before && before != device)
        m_aside.append({before, currentPlinketProConfig});
    m_taken = device != nullptr;
    m_holder = device;
    m_owner.take(device, 0);
}

bool PlinketProConfigData::holds(const std::shared_ptr<GamepadDevice> &device) const
{
    // With no holder, a holder that has gone, or no device given, the edited record serves
    // everyone.
    if (!m_taken || m_holder.expired() || !device)
        return true;
    return m_holder.lock() == device;
}

// The reference may point into m_aside, which take() and later calls here can shrink or
// reallocate, so use it at once and ask again after any wait.
PlinketProSingleModel &PlinketProConfigData::recordOf(const std::shared_ptr<GamepadDevice> &device)
{
    if (holds(device))
        return currentPlinketProConfig;
    for (Aside &a : m_aside)
        if (a.device.lock() == device)
            return a.record;
    // A stick whose page this program never read: what its writes put back
    // is kept apart, and shown nowhere.
    m_aside.removeIf([](const Aside &a) { return a.device.expired(); });
    m_aside.append({device, PlinketProSingleModel::defaultModel()});
    return m_aside.last().record;
}
