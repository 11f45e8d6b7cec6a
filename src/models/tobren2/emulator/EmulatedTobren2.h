#pragma once

#include "emulator/EmulatedDevice.h"

// The Tobren 2 (or its receiver) as its firmware page reaches it: a feature
// write of 64 bytes, report id 07, naming "AT+DGVER" or "AT+BTVER" after
// 07 08, is answered by the next feature read of report id 07 with that
// version's text after the report id, zero-filled to 64. Any other feature
// write (another id, length or command) is refused and leaves the answer
// unset; a read with nothing asked is refused. Output reports are recorded
// and not answered. Every write is recorded by the base.
class EmulatedTobren2 : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedTobren2(const HidDeviceInfo &info, QObject *parent = nullptr);

    QByteArray dgVersion = "DG-1.0.7";
    QByteArray btVersion = "BT-2.3.1";
    int refusedFeatures() const { return m_refused; }

    // The kinds of what the program writes: the two version queries, and
    // anything else (no other command is known, so whatever else is
    // written may change what the device holds).
    enum RequestKind : quint32 { DgVersionQuery = 1, BtVersionQuery = 2, OtherWrite = 3 };

protected:
    void handleSetFeature(const QByteArray &report) override;
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool changesState(quint32 kind) const override { return kind == OtherWrite; }
    std::optional<QByteArray> handleGetFeature(quint8 reportId, int length) override;

private:
    QByteArray m_answer;
    int m_refused = 0;
};
