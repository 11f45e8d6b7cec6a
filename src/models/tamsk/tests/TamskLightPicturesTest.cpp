// The Tamsk keyboard's pictures on its light tab: the per-key grid shows
// every key of the keyboard's layout (function row and navigation keys
// included) once, no key over another, every legend inside its key with no
// word cut, in both languages, in the smallest and a large window and with
// the desktop's font at 150 %; each key in the colour the keyboard holds
// for it. The preset half shows the keyboard's picture from the same
// layout, lit as the effect lights it.

#include "models/tamsk/tests/TamskKeyboardPagesFixture.h"
#include "models/tamsk/tests/TamskColourBlock.h"

#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightKeyGrid.h"
#include "kit/KScrollBars.h"
#include "kit/LightRows.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "platform/Localizer.h"
#include "support/KeyPictureChecks.h"

#include <QFontMetricsF>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using K = KeyConfig;

class TamskLightPictures : public TamskKeyboardPages
{
protected:
    // The function page on the light tab, its per-key half shown.
    SNorrowKBFunctionVC *openCustomLight()
    {
        auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")), FunctionType::light);
        if (!page)
            return nullptr;
        page->lightView->lightView()->customTabPressed();
        settle(2000);
        return page;
    }
    static LightKeyGrid *gridOf(SNorrowKBFunctionVC *page) { return page->lightView->singlelightView()->keyGrid(); }
    // Every key the layout places (the key picture's keys), catalogue order.
    static QList<K> layoutKeys()
    {
        QList<K> out;
        for (int i = 0; i < keyConfigCount; ++i)
            if (const auto key = keyConfigAt(i); key && !keyLayoutInfoAt(KeyLayoutTable::Compact, i).frame.isNull())
                out.append(*key);
        return out;
    }
    // The words of a legend, "|" between them, so that a line break inside
    // a word shows.
    static std::string words(const QString &text) { return keypicturechecks::legendWords(text); }
    // What is drawn a few pixels inside the key's corner, clear of its
    // legend and outline.
    static QColor drawnColour(LightKeyGrid *grid, K key)
    {
        const QImage image = grid->grab().toImage();
        const QPointF at = grid->keyRect(key).topLeft() + QPointF(4, 4);
        return image.pixelColor((at * image.devicePixelRatio()).toPoint());
    }
};

// The keys and their legends, checked in each language and window size and
// with a large desktop font.
TEST_F(TamskLightPictures, TheGridHasEveryKeyOnceApartWithWholeLegendsInside)
{
    auto *page = openCustomLight();
    ASSERT_NE(page, nullptr);
    LightKeyGrid *grid = gridOf(page);
    ASSERT_TRUE(grid->isVisible());

    const QList<K> expected = layoutKeys();
    // The keys that went missing once: the function row, the navigation
    // block and Fn.
    for (K k : {K::k_Esc, K::k_F1, K::k_F5, K::k_F12, K::k_Prtsc, K::k_scrollLock, K::k_Fn, K::k_Insert, K::k_Home,
                K::k_PgUp, K::k_Delete, K::k_End, K::k_PgDn, K::k_Up, K::k_Left, K::k_Down, K::k_Right})
        EXPECT_TRUE(expected.contains(k)) << int(k);
    EXPECT_EQ(grid->keys(), expected);
    // The panel beside it scrolls with the program's own bars.
    auto *panel = page->lightView->singlelightView()->findChild<QScrollArea *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->verticalScrollBar()->styleSheet(), KScrollBars::styleSheet());

    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSizeF(desktopFont.pointSizeF() * 1.5);
    struct Case {
        const char *language;
        QSize page;
        bool largeFont;
    };
    const Case cases[] = {{"en", {1024, 620}, false},     {"zh-Hans", {1024, 620}, false},
                          {"en", {1920, 1060}, false},    {"zh-Hans", {1920, 1060}, false},
                          {"en", {1024, 620}, true},      {"zh-Hans", {1024, 620}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.page.width() << "x" << c.page.height()
                                        << (c.largeFont ? " font at 150 %" : ""));
        Localizer::instance()->setLanguage(QString::fromLatin1(c.language));
        QApplication::setFont(c.largeFont ? large : desktopFont);
        page->resize(c.page);
        settle();
        ASSERT_TRUE(grid->drawsLegends());
        const QList<K> keys = grid->keys();
        for (int i = 0; i < keys.size(); ++i)
            for (int j = i + 1; j < keys.size(); ++j)
                EXPECT_FALSE(grid->keyRect(keys[i]).intersects(grid->keyRect(keys[j])))
                    << int(keys[i]) << " and " << int(keys[j]);
        for (K key : keys) {
            const auto legend = grid->legendOf(key);
            ASSERT_TRUE(legend) << int(key);
            QString label = keyLayoutInfo(KeyLayoutTable::Compact, key).label;
            label.replace(QStringLiteral("VV"), QStringLiteral(" "));
            // Every word whole, in its order, nothing left out.
            EXPECT_EQ(words(legend->text), words(label)) << label.toStdString();
            const QFontMetricsF fm(legend->font);
            const QStringList lines = legend->text.split(QLatin1Char('\n'));
            for (const QString &line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), legend->box.width() + 0.5)
                    << '"' << line.toStdString() << "\" of " << label.toStdString();
            EXPECT_LE(fm.height() * lines.size(), legend->box.height() + 0.5) << label.toStdString();
            EXPECT_TRUE(grid->keyRect(key).contains(grid->toWidget().mapRect(legend->box))) << label.toStdString();
        }
    }
    QApplication::setFont(desktopFont);
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

