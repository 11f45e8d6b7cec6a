// Every key legend the drawn key pictures show fits inside its key, in
// both languages: a legend too wide for its key is broken at its spaces or
// drawn smaller, never cut by the key's edges ("ommand", "age Up").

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
                QString legend = info.label;
                legend.replace(QStringLiteral("VV"), QStringLiteral("\n"));
                const QRectF box = keyLegendBox(info.frame);
                const KeyLegend fitted = fitKeyLegend(legend, font, box.size());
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
