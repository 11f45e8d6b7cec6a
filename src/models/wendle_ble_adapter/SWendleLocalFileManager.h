#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>
#include <utility>

// One local copy of the Wendle adapter's save.
struct ProfileModel {
    QByteArray data;     // the save image (32768 bytes for a backup)
    QString text;        // the profile's name (its file name once loaded)
    QDateTime createdAt; // when it was stored
    QDateTime updatedAt; // when it was stored or last renamed

    // The stored form: "data" Base64, "text", and the two dates as seconds
    // since 2001-01-01 00:00:00 UTC.
    QByteArray toJson() const;
    static std::optional<ProfileModel> fromJson(const QByteArray &json);
};

// Why a local save operation failed.
struct ProfileManagerError {
    enum class Kind { unableToSave, unableToLoad, unableToDelete, profileAlreadyExists, profileNotFound, invalidName };
    Kind kind = Kind::invalidName;
    QString underlying; // the file system's reason, where there is one
    QString description() const;
};

// The local saves: one pretty-printed JSON file per profile in the
// Documents folder "OrletProfiles", named after the profile (no extension,
// "_1", "_2", ... when the name is taken), written atomically; and the blank
// save template that ships with the program ("orletnulldata.ini").
//
// A name is refused (invalidName) when it is empty, is "." or "..", holds
// "..", a path separator, NUL or any of ? % * | " < > :. Files with an
// extension, over 1 MiB or that do not decode (a date outside years
// 1-9999 included) are left out of the list and never rewritten (the
// others are listed oldest first); a copy reads at most 1 MiB and refuses
// a larger file. Synchronous, on the caller's thread.
class SWendleLocalFileManager
{
public:
    static SWendleLocalFileManager &shared();

    static constexpr qint64 maxProfileBytes = 1024 * 1024;

    QString directory() const;
    std::optional<QByteArray> loadBlankTemplate() const;
    static bool isValidName(const QString &name);
    QString uniqueFileName(const QString &name) const;

    std::expected<QString, ProfileManagerError> saveProfile(const ProfileModel &profile, const QString &name);
    std::expected<void, ProfileManagerError> deleteProfile(const QString &name);
    std::expected<void, ProfileManagerError> renameProfile(const QString &from, const QString &to);
    std::expected<QString, ProfileManagerError> copyProfile(const QString &from, const QString &to);
    bool profileExists(const QString &name) const;
    // `unreadable`, when given, gets the names of the files left out because
    // they are too large or do not decode (they stay on disk as they are).
    std::expected<QList<std::pair<QString, ProfileModel>>, ProfileManagerError> loadProfiles(
        QStringList *unreadable = nullptr);

private:
    std::expected<void, ProfileManagerError> ensureDirectory() const;
    QString pathOf(const QString &name) const;
};
