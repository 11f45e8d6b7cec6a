/*
 * Sets the framing and reply rules for PlinketPro requests and hands out the program's shared
 * transport.
 */
#include "models/plinket_pro/PlinketProDataManager.h"

PlinketProDataManager::PlinketProDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules PlinketProDataManager::rules()
{
    HidRequestRules r;
    r.prefix = [](quint8 kind) { return QByteArray{"\x81", 1} + char(kind); };
    r.replyHeaderAt = 2;
    r.awaitedRepliesOnly = false;
    r.refusedStatus = 5;
    r.answersOwed = true;
    return r;
}

PlinketProDataManager &PlinketProDataManager::shared()
{
    // Created on first use and never deleted, so references stay valid during exit.
    static PlinketProDataManager *manager = new PlinketProDataManager;
    return *manager;
}
