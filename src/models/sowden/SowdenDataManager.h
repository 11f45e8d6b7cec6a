#pragma once

#include <QByteArray>
#include <QList>

// The Sowden's frames, as the hub delivers its reports (on the GUI thread).
// A report is kept only when it starts E1 00, has 3C at byte 3 and holds the
// payload length (byte 2) plus the 6 bytes around it; every other report is
// dropped. Frames are kept in arrival order, the last `keptFrames` of them.
class SowdenDataManager
{
public:
    static SowdenDataManager &shared();

    void handleInputReport(const QByteArray &report);
    // Whether `report` is a frame of the Sowden.
    static bool isFrame(const QByteArray &report);

    QList<QByteArray> frames() const { return m_frames; }
    void clear() { m_frames.clear(); }

    static constexpr int keptFrames = 64;

private:
    QList<QByteArray> m_frames;
};
