// The mouse's firmware page joins the fault matrix: the page reads the
// file, hands it to the CFU update and ends once.

#include "update/UpdateFaultMatrix.h"

#include "MouseCfuRig.h"

namespace {

class MouseUpdatePageRun : public FlowRun
{
public:
    explicit MouseUpdatePageRun(VirtualScheduler &scheduler) : m_rig(scheduler)
    {
        QObject::connect(m_rig.page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    EmulatedDevice *device() override { return m_rig.device.get(); }
    void start() override { m_rig.start(m_rig.image()); }
    void startFile(const QByteArray &file) override { m_rig.start(file); }
    bool deviceHoldsImage() const override { return m_rig.holdsImage(); }
    void replug() override { m_rig.replug(); }
    // A CFU device stages what it receives and takes it only once the whole
    // image checks out.
    bool flashTouched() const override { return m_rig.device->completed(); }

private:
    MouseCfuRig m_rig;
};

FaultShape mouseCfuShape()
{
    // CFU responses: report id, sequence number (bytes 1-2), status (byte 5).
    FaultShape s;
    s.errorReply = [](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() > 5)
            out[5] = char(0x02);
        return out;
    };
    s.otherCommand = setField(1, 0x0777);
    s.resendMs = 5000;
    s.corruptReplyByte = 1;
    s.corruptPacketByte = 20;
    return s;
}

const bool registeredMouseUpdateFlows = registerFaultMatrixFlows({
    {"MouseUpdateVC", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new MouseUpdatePageRun(s)); },
     mouseCfuShape(), true, false},
});

} // namespace
