#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

// The records in which the firmware server's JSON replies arrive.
//
// Decoding rules: a key that is missing or null leaves the field at its
// default; a key that is present with a value of the wrong JSON type makes
// the whole reply fail to decode (a reply we cannot read is an error, never
// an empty success).

// One downloadable firmware file of the server's list.
struct FirmwareListModel {
    std::optional<QString> createdAt;   // "created_at"
    std::optional<QString> fileName;    // "fileName"
    qint64 firmwareType = 0;            // "firmware_type"
    std::optional<QString> firmwareKey; // "firmware_key"
    std::optional<QString> fileVersion; // "file_version"
    std::optional<QString> icVersion;   // "ic_version"
    qint64 fileSize = 0;                // "fileSize"
    std::optional<QString> fileURL;     // "fileURL"
    bool exists = false;                // "exists"
    std::optional<QString> readme;      // "readme"
    std::optional<QString> readmeEn;    // "readme_en"
    qint64 beta = 0;                    // "beta"
    std::optional<QString> md5;         // "md5"
    qint64 update_type = 0;             // "update_type"
    bool isSelect = false;              // list-row selection; never in JSON

    static std::expected<FirmwareListModel, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // `fileVersion` as a number with two decimals ("1.50"); "0.00" when the
    // text is absent or is not a number as a whole.
    QString formattedFileVersion() const { return formattedFileVersion(2); }
    QString formattedFileVersion(int decimalPlaces) const;
    // The version as a number; 0 when absent or not a number.
    double fileVersionNumber() const;
};

// The envelope of the firmware list and of the version check.
struct UpdateModel {
    qint64 code = 0;
    std::optional<QString> message;
    std::optional<QList<FirmwareListModel>> data;

    static std::expected<UpdateModel, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The pages take an absent list as empty.
    QList<FirmwareListModel> entries() const { return data.value_or(QList<FirmwareListModel>{}); }
};

// The reply of posts whose content does not matter; any JSON object.
struct NullModel {
    static std::expected<NullModel, QString> fromJson(const QJsonObject &) { return NullModel{}; }
    QJsonObject toJson() const { return {}; }
};

// Reads a decimal number that makes up the whole text (C locale, no blanks).
std::optional<double> parseWholeDecimal(const QString &text);

// Sorts by `createdAt` as text, newest first; entries without it go last and
// keep their order.
void sortFirmwareListNewestFirst(QList<FirmwareListModel> &list);
