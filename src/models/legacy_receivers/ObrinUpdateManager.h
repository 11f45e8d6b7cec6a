#pragma once

#include "update/FirmwareSegments.h"

#include <QString>
#include <functional>

// The Obrin controller kit's updater as the legacy receiver page uses it:
// the closures the page sets and the start of an update. The kit's own
// update protocol belongs to the kit's model, which installs it in
// `protocol`; until one is installed an update ends at once with a failure,
// so a page waiting for the end is never left waiting.
class ObrinUpdateManager
{
public:
    static ObrinUpdateManager &shared();

    // Called with (version text, beta text) when the kit answers the
    // version query 00 16 01 00 04.
    std::function<void(QString, QString)> receiverVersionCallback;
    // Bytes written so far.
    std::function<void(int)> onProgress;
    // The end of an update: success, and a message on failure.
    std::function<void(bool, QString)> onCompleted;

    // The kit's protocol: runs the update of one segment and reports through
    // reportProgress() and finish().
    std::function<void(const FirmwareModel &)> protocol;

    bool isUpdating() const { return m_updating; }
    // Ignored while an update runs.
    void startUpdate(const FirmwareModel &firmware);
    void reportProgress(int written);
    void finish(bool success, const QString &message = {});

    static QString unavailableText() { return QStringLiteral("暂不支持此设备升级"); }

private:
    bool m_updating = false;
};
