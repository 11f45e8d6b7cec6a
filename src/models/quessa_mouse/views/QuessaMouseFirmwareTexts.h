#pragma once

#include "update/FirmwareRecords.h"

#include <QColor>
#include <QString>
#include <optional>

// What the QuessaMouse firmware views show of one server entry: its tag,
// version text, display name, release-date text and release notes.
namespace QuessaMouseFirmwareTexts {

enum class Tag : quint8 { urgent = 0, normal = 1, optional = 2, recommended = 3, current = 4 };

// "当前" when `currentVersion` is within 0.001 of the entry's version (a
// number as a whole); else update_type 1–4; else "推荐" for the first entry
// and "可选" after.
Tag tagOf(const FirmwareListModel &entry, std::optional<double> currentVersion, bool isFirst);
// The tag from update_type alone (the update dialog never shows "当前").
Tag tagOfUpdateType(qint64 updateType);
// The pill's text (a string-table key) and colour.
QString tagKey(Tag tag);
QColor tagColor(Tag tag);

// "V" and the version with two decimals when it is a number as a whole,
// "V" and the text as it stands otherwise, "V0.00" when absent.
QString versionText(const std::optional<QString> &version);
// The file name without "Boot" (case-sensitive); empty when absent.
QString displayName(const FirmwareListModel &entry);
// "发布于 " and the date part of createdAt, looked up as one key; empty
// when there is no date.
QString releaseDateText(const FirmwareListModel &entry);
// The notes in the interface language first (`english`), the other one
// when it is absent.
QString releaseNotes(const FirmwareListModel &entry, bool english);
// The notes as rich text, one line each: "•" lines #999999, others #B0B0B0
// (shown as text, never as markup).
QString releaseNotesHtml(const QString &notes);

} // namespace QuessaMouseFirmwareTexts
