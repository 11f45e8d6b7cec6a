/*
 * Filters incoming reports by frame shape and keeps the newest ones in a bounded list.
 */
#include "models/sowden/SowdenDataManager.h"

SowdenDataManager &SowdenDataManager::shared()
{
    static SowdenDataManager manager;
    return manager;
}

bool SowdenDataManager::isFrame(const QByteArray &report)
{
    if (report.size() < 4)
        return false;
    // Read unsigned, so a length byte of 0x80 or more does not turn negative where char is signed.
    const auto at = [&report](qsizetype i) { return quint8(report.at(i)); };
    return at(0) == 0xE1 && at(1) == 0x00 && at(3) == 0x3C && report.size() >= qsizetype(at(2)) + 6;
}

void SowdenDataManager::handleInputReport(const QByteArray &report)
{
    if (!isFrame(report))
        return;
    m_frames.append(report);
    while (m_frames.size() > keptFrames)
        m_frames.removeFirst();
}
