#pragma once

// What every keyboard picture drawn from a layout table must hold at the
// size it is shown: each key once, no key's rectangle over another's, every
// legend inside its key, each line within the key's width by the font's
// metrics, and no word of the legend cut or left out. A failure names the
// keys.

#include "keyboard/KeyCatalogue.h"
#include "keyboard/views/KeyLayoutPicture.h"

#include <QFontMetricsF>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace keypicturechecks {

inline std::string keyName(KeyConfig key) { return keyConfigName(key).toStdString(); }

// The words of a legend, "|" between them: runs of characters between
// spaces and line breaks, a run of Chinese characters a word of its own, so
// that a break inside a word shows.
inline std::string legendWords(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool han = c.script() == QChar::Script_Han;
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.endsWith(u'|'))
                out += u'|';
            continue;
        }
        if (i > 0 && !text.at(i - 1).isSpace() && han != (text.at(i - 1).script() == QChar::Script_Han))
            out += u'|';
        out += c;
    }
    if (out.endsWith(u'|'))
        out.chop(1);
    return out.toStdString();
}

inline void expectKeysApartWithWholeLegends(const KeyLayoutPicture &picture)
{
    const QList<KeyConfig> keys = picture.keys();
    EXPECT_FALSE(keys.isEmpty());
    EXPECT_EQ(QSet<KeyConfig>(keys.begin(), keys.end()).size(), keys.size()) << "a key is drawn twice";
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(picture.keyRect(keys[i]).intersects(picture.keyRect(keys[j])))
                << keyName(keys[i]) << " and " << keyName(keys[j]) << " overlap";
    ASSERT_TRUE(picture.drawsLegends());
    for (KeyConfig key : keys) {
        const auto legend = picture.legendOf(key);
        ASSERT_TRUE(legend) << keyName(key);
        QString label = keyLayoutInfo(picture.layoutTable(), key).label;
        label.replace(QStringLiteral("VV"), QStringLiteral(" "));
        EXPECT_EQ(legendWords(legend->text), legendWords(label)) << keyName(key);
        const QFontMetricsF fm(legend->font);
        const QStringList lines = legend->text.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), legend->box.width() + 0.5)
                << '"' << line.toStdString() << "\" of " << keyName(key);
        EXPECT_LE(fm.height() * lines.size(), legend->box.height() + 0.5) << keyName(key);
        EXPECT_TRUE(picture.keyRect(key).contains(picture.toWidget().mapRect(legend->box))) << keyName(key);
    }
}

} // namespace keypicturechecks
