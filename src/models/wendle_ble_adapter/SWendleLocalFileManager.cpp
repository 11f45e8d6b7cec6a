/*
 * Keeps saves as JSON files in one folder, going to disk on every call and caching no list. A name
 * is validated before it is joined to the folder path. Saving and copying then take a free name
 * from uniqueFileName, while renaming refuses a taken one. JSON and copied bytes are written
 * through one helper, so a failed write leaves no partial file under a save's name. Failures come
 * back as values for the caller to show, and loading skips a bad file instead of failing the whole
 * list.
 */
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"

#include "platform/AppPaths.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

// Dates are kept as seconds since 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

// Dates before 2001 come out negative and milliseconds become the fraction, so 1500 ms after the
// reference is 1.5. An invalid date gives 0, because msecsTo returns 0 for one.
double secondsSinceReference(const QDateTime &t) { return double(referenceDate().msecsTo(t)) / 1000.0; }

// The dates a save keeps: years 1 to 9999, to the millisecond. A stored
// number outside them (or not finite) is no date: the file does not decode,
// rather than being read, and later written back, as another date.
std::optional<QDateTime> fromReferenceSeconds(double s)
{
    static const double earliest = secondsSinceReference(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    static const double latest =
        secondsSinceReference(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()));
    // NaN compares false with both bounds, so it needs the isfinite test. The range also keeps the
    // milliseconds computed below well inside qint64.
    if (!std::isfinite(s) || s < earliest || s > latest)
        return std::nullopt;
    // Binary fractions are inexact, so the product can land just under a whole millisecond;
    // truncating would lose that millisecond.
    const QDateTime t = referenceDate().addMSecs(qint64(std::llround(s * 1000.0)));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The unexpected value converts to std::expected of whatever value type the calling method
// returns, so all of them can share it.
std::unexpected<ProfileManagerError> profileError(ProfileManagerError::Kind kind, QString underlying = {})
{
    return std::unexpected(ProfileManagerError{kind, std::move(underlying)});
}

// Sets *error only on failure. QSaveFile fills a temporary file and moves it into place on commit,
// so when any step fails the earlier file at path is left as it was.
bool writeProfileFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

// Base64 is needed because JSON strings cannot hold raw bytes. A 32768-byte image becomes 43692
// characters, far below maxProfileBytes.
QByteArray ProfileModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("createdAt"), secondsSinceReference(createdAt));
    o.insert(QStringLiteral("updatedAt"), secondsSinceReference(updatedAt));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// All or nothing: one missing, mistyped or undecodable field rejects the whole save. The length of
// the image is not judged here.
std::optional<ProfileModel> ProfileModel::fromJson(const QByteArray &json)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue data = o.value(QStringLiteral("data")), text = o.value(QStringLiteral("text")),
                     created = o.value(QStringLiteral("createdAt")), updated = o.value(QStringLiteral("updatedAt"));
    // A missing key yields an undefined value, which fails these type tests just as a wrong type
    // does.
    if (!data.isString() || !text.isString() || !created.isDouble() || !updated.isDouble())
        return std::nullopt;
    // Without the abort option, Qt skips invalid characters and would return a damaged image as if
    // it were good.
    const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto createdAt = fromReferenceSeconds(created.toDouble()), updatedAt = fromReferenceSeconds(updated.toDouble());
    if (!decoded || !createdAt || !updatedAt)
        return std::nullopt;
    return ProfileModel{*decoded, text.toString(), *createdAt, *updatedAt};
}

// Only the first three kinds append the underlying reason; the others are complete sentences
// without it.
QString ProfileManagerError::description() const
{
    switch (kind) {
    case Kind::unableToSave: return QStringLiteral("保存失败: ") + underlying;
    case Kind::unableToLoad: return QStringLiteral("加载失败: ") + underlying;
    case Kind::unableToDelete: return QStringLiteral("删除失败: ") + underlying;
    case Kind::profileAlreadyExists: return QStringLiteral("配置已存在");
    case Kind::profileNotFound: return QStringLiteral("配置未找到");
    case Kind::invalidName: return QStringLiteral("无效的配置名称");
    }
    return {};
}

SWendleLocalFileManager &SWendleLocalFileManager::shared()
{
    static SWendleLocalFileManager instance;
    return instance;
}

QString SWendleLocalFileManager::directory() const
{
    return QDir(AppPaths::documentsDir()).filePath(QStringLiteral("OrletProfiles"));
}