// The colours the keyboard holds are drawn on their keys (a key of the
// function row, of the navigation block, the space bar); a colour given on
// the grid reaches the keyboard at the key's LED and is drawn there.
TEST_F(TamskLightPictures, EachKeyIsDrawnInTheColourTheKeyboardHolds)
{
    const QColor red(0xFF, 0, 0), green(0, 0xC0, 0), blue(0x20, 0x40, 0xFF);
    keyboard->setColourBlock(tamskColourBlock({{K::k_F5, red}, {K::k_Home, green}, {K::k_SpaceBar, blue}}));
    auto *page = openCustomLight();
    ASSERT_NE(page, nullptr);
    LightKeyGrid *grid = gridOf(page);
    for (const auto &[key, colour] : {std::pair{K::k_F5, red}, {K::k_Home, green}, {K::k_SpaceBar, blue}}) {
        EXPECT_EQ(grid->keyColor(key), colour) << int(key);
        EXPECT_EQ(drawnColour(grid, key), colour) << int(key);
    }
    EXPECT_EQ(grid->keyColorText(K::k_F12), QStringLiteral("#000000"));

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->keyRect(K::k_F12).center().toPoint());
    page->lightView->singlelightView()->swatchPressed(0);
    settle(3000);
    const QColor swatch(KeyboardLightParts::swatchColours().at(0));
    const int led = 9 + 3 * keyLayoutInfo(KeyLayoutTable::Compact, K::k_F12).position;
    const QByteArray held = keyboard->colourBlock();
    ASSERT_EQ(held.size(), tamskColourBlock({}).size());
    EXPECT_EQ(QColor(quint8(held.at(led)), quint8(held.at(led + 1)), quint8(held.at(led + 2))), swatch);
    EXPECT_EQ(grid->keyColor(K::k_F12), swatch);
    EXPECT_EQ(drawnColour(grid, K::k_F12), swatch);
    // The other keys keep what they held.
    EXPECT_EQ(grid->keyColor(K::k_F5), red);
}

// The preset half: the keyboard's picture from the same layout as the grid,
// beside the panels and over none of them, lit white for the fixed and the
// breathing effect (at its brightness), unlit for off.
TEST_F(TamskLightPictures, ThePresetHalfShowsTheKeyboardLitAsTheEffect)
{
    auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")), FunctionType::light);
    ASSERT_NE(page, nullptr);
    SNorrowKBCombineLightView *light = page->lightView->lightView();
    KeyLayoutPicture *picture = light->presetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->keys(), gridOf(page)->keys());

    for (QSize size : {QSize(1024, 620), QSize(1100, 720), QSize(1920, 1060)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        page->resize(size);
        settle();
        ASSERT_TRUE(picture->isVisible());
        const QWidget *left = light->effectRow()->parentWidget();
        EXPECT_FALSE(picture->geometry().intersects(left->geometry()));
        EXPECT_FALSE(picture->geometry().intersects(light->rightPanel()->geometry()));
        EXPECT_TRUE(light->rect().contains(picture->geometry()));
    }

    const auto effect = [&](LED_THEME_TYPE type) {
        light->effectChosen(light->numberOfEffect(type));
        settle(1000);
    };
    effect(LED_THEME_TYPE::SINGLE);
    light->brightnessChanged(1.0);
    settle(1000);
    EXPECT_EQ(picture->keyColorText(K::k_F1), QStringLiteral("#ffffff"));
    EXPECT_EQ(picture->keyColorText(K::k_PgDn), QStringLiteral("#ffffff"));
    effect(LED_THEME_TYPE::BREATHING);
    light->brightnessChanged(0.5);
    settle(1000);
    EXPECT_EQ(picture->keyColorText(K::k_A), QStringLiteral("#7f7f7f"));
    effect(LED_THEME_TYPE::NONE);
    EXPECT_EQ(picture->keyColorText(K::k_A), QStringLiteral("#000000"));
}

} // namespace

namespace {

// A stored profile's per-key colours kept from before the keyboard's block
// had its 92 LEDs (72, 216 colour bytes) are shown on their keys and kept
// when another key is given a colour.
TEST_F(TamskLightPictures, AStoredProfilesShorterColoursAreShownAndKept)
{
    KSaveKeyData::shared().isNeedSync = false;
    const QColor red(0xFF, 0, 0);
    Decoded<LEDCustomTheme> full =
        LEDCustomTheme::fromBytes(tamskColourBlock({{K::k_A, red}}), PavlinType::K_TamskKB);
    ASSERT_TRUE(full);
    LEDCustomTheme old = *full;
    old.color = old.color.left(3 * 72);
    LightDataManager::shared().addTheme(old, QStringLiteral("Work"));

    auto *page = openCustomLight();
    ASSERT_NE(page, nullptr);
    LightKeyGrid *grid = gridOf(page);
    EXPECT_EQ(grid->keyColor(K::k_A), red);

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->keyRect(K::k_F1).center().toPoint());
    page->lightView->singlelightView()->swatchPressed(0);
    settle(2000);
    const QColor swatch(KeyboardLightParts::swatchColours().at(0));
    const auto stored = LightDataManager::shared().loadTheme(QStringLiteral("Work"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->color.size(), 3 * LEDCustomTheme::colourKeyCount(PavlinType::K_TamskKB));
    const auto storedColour = [&](K key) {
        const int at = 3 * keyLayoutInfo(KeyLayoutTable::Compact, key).position;
        return QColor(quint8(stored->color.at(at)), quint8(stored->color.at(at + 1)), quint8(stored->color.at(at + 2)));
    };
    EXPECT_EQ(storedColour(K::k_A), red);
    EXPECT_EQ(storedColour(K::k_F1), swatch);
    EXPECT_EQ(grid->keyColor(K::k_A), red);
    EXPECT_EQ(grid->keyColor(K::k_F1), swatch);
    LightDataManager::shared().themeData.clear();
}

} // namespace
