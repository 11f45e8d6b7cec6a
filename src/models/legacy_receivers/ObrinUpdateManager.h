#pragma once

#include "update/FirmwareSegments.h"

#include <QString>
#include <functional>

// The Obrin controller kit's updater as the legacy receiver page uses it:
// the closures the page sets, the kit's replies and the start of an update.
// The kit's write protocol (device check, abort, step acknowledgements) is
// not known: `protocol` stays unset, and an update ends at once with
// unavailableText(), writing nothing, so a page waiting for the end is
// never left waiting.
//
// Of the kit's reports only the version answer is read, in the receivers'
// two forms (ReceiverManager::versionReply); every other report is ignored.
// Everything runs on the GUI thread.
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

    // One input report of the kit, as the hub delivers it.
    void handleInputReport(const QByteArray &report);
    // The version query the kit answers.
    static QByteArray versionQuery() { return QByteArray::fromHex("0016010004"); }

    bool isUpdating() const { return m_updating; }
    // Ignored while an update runs.
    void startUpdate(const FirmwareModel &firmware);
    void reportProgress(int written);
    void finish(bool success, const QString &message = {});

    static QString unavailableText() { return QStringLiteral("本程序无法更新此设备的固件：尚不知道写入它的方法"); }

private:
    bool m_updating = false;
};
