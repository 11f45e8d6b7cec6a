#pragma once

#include "emulator/FirmwareTestServer.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "update/FirmwareHttpClient.h"
#include "update/KNetManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tuple>

// Serves `files` (name, bytes, creation date) on the loopback firmware
// server as the firmware list, each file under /files/<name>.
inline void serveFirmwareList(FirmwareTestServer &server, const QList<std::tuple<QString, QByteArray, QString>> &files)
{
    QJsonArray list;
    for (const auto &[name, bytes, date] : files) {
        QJsonObject e;
        e[QStringLiteral("fileName")] = name;
        e[QStringLiteral("created_at")] = date;
        e[QStringLiteral("file_version")] = QStringLiteral("1.05");
        e[QStringLiteral("fileSize")] = bytes.size();
        e[QStringLiteral("md5")] = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        e[QStringLiteral("fileURL")] = server.baseUrl() + QStringLiteral("/files/") + name;
        e[QStringLiteral("firmware_key")] = name;
        list.append(e);
        server.setResponse(QStringLiteral("/files/") + name, FirmwareTestServer::Response::file(bytes));
    }
    QJsonObject reply{{QStringLiteral("code"), 200}, {QStringLiteral("data"), list}};
    server.setResponse(QStringLiteral("/restapi/link/v1/client/firmware/select"),
                       FirmwareTestServer::Response::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

// The firmware type of the last firmware-list request the server saw (empty
// when none came).
inline QString requestedFirmwareType(const FirmwareTestServer &server)
{
    const auto requests = server.requestsTo(QStringLiteral("/restapi/link/v1/client/firmware/select"));
    if (requests.isEmpty())
        return {};
    return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
}

// Points the firmware client at the listening loopback server (production
// and test addresses), with short resends and time-outs, an empty downloads
// folder and the download statistics answered. forgetServer() undoes it.
inline void useFirmwareServer(FirmwareTestServer &server)
{
    Settings::open()->setValue(QStringLiteral("config/firmwareServerProduction"), server.baseUrl());
    Settings::open()->setValue(QStringLiteral("config/firmwareServerTest"), server.baseUrl());
    AppConfig::reload();
    Env::shared().style = EnvStyle::service;
    FirmwareHttpClient *client = Env::session();
    client->backoffScaleMs = 5;
    client->requestTimeoutMs = 3000;
    QDir(AppPaths::downloadsDir()).removeRecursively();
    server.setResponse(QStringLiteral("/restapi/link/v1/client/firmware/download"),
                       FirmwareTestServer::Response::json("{}"));
}

// Pumps the real event loop (the loopback server, the network) and the
// device work due on `scheduler` until `done`, for at most `ms` real ms.
inline bool pumpNetworkUntil(VirtualScheduler &scheduler, const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        scheduler.runDue();
        // Waits for the loopback server's next event, at most a millisecond.
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return done();
}

inline void forgetServer()
{
    Settings::open()->remove(QStringLiteral("config"));
    AppConfig::reload();
}
