#pragma once

#include "device/GamepadEnums.h"
#include "macro/MacroListStore.h"
#include "platform/Logging.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// How a profile store names its settings entries: one list per controller
// mode under "<prefix><mode code>" (for example "LundenCacheManager_3"), one
// list for every mode under "<prefix>AllConfigs", or one list under the
// prefix itself (a device without modes).
enum class ProfileKeying { PerMode, AllModes, Single };

namespace ProfileStoreKeys {
// The entry of `prefix` for `mode` under `keying`.
QString key(const QString &prefix, ProfileKeying keying, GamepadMode mode);
// Whether a settings entry belongs to a profile store (its prefix was
// registered by a store): the notices then speak of profiles, not macros.
bool isProfileKey(const QString &key);
void registerPrefix(const QString &prefix);
// "[65, 0, 66]": the name bytes as the log lines show them.
QString nameBytesText(const QByteArray &name);
} // namespace ProfileStoreKeys

// The user's saved controller profiles: the JSON array of the whole list in
// one settings entry, read afresh, changed and written back whole by every
// operation (nothing is kept in memory between calls). Profiles are matched
// by their name bytes (`fileName`: same length, same bytes); the first match
// in list order counts.
//
// Built on MacroListStore: a stored list that does not decode (not JSON, not
// a list, a record with a missing key or a value out of range) is copied
// aside and reported, reads as empty, and is never lost; a write is refused
// while such a list could not be kept aside. Writes go through the settings
// file, which is replaced atomically.
//
// `Record` is a profile record with `fileName.name` or `profileName` (its
// name bytes),
// `toJson()` and `static fromJson(QJsonObject)` giving Decoded<Record>.
// GUI thread only.
template <typename Record>
class ProfileStore
{
public:
    explicit ProfileStore(QString prefix, ProfileKeying keying = ProfileKeying::PerMode)
        : m_prefix(std::move(prefix)), m_keying(keying)
    {
        ProfileStoreKeys::registerPrefix(m_prefix);
    }

    const QString &prefix() const { return m_prefix; }
    ProfileKeying keying() const { return m_keying; }
    QString key(GamepadMode mode) const { return ProfileStoreKeys::key(m_prefix, m_keying, mode); }

    // The name bytes that identify a profile.
    static QByteArray nameOf(const Record &r)
    {
        if constexpr (requires { r.fileName.name; })
            return r.fileName.name;
        else
            return r.profileName;
    }

    // The stored list of `mode`; empty when nothing is stored or the stored
    // value does not decode (it is then set aside and reported).
    QList<Record> configs(GamepadMode mode) const
    {
        const QJsonArray array = MacroListStore::instance()->readArray(key(mode), [](const QJsonArray &a) {
            auto d = decode(a);
            return d ? QString() : d.error();
        });
        auto d = decode(array);
        return d ? *d : QList<Record>();
    }

    // Writes the whole list; false (and the entry unchanged) when it could
    // not be written.
    bool saveConfigs(const QList<Record> &list, GamepadMode mode)
    {
        QJsonArray array;
        for (const Record &r : list)
            array.append(r.toJson());
        if (!MacroListStore::instance()->writeArray(key(mode), array)) {
            debugLog() << "Error encoding objects: the settings entry " + key(mode) + " was not written";
            return false;
        }
        return true;
    }

    // Replaces the first stored profile with the same name, else appends it.
    bool addOrUpdateConfig(const Record &r, GamepadMode mode)
    {
        auto list = configs(mode);
        const qsizetype i = indexOf(list, nameOf(r));
        if (i >= 0)
            list[i] = r;
        else
            list.append(r);
        const bool saved = saveConfigs(list, mode);
        debugLog() << "Added/Updated config: " + ProfileStoreKeys::nameBytesText(nameOf(r)) + " for mode "
                          + QString::number(rawValue(mode));
        return saved;
    }

    bool containsConfig(const Record &r, GamepadMode mode) const { return indexOf(configs(mode), nameOf(r)) >= 0; }

    // Replaces the first stored profile with the same name; false (nothing
    // written) when there is none.
    bool updateConfig(const Record &r, GamepadMode mode) { return changeFirst(r, mode, false); }

    // Removes the first stored profile with the same name; false (nothing
    // written, nothing logged) when there is none.
    bool removeConfig(const Record &r, GamepadMode mode) { return changeFirst(r, mode, true); }

    // Removes the first stored profile with the same name only while it is
    // still exactly `r` (a profile stored under that name since is kept).
    bool removeExactConfig(const Record &r, GamepadMode mode)
    {
        auto list = configs(mode);
        const qsizetype i = indexOf(list, nameOf(r));
        if (i < 0 || !(list.at(i) == r))
            return false;
        return removeConfig(r, mode);
    }

    static qsizetype indexOf(const QList<Record> &list, const QByteArray &name)
    {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (nameOf(list.at(i)) == name)
                return i;
        return -1;
    }

private:
    bool changeFirst(const Record &r, GamepadMode mode, bool remove)
    {
        auto list = configs(mode);
        const qsizetype i = indexOf(list, nameOf(r));
        if (i < 0)
            return false;
        if (remove)
            list.removeAt(i);
        else
            list[i] = r;
        const bool saved = saveConfigs(list, mode);
        debugLog() << QString::fromLatin1(remove ? "Removed config: " : "Updated config: ")
                          + ProfileStoreKeys::nameBytesText(nameOf(r)) + " for mode " + QString::number(rawValue(mode));
        return saved;
    }

    static std::expected<QList<Record>, QString> decode(const QJsonArray &array)
    {
        QList<Record> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isObject())
                return std::unexpected(QStringLiteral("profile[%1]: not an object").arg(i));
            auto r = Record::fromJson(array.at(i).toObject());
            if (!r)
                return std::unexpected(QStringLiteral("profile[%1]: %2").arg(i).arg(r.error()));
            out.append(*r);
        }
        return out;
    }

    QString m_prefix;
    ProfileKeying m_keying;
};
