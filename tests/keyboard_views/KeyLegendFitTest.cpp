// Every key legend the drawn key pictures show fits inside its key, in
// both languages: a legend too wide for its key is broken at its spaces or
// drawn smaller, never cut by the key's edges ("ommand", "age Up").

#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "platform/Localizer.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

TEST(KeyLegendFit, EveryLegendFitsItsKeyInBothLanguages)
{
    const KeyLayoutTable tables[] = {KeyLayoutTable::Standard, KeyLayoutTable::UK,      KeyLayoutTable::German,
                                     KeyLayoutTable::French,   KeyLayoutTable::Spanish, KeyLayoutTable::Compact,
                                     KeyLayoutTable::Default};
    QFont font;
    font.setPixelSize(9);
    int checked = 0;
    for (const char *language : {"en", "zh-Hans"}) {
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        for (KeyLayoutTable table : tables) {
            for (int i = 0; i < keyConfigCount; ++i) {
                const KeyLayoutInfo info = keyLayoutInfoAt(table, i);
                if (info.frame.isNull() || info.label.isEmpty())
                    continue;
                const QRectF box = keyLegendBox(info.frame);
                const KeyLegend fitted = fitKeyLegend(keyCapLegend(table, i), font, box.size());
                const QFontMetricsF fm(fitted.font);
                for (const QString &line : fitted.text.split(QLatin1Char('\n')))
                    EXPECT_LE(fm.horizontalAdvance(line), box.width() + 0.5)
                        << language << " table " << int(table) << ": \"" << line.toStdString() << "\" of \""
                        << info.label.toStdString() << "\" in " << box.width();
                ++checked;
            }
        }
    }
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_GT(checked, 0);
}

TEST(KeyLegendFit, AWideLegendBreaksAtItsSpacesBeforeItShrinks)
{
    QFont font;
    font.setPixelSize(9);
    const QFontMetricsF fm(font);
    const QSizeF box(fm.horizontalAdvance(QStringLiteral("Down")) + 2, 3 * fm.lineSpacing());
    const KeyLegend broken = fitKeyLegend(QStringLiteral("Page Down"), font, box);
    EXPECT_EQ(broken.text, QStringLiteral("Page\nDown"));
    EXPECT_EQ(broken.font.pixelSize(), 9);

    // One line of room: the words stay on one line, drawn smaller.
    const KeyLegend smaller = fitKeyLegend(QStringLiteral("Page Down"), font, QSizeF(box.width(), fm.lineSpacing()));
    EXPECT_EQ(smaller.text, QStringLiteral("Page Down"));
    EXPECT_LT(smaller.font.pixelSize(), 9);

    // A legend that fits is left as it is.
    const KeyLegend plain = fitKeyLegend(QStringLiteral("Tab"), font, box);
    EXPECT_EQ(plain.text, QStringLiteral("Tab"));
    EXPECT_EQ(plain.font.pixelSize(), 9);
}

// The super keys' legends keep their words whole on their caps, in both
// languages: the short name over the number, each line within the cap
// (not "Super" over "key 2", nor "超级" over "按键2").
TEST(KeyLegendFit, SuperKeyLegendsKeepTheirWordsWhole)
{
    QFont font;
    font.setPixelSize(9);
    for (const char *language : {"en", "zh-Hans"}) {
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        for (KeyLayoutTable table : {KeyLayoutTable::Default, KeyLayoutTable::Standard, KeyLayoutTable::Compact}) {
            for (KeyConfig key : {KeyConfig::k_SuperA, KeyConfig::k_SuperB}) {
                const int i = keyIndex(key);
                const KeyLayoutInfo info = keyLayoutInfoAt(table, i);
                if (info.frame.isNull())
                    continue;
                const QString legend = keyCapLegend(table, i);
                const QRectF box = keyLegendBox(info.frame);
                const KeyLegend fitted = fitKeyLegend(legend, font, box.size());
                SCOPED_TRACE(std::string(language) + " table " + std::to_string(int(table)) + " \""
                             + fitted.text.toStdString() + "\" in " + std::to_string(box.width()));
                EXPECT_EQ(fitted.text, L(QStringLiteral("超级键")) + QLatin1Char('\n')
                                           + (key == KeyConfig::k_SuperA ? QLatin1Char('1') : QLatin1Char('2')));
                const QFontMetricsF fm(fitted.font);
                EXPECT_LE(fm.lineSpacing() * 2, box.height());
                for (const QString &line : fitted.text.split(QLatin1Char('\n')))
                    EXPECT_LE(fm.horizontalAdvance(line), box.width() + 0.5) << line.toStdString();
            }
        }
    }
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}
