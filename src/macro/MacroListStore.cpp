#include "macro/MacroListStore.h"

#include "kit/StoreNotice.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

#include <QJsonDocument>
#include <QJsonParseError>

MacroListStore *MacroListStore::instance()
{
    static MacroListStore *store = new MacroListStore;
    return store;
}

QString MacroListStore::asideKeyFor(const QString &key, int n)
{
    const QString base = key + QStringLiteral(".unreadable");
    return n <= 1 ? base : base + QLatin1Char('.') + QString::number(n);
}

std::optional<QJsonDocument> MacroListStore::readDocument(const QString &key, bool array)
{
    const auto settings = Settings::open();
    const QVariant raw = settings->value(key);
    if (!raw.isValid())
        return std::nullopt;
    if (raw.typeId() != QMetaType::QByteArray) {
        setAside(key, raw, array ? QStringLiteral("the stored value is not list data")
                                 : QStringLiteral("the stored value is not record data"));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        setAside(key, raw, QStringLiteral("not JSON (%1 at %2)").arg(error.errorString()).arg(error.offset));
        return std::nullopt;
    }
    if (array ? !doc.isArray() : !doc.isObject()) {
        setAside(key, raw, array ? QStringLiteral("not a JSON list") : QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    return doc;
}

QJsonArray MacroListStore::readArray(const QString &key,
                                     const std::function<QString(const QJsonArray &)> &validate)
{
    const auto doc = readDocument(key, true);
    if (!doc)
        return {};
    const QString problem = validate(doc->array());
    if (!problem.isEmpty()) {
        setAside(key, Settings::open()->value(key), problem);
        return {};
    }
    return doc->array();
}

QJsonObject MacroListStore::readObject(const QString &key,
                                       const std::function<QString(const QJsonObject &)> &validate)
{
    const auto doc = readDocument(key, false);
    if (!doc)
        return {};
    const QString problem = validate(doc->object());
    if (!problem.isEmpty()) {
        setAside(key, Settings::open()->value(key), problem);
        return {};
    }
    return doc->object();
}

bool MacroListStore::setAside(const QString &key, const QVariant &raw, const QString &reason)
{
    const auto settings = Settings::open();
    // The same bytes already kept aside: nothing new to keep or to tell.
    int n = 1;
    for (;; ++n) {
        const QString aside = asideKeyFor(key, n);
        if (!settings->contains(aside))
            break;
        if (settings->value(aside) == raw) {
            m_notKeptAside.remove(key);
            return true;
        }
    }
    const QString aside = asideKeyFor(key, n);
    bool kept = false;
    if (!m_asideFails) {
        settings->setValue(aside, raw);
        settings->sync();
        kept = settings->status() == QSettings::NoError && Settings::open()->value(aside) == raw;
    }
    if (!kept) {
        qWarning().noquote() << "Stored macro list" << key << "could not be read (" + reason
                                    + ") and could not be kept aside; it is left in place";
        const bool told = m_notKeptAside.contains(key);
        m_notKeptAside.insert(key, reason);
        if (!told) {
            emit unreadableListNotKeptAside(key, reason);
            StoreNotice::notKeptAside(key);
        }
        return false;
    }
    m_notKeptAside.remove(key);
    qWarning().noquote() << "Stored macro list" << key << "could not be read (" + reason + "); kept under" << aside;
    emit unreadableListSetAside(key, aside, reason);
    StoreNotice::keptAside(key, aside);
    return true;
}

bool MacroListStore::mayReplace(const QString &key)
{
    const auto it = m_notKeptAside.constFind(key);
    if (it == m_notKeptAside.constEnd())
        return true;
    const QVariant raw = Settings::open()->value(key);
    if (!raw.isValid()) {
        m_notKeptAside.remove(key);
        return true;
    }
    if (setAside(key, raw, *it))
        return true;
    qWarning().noquote() << "Not replacing the unreadable macro list" << key << ": no copy of it could be kept";
    return false;
}

bool MacroListStore::writeDocument(const QString &key, const QJsonDocument &doc)
{
    if (!mayReplace(key))
        return false;
    const QByteArray bytes = doc.toJson(QJsonDocument::Compact);
    const auto settings = Settings::open();
    settings->setValue(key, bytes);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qWarning().noquote() << "Error encoding objects for" << key << ": the settings could not be written";
        return false;
    }
    return true;
}

bool MacroListStore::writeArray(const QString &key, const QJsonArray &array)
{
    return writeDocument(key, QJsonDocument(array));
}

bool MacroListStore::writeObject(const QString &key, const QJsonObject &object)
{
    return writeDocument(key, QJsonDocument(object));
}

void MacroListStore::remove(const QString &key)
{
    if (!mayReplace(key))
        return;
    const auto settings = Settings::open();
    settings->remove(key);
    settings->sync();
}