// QDir::filePath returns an absolute name unchanged, so a name must pass isValidName before its
// path is used to read, write or remove a file.
QString SWendleLocalFileManager::pathOf(const QString &name) const { return QDir(directory()).filePath(name); }

std::optional<QByteArray> SWendleLocalFileManager::loadBlankTemplate() const
{
    QFile f(QStringLiteral(":/templates/orletnulldata.ini"));
    if (!f.exists()) {
        debugLog() << "[SWendleLocalFileManager] 未找到 orletnulldata.ini";
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        debugLog() << "[SWendleLocalFileManager] 读取 orletnulldata.ini 失败:" << f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    debugLog() << "[SWendleLocalFileManager] 读取 orletnulldata.ini 成功，大小:" << bytes.size() << "bytes";
    return bytes;
}

bool SWendleLocalFileManager::isValidName(const QString &name)
{
    // The ".." test matches anywhere, so "a..b" is refused along with ".." itself.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    static const QString refused = QStringLiteral("/\\?%*|\"<>:");
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c == QChar(0) || refused.contains(c); });
}

std::expected<void, ProfileManagerError> SWendleLocalFileManager::ensureDirectory() const
{
    // exists() is also true for a plain file of this name; loadProfiles catches that case with its
    // own folder test.
    if (QFileInfo::exists(directory()) || QDir().mkpath(directory()))
        return {};
    return profileError(ProfileManagerError::Kind::unableToSave, QStringLiteral("cannot create ") + directory());
}

// With "Mine" and "Mine_1" on disk, "Mine" gives "Mine_2". Nothing is reserved: asking again
// before the file is written gives the same answer.
QString SWendleLocalFileManager::uniqueFileName(const QString &name) const
{
    // An empty name would resolve to the folder itself, which exists, and come back as "_1".
    if (name.isEmpty() || !QFileInfo::exists(pathOf(name)))
        return name;
    for (int i = 1;; ++i) {
        const QString candidate = name + QStringLiteral("_%1").arg(i);
        if (!QFileInfo::exists(pathOf(candidate)))
            return candidate;
    }
}

bool SWendleLocalFileManager::profileExists(const QString &name) const
{
    return isValidName(name) && QFileInfo::exists(pathOf(name));
}

// Returns the name really used, which can differ from the one asked for. The stored text stays as
// the caller gave it; loadProfiles puts the file name in its place.
std::expected<QString, ProfileManagerError> SWendleLocalFileManager::saveProfile(const ProfileModel &profile,
                                                                                 const QString &name)
{
    if (!isValidName(name))
        return profileError(ProfileManagerError::Kind::invalidName);
    if (auto ok = ensureDirectory(); !ok)
        return std::unexpected(ok.error());
    const QString file = uniqueFileName(name);
    QString error;
    if (!writeProfileFile(pathOf(file), profile.toJson(), &error))
        return profileError(ProfileManagerError::Kind::unableToSave, error);
    return file;
}

std::expected<void, ProfileManagerError> SWendleLocalFileManager::deleteProfile(const QString &name)
{
    if (!isValidName(name))
        return profileError(ProfileManagerError::Kind::invalidName);
    // Tested first so that a missing save is reported as profileNotFound, not as a failed removal.
    if (!QFileInfo::exists(pathOf(name)))
        return profileError(ProfileManagerError::Kind::profileNotFound);
    QFile f(pathOf(name));
    if (!f.remove())
        return profileError(ProfileManagerError::Kind::unableToDelete, f.errorString());
    return {};
}

// Rewrites the save under the new name instead of moving the file, because the name and the update
// date are stored inside it. createdAt is kept, so the save holds its place in the list.
std::expected<void, ProfileManagerError> SWendleLocalFileManager::renameProfile(const QString &from, const QString &to)
{
    if (!isValidName(from) || !isValidName(to))
        return profileError(ProfileManagerError::Kind::invalidName);
    if (!QFileInfo::exists(pathOf(from)))
        return profileError(ProfileManagerError::Kind::profileNotFound);
    // This also refuses renaming a save to its own name, where the removal at the end would delete
    // the file just written.
    if (QFileInfo::exists(pathOf(to)))
        return profileError(ProfileManagerError::Kind::profileAlreadyExists);
    QFile in(pathOf(from));
    if (!in.open(QIODevice::ReadOnly))
        return profileError(ProfileManagerError::Kind::unableToSave, in.errorString());
    auto profile = ProfileModel::fromJson(in.read(maxProfileBytes + 1));
    // Closed before the removal below, since Windows does not let a file opened this way be
    // removed.
    in.close();
    if (!profile)
        return profileError(ProfileManagerError::Kind::unableToSave, QStringLiteral("undecodable profile"));
    profile->text = to;
    profile->updatedAt = QDateTime::currentDateTimeUtc();
    QString error;
    if (!writeProfileFile(pathOf(to), profile->toJson(), &error))
        return profileError(ProfileManagerError::Kind::unableToSave, error);
    // The old file goes last, so a failed write still leaves it whole. If this removal fails, both
    // files remain and the caller gets an error.
    if (!QFile::remove(pathOf(from)))
        return profileError(ProfileManagerError::Kind::unableToSave, QStringLiteral("cannot remove ") + from);
    return {};
}

