/*
 * Drives the block firmware engine for the PlinketPro by giving it a plan, a packet framing and a
 * link to one controller. start() checks the controller, builds the plan, loads plan and segments
 * into the engine, binds the link and only then starts the run. From there the framing supplies
 * each packet's bytes and the link carries them, its refusal test telling error replies from
 * answers.
 */
#include "models/plinket_pro/PlinketProFirmwareUpdate.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

// --- Link ----------------------------------------------------------------------------------

PlinketProFirmwareLink::PlinketProFirmwareLink(PlinketProDataManager *transport, quint8 packetKind, QObject *parent)
    : HidRequestFirmwareLink(transport ? transport : &PlinketProDataManager::shared(), packetKind,
                             // The error status in the command field, the refused command in the
                             // parameters: the device did not carry the command out.
                             [](const GamepadHeader &h) { return h.cmd == refusedStatus && h.cmdParams != refusedStatus; },
                             parent)
{
}

// --- Framing ---------------------------------------------------------------------------------

QByteArray PlinketProFirmwareFraming::packet(const BlockCommand &c) const
{
    switch (c.code) {
    case BlockCommandCode::BlockCrc:
        return PlinketProWire::header(quint16(c.code), 0, 47, 0xFFFF, c.blockLength, c.address);
    case BlockCommandCode::Erase:
        return PlinketProWire::header(quint16(c.code), 0, 0, 0, 4096, c.address);
    case BlockCommandCode::Write: {
        // Without a segment header the total length is sent as 0; plan() leaves such segments out,
        // so planned writes carry the header's length.
        const quint32 total = c.segment && c.segment->header ? c.segment->header->desLen : 0;
        return PlinketProWire::header(quint16(c.code), 0, quint16(c.data.size()), GlobalTool::crc16Modbus(c.data),
                                      total, c.address)
               + c.data;
    }
    case BlockCommandCode::Restart:
        return PlinketProFirmwareUpdate::restartPacket();
    default:
        return PlinketProWire::header(quint16(c.code), 0, quint16(c.data.size()), 0, 0, c.address) + c.data;
    }
}

// --- Update ------------------------------------------------------------------------------------

PlinketProFirmwareUpdate::PlinketProFirmwareUpdate(PlinketProDataManager *transport, QObject *parent)
    : QObject(parent)
{
    m_engine.setFraming(std::make_shared<PlinketProFirmwareFraming>());
    BlockFirmwarePolicy policy;
    policy.blockSize = 4096;
    // 46 data bytes, the 16-byte header and the transport's 2-byte prefix make 64 bytes.
    policy.packetSize = 46;
    policy.blockRewriteLimit = 2;
    m_engine.setPolicy(policy);
    m_engine.progressCallback = [this](double f) { emit progressChanged(f); };
    rebind(transport);
}

void PlinketProFirmwareUpdate::rebind(PlinketProDataManager *transport)
{
    // Detached first because the next assignment destroys the old link, which would leave the
    // engine a dangling pointer. The new link has no controller until start() binds one.
    m_engine.setLink(nullptr);
    m_link = std::make_unique<PlinketProFirmwareLink>(transport);
    m_engine.setLink(m_link.get());
}

QByteArray PlinketProFirmwareUpdate::restartPacket()
{
    return PlinketProWire::header(7, 0, 0, 0, 0, 0);
}

BlockFirmwarePlan PlinketProFirmwareUpdate::plan(const QList<FirmwareModel> &segments)
{
    BlockFirmwarePlan plan;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (!segments.at(i).header)
            continue;
        BlockSegmentPlan s;
        // The index counts headerless segments too, since start() gives the engine the whole list:
        // with headers on segments 0 and 2 of three, the plan holds 0 and 2.
        s.segment = i;
        s.mode = BlockSegmentPlan::Mode::Blocks;
        s.baseAddress = segments.at(i).header->desAddress;
        s.confirmBlocks = true;
        plan.segments << s;
    }
    // Only the last planned segment closes with the restart, so it follows all the writing; an
    // empty plan gets none.
    if (!plan.segments.isEmpty())
        plan.segments.last().closing << BlockFirmwareStep::command(
            BlockCommandCode::Restart, [](const FirmwareModel *) { return restartPacket(); }, false);
    return plan;
}

bool PlinketProFirmwareUpdate::start(const QList<FirmwareModel> &segments, BlockFirmwareEngine::Completion completion,
                                     const std::shared_ptr<GamepadDevice> &controller)
{
    // On both early failures the completion runs before start() returns false, so a caller must be
    // ready for it inside the call.
    if (!controller || controller->isRemoved()) {
        if (completion)
            completion(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    const BlockFirmwarePlan p = plan(segments);
    if (p.segments.isEmpty()) {
        if (completion)
            completion(false, QStringLiteral("没有有效的固件头信息"));
        return false;
    }
    m_engine.setPlan(p);
    m_engine.firmwareArray = segments;
    m_link->bind(controller);
    return m_engine.startUpdate(std::move(completion));
}
