/*
 * Turns one server firmware entry into the strings and colours that the views show. The functions
 * keep no state, so calling them again after a language change gives fresh text. tagKey() hands
 * back a key that the caller must translate, while releaseDateText() does its lookup itself. The
 * tag test and the printed version share one number parser, so they agree on what counts as a
 * number.
 */
#include "models/quessa_mouse/views/QuessaMouseFirmwareTexts.h"

#include "kit/ColorUtils.h"
#include "platform/Localizer.h"

#include <QStringList>
#include <cmath>

namespace QuessaMouseFirmwareTexts {

namespace {

std::optional<double> wholeNumber(const std::optional<QString> &text)
{
    // front() needs a non-empty string, so emptiness is tested first.
    if (!text || text->isEmpty() || text->front().isSpace())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(*text, &ok);
    // Text such as "1.2.3" fails to parse as one number; "inf" and "nan" are stopped by the finite
    // check.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

Tag tagOfUpdateType(qint64 updateType)
{
    switch (updateType) {
    case 2: return Tag::optional;
    case 3: return Tag::normal;
    case 4: return Tag::urgent;
    default: return Tag::recommended;
    }
}

Tag tagOf(const FirmwareListModel &entry, std::optional<double> currentVersion, bool isFirst)
{
    if (const auto v = wholeNumber(entry.fileVersion); v && currentVersion && std::abs(*v - *currentVersion) < 0.001)
        return Tag::current;
    // Without this range check an entry with type 0 further down the list would become recommended
    // through the default case, instead of optional.
    if (entry.update_type >= 1 && entry.update_type <= 4)
        return tagOfUpdateType(entry.update_type);
    return isFirst ? Tag::recommended : Tag::optional;
}

QString tagKey(Tag tag)
{
    switch (tag) {
    case Tag::urgent: return QStringLiteral("紧急");
    case Tag::normal: return QStringLiteral("普通");
    case Tag::optional: return QStringLiteral("可选");
    case Tag::recommended: return QStringLiteral("推荐");
    case Tag::current: return QStringLiteral("当前");
    }
    return {};
}

QColor tagColor(Tag tag)
{
    switch (tag) {
    case Tag::urgent: return colorFromHexString(QStringLiteral("#C84441"));
    case Tag::normal: return colorFromHexString(QStringLiteral("#F7BE5B"));
    case Tag::optional: return colorFromHexString(QStringLiteral("#3799B1"));
    case Tag::recommended: return colorFromHexString(QStringLiteral("#27AA77"));
    case Tag::current: return colorFromHexString(QStringLiteral("#CCCCCC"));
    }
    return {};
}

QString versionText(const std::optional<QString> &version)
{
    if (!version)
        return QStringLiteral("V0.00");
    // "1.5" becomes "V1.50", while "1.2.3" is no number and stays "V1.2.3".
    if (const auto v = wholeNumber(version))
        return QStringLiteral("V") + QString::asprintf("%.2f", *v);
    return QStringLiteral("V") + *version;
}

QString displayName(const FirmwareListModel &entry)
{
    QString name = entry.fileName.value_or(QString());
    name.remove(QStringLiteral("Boot"), Qt::CaseSensitive);
    return name;
}

QString releaseDateText(const FirmwareListModel &entry)
{
    // Skipping empty parts keeps a leading space from yielding an empty date.
    const QStringList parts = entry.createdAt.value_or(QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    return L(QStringLiteral("发布于 %1")).arg(parts.first());
}

QString releaseNotes(const FirmwareListModel &entry, bool english)
{
    const auto &first = english ? entry.readmeEn : entry.readme;
    const auto &second = english ? entry.readme : entry.readmeEn;
    // A text that is present but empty still wins; the other language steps in only for an absent
    // one.
    return first.value_or(second.value_or(QString()));
}

QString releaseNotesHtml(const QString &notes)
{
    QStringList lines;
    for (const QString &line : notes.split(QLatin1Char('\n'))) {
        const QString colour = line.startsWith(QChar(0x2022)) ? QStringLiteral("#999999") : QStringLiteral("#B0B0B0");
        // Both values go into one arg() call, so a "%1" inside the notes is not replaced.
        lines.append(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, line.toHtmlEscaped()));
    }
    return QStringLiteral("<div style=\"font-size:14px; line-height:140%\">") + lines.join(QStringLiteral("<br/>"))
           + QStringLiteral("</div>");
}

} // namespace QuessaMouseFirmwareTexts