// Copies the bytes without decoding them, so the copy keeps the source's dates and stored text,
// and a file that does not decode is copied as it is.
std::expected<QString, ProfileManagerError> SWendleLocalFileManager::copyProfile(const QString &from, const QString &to)
{
    if (!isValidName(from) || !isValidName(to))
        return profileError(ProfileManagerError::Kind::invalidName);
    if (!QFileInfo::exists(pathOf(from)))
        return profileError(ProfileManagerError::Kind::profileNotFound);
    // Copying "Mine" to "Mine" is allowed and yields "Mine_1".
    const QString target = uniqueFileName(to);
    QFile in(pathOf(from));
    if (!in.open(QIODevice::ReadOnly))
        return profileError(ProfileManagerError::Kind::unableToSave, in.errorString());
    // No save is larger than the listing takes: a bigger file is not read.
    const QByteArray bytes = in.read(maxProfileBytes + 1);
    // The one extra byte requested tells a file of exactly 1048576 bytes, which is copied, from a
    // larger one.
    if (bytes.size() > maxProfileBytes)
        return profileError(ProfileManagerError::Kind::unableToSave, QStringLiteral("not a save (over 1 MiB)"));
    QString error;
    if (!writeProfileFile(pathOf(target), bytes, &error))
        return profileError(ProfileManagerError::Kind::unableToSave, error);
    return target;
}

std::expected<QList<std::pair<QString, ProfileModel>>, ProfileManagerError> SWendleLocalFileManager::loadProfiles(
    QStringList *unreadable)
{
    // Cleared before anything can fail, so names from an earlier call do not survive an error
    // return.
    if (unreadable)
        unreadable->clear();
    if (auto ok = ensureDirectory(); !ok)
        return std::unexpected(ok.error());
    QDir dir(directory());
    if (!dir.exists())
        return profileError(ProfileManagerError::Kind::unableToLoad, QStringLiteral("no folder"));
    QList<std::pair<QString, ProfileModel>> out;
    // Hidden lets in files that carry a hidden attribute; names with a leading dot are dropped
    // just below. The name order matters later, as it settles ties in the sort.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = info.fileName();
        // A file such as "Mine.json" is passed over silently and is not reported as unreadable.
        if (!info.suffix().isEmpty() || name.startsWith(QLatin1Char('.')))
            continue;
        if (info.size() > maxProfileBytes) {
            debugLog() << "[SWendleLocalFileManager] 跳过过大的文件:" << name;
            if (unreadable)
                unreadable->append(name);
            continue;
        }
        QFile f(info.filePath());
        // A file that cannot be opened counts as unreadable too. The read is bounded again in case
        // the file grew after its size was taken.
        auto profile = f.open(QIODevice::ReadOnly) ? ProfileModel::fromJson(f.read(maxProfileBytes + 1)) : std::nullopt;
        if (!profile) {
            debugLog() << "[SWendleLocalFileManager] 跳过无法解析的文件:" << name;
            if (unreadable)
                unreadable->append(name);
            continue;
        }
        // The two differ after a copy, or after a save that was given a numbered name. The
        // correction is made in memory and the file is not rewritten.
        if (profile->text != name) {
            debugLog() << "[SWendleLocalFileManager] text(" << profile->text << ") 与文件名(" << name
                       << ") 不一致，以文件名为准";
            profile->text = name;
        }
        out.append({name, *profile});
    }
    // A copy shares its source's createdAt; the stable sort keeps such ties in name order, "Mine"
    // before "Mine_1".
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.second.createdAt < b.second.createdAt; });
    return out;
}
