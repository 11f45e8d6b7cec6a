#pragma once

#include "update/FirmwareRecords.h"

#include <QJsonObject>
#include <QJsonDocument>
#include <QString>
#include <QUrl>
#include <expected>
#include <functional>

class FirmwareHttpClient;

// Server environments, in this order.
enum class EnvStyle { service, serviceBeta };

// The firmware server environment: production ("service") or the maker's
// test server ("serviceBeta"). The hosts are configuration values
// (AppConfig); the address is always the host followed by "/restapi".
class Env
{
public:
    static Env &shared();

    EnvStyle style = EnvStyle::service;

    // "https://host/restapi" for the current style. In production, the China
    // support host ("config/firmwareServerChina", falling back to the
    // production host) serves a Chinese interface, the international host
    // every other language.
    QString baseURL() const;
    static QString styleName(EnvStyle style);
    // The start-up line: "Env load -> service, baseUrl = https://host/restapi".
    QString loadDescription() const;

    // The one HTTP client of the run, created on first use on the GUI thread.
    static FirmwareHttpClient *session();

private:
    Env();
};

// Why a request or a download did not give a usable result.
struct FirmwareServerError {
    enum class Kind {
        Refused,     // address not allowed (not HTTPS, not loopback)
        Network,     // no connection, time-out, stall
        Http,        // the server answered with an error status
        Decode,      // the reply is not the JSON record expected
        Size,        // the file's size differs from the list entry's
        Checksum,    // the file's MD5 differs from the list entry's
        File,        // the file could not be stored
    };
    Kind kind = Kind::Network;
    QString message;
    int httpStatus = 0;
};

template <typename T>
using ServerResult = std::expected<T, FirmwareServerError>;

// One request to the firmware server: its path and parameters, sent and
// decoded by the shared client. Every result (record or error) is delivered
// once, on the GUI thread.
class KNetManager
{
public:
    enum class Kind { getFirmwareList, acivtity, downloadFirmware, downloadStatistics, newFirmware };

    static KNetManager getFirmwareList(const QString &firmwareType);
    static KNetManager acivtity(int platform, const QString &actionType);
    static KNetManager downloadFirmware(const QString &fileUrl);
    static KNetManager downloadStatistics(const QString &firmwareKey, int platform);
    static KNetManager newFirmware(qint64 firmwareType, double fileVersion, int loadBeta);

    Kind kind() const { return m_kind; }
    // The base address followed by the case's path; for downloadFirmware
    // the file address unchanged.
    QString url() const;
    QJsonObject parameters() const;

    // POSTs the parameters as a JSON object and decodes the reply.
    void requestUpdateModel(std::function<void(ServerResult<UpdateModel>)> completion) const
    {
        request<UpdateModel>(std::move(completion));
    }
    void requestNullModel(std::function<void(ServerResult<NullModel>)> completion) const
    {
        request<NullModel>(std::move(completion));
    }
    template <typename Record>
    void request(std::function<void(ServerResult<Record>)> completion) const;

    // Downloads `entry`'s file into AppPaths::downloadsDir() under a safe
    // name taken from its address. The file is kept only when its size and
    // MD5 match the entry; the completion receives the stored file's path.
    // HTTPS only (plain HTTP for loopback hosts, which only tests use).
    static void downloadFirmware(const FirmwareListModel &entry, std::function<void(ServerResult<QString>)> completion);

    // The "beta" parameter: 1 for the test environment, else the user's
    // beta-firmware switch ("isOpenGetTestFirmware").
    static int betaParameter();

private:
    using RawCompletion = std::function<void(ServerResult<QJsonObject>)>;
    void requestObject(RawCompletion completion) const;

    Kind m_kind = Kind::getFirmwareList;
    QString m_text;        // firmware type, action type, file address or firmware key
    qint64 m_number = 0;   // platform or firmware type
    double m_version = 0;  // newFirmware's file version
    int m_loadBeta = 0;
};

template <typename Record>
void KNetManager::request(std::function<void(ServerResult<Record>)> completion) const
{
    requestObject([completion = std::move(completion)](ServerResult<QJsonObject> object) {
        if (!object) {
            completion(std::unexpected(object.error()));
            return;
        }
        auto record = Record::fromJson(*object);
        if (!record) {
            completion(std::unexpected(FirmwareServerError{FirmwareServerError::Kind::Decode,
                                                           QStringLiteral("Failed to decode data: ") + record.error(), 0}));
            return;
        }
        completion(std::move(*record));
    });
}

// A file name for a downloaded file that cannot leave the downloads folder:
// the last part of the address's path, reduced to letters, digits, ".", "-"
// and "_", without leading dots; "firmware.bin" when nothing is left.
QString safeDownloadFileName(const QString &fileUrl);

// HTTPS, or plain HTTP to a loopback host (the tests' local server).
bool isAllowedServerUrl(const QUrl &url);
