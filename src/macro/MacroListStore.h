#pragma once

#include "macro/MacroJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// One stored macro list: the JSON text of the whole list in one settings
// entry, read, changed and written back whole by every store operation.
//
// A stored list that does not decode is never lost: its bytes are copied
// aside to "<key>.unreadable" (or "<key>.unreadable.2", ... when an earlier,
// different copy is already there), the list reads as empty and the user is
// told (StoreNotice: one message for everything set aside together, every
// store of every model) and unreadableListSetAside() is emitted. A later save then writes over the
// entry itself, while the copy stays for recovery. When the copy cannot be
// made, the entry is left as it is: saves and removals of that list are
// refused until a copy succeeds, and the user is told (StoreNotice) and
// unreadableListNotKeptAside() is emitted.
class MacroListStore : public QObject
{
    Q_OBJECT
public:
    static MacroListStore *instance();

    // The stored list's JSON array; an empty array when nothing is stored or
    // the stored value does not decode (after it has been set aside).
    // `validate` decodes the whole array and returns an error text on the
    // first element that does not decode.
    QJsonArray readArray(const QString &key,
                         const std::function<QString(const QJsonArray &)> &validate);
    // Writes the whole list; false (and the entry unchanged) on failure.
    bool writeArray(const QString &key, const QJsonArray &array);
    // The same for an entry holding one JSON object: an empty object when
    // nothing is stored or the stored value was set aside.
    QJsonObject readObject(const QString &key, const std::function<QString(const QJsonObject &)> &validate);
    bool writeObject(const QString &key, const QJsonObject &object);
    void remove(const QString &key);

    // The key of the n-th copy set aside for `key` (n from 1).
    static QString asideKeyFor(const QString &key, int n);

    // Makes every copy aside fail, as a settings store that cannot be
    // written would (for the tests of that path).
    void setAsideFailsForTesting(bool fails) { m_asideFails = fails; }

signals:
    // A stored list under `key` could not be read; its bytes are kept under
    // `asideKey`. `reason` says what did not decode.
    void unreadableListSetAside(const QString &key, const QString &asideKey, const QString &reason);
    // A stored list under `key` could not be read and no copy of it could be
    // kept aside: it stays in place, and is not overwritten.
    void unreadableListNotKeptAside(const QString &key, const QString &reason);

private:
    MacroListStore() = default;
    // False when the copy could not be made.
    bool setAside(const QString &key, const QVariant &raw, const QString &reason);
    // Whether `key` may be written: not while it holds an unreadable list
    // that has not been kept aside (tried again here).
    bool mayReplace(const QString &key);
    // The stored JSON document, or nothing (absent, or set aside for not
    // being JSON of the kind wanted).
    std::optional<QJsonDocument> readDocument(const QString &key, bool array);
    bool writeDocument(const QString &key, const QJsonDocument &doc);

    QHash<QString, QString> m_notKeptAside; // key -> why it did not decode
    bool m_asideFails = false;
};

// Reads and decodes the list stored under `key` (empty when absent or set
// aside as unreadable).
template <typename T>
QList<T> readMacroList(const QString &key)
{
    const QJsonArray array = MacroListStore::instance()->readArray(key, [](const QJsonArray &a) {
        auto d = decodeJsonList<T>(a, QStringLiteral("entry"));
        return d ? QString() : d.error();
    });
    auto d = decodeJsonList<T>(array, QStringLiteral("entry"));
    return d ? *d : QList<T>();
}
