/*
 * Renders the gallery's sections to PNG files in English and Chinese and fails on text with too
 * little contrast, then drives the gallery window through a language switch and back. The language
 * is state shared by the whole process, so the tests set it before they build widgets, and the
 * fixture puts English back afterwards.
 */
#include "Gallery.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include "platform/Localizer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QPixmap>
#include <QRegularExpression>
#include <memory>

namespace {

QString fileNameFor(const QString &section, const QString &suffix)
{
    // Each run of other characters becomes one dash: "Keys & Lights" gives
    // gallery-keys-lights.png. Names that differ only in such characters share a file, and the
    // later section overwrites the earlier.
    QString name = section.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return QStringLiteral("gallery-") + name + suffix + QStringLiteral(".png");
}

class GalleryLanguages : public ::testing::TestWithParam<const char *>
{
protected:
    // Runs after a fatal assertion too, so a failed Chinese run does not leave its language to the
    // next test.
    void TearDown() override { Localizer::instance()->setLanguage(QStringLiteral("en")); }
};

// Every registered section renders to a PNG a person can review, in each
// interface language ("-zh" after the Chinese ones' names), and every text
// it shows reads at 4.5:1 or more against what is drawn behind it.
TEST_P(GalleryLanguages, RendersEverySectionToPng)
{
    const QString language = QString::fromLatin1(GetParam());
    // Must come before the factories run, so that the widgets are built with the texts of this
    // language.
    Localizer::instance()->setLanguage(language);
    const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-zh");
    const QList<GallerySectionInfo> sections = Gallery::sections();
    ASSERT_FALSE(sections.isEmpty());
    const QDir out(testOutputDir());
    for (const GallerySectionInfo &s : sections) {
        std::unique_ptr<QWidget> w(s.factory());
        ASSERT_NE(w, nullptr) << s.name.toStdString();
        w->adjustSize();
        w->show();
        // Lets the events queued by show() run before the picture is taken; the second call can
        // pick up work queued during the first.
        QApplication::processEvents();
        QApplication::processEvents();
        const QPixmap shot = w->grab();
        EXPECT_FALSE(shot.isNull()) << s.name.toStdString();
        const QString path = out.filePath(fileNameFor(s.name, suffix));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // Measures the same picture that was saved, while the widget is still alive to be searched
        // for its texts.
        const QStringList dim = lowContrastTexts(w.get(), shot.toImage());
        EXPECT_TRUE(dim.isEmpty()) << s.name.toStdString() << " in " << language.toStdString()
                                   << ", text under 4.5:1:\n"
                                   << dim.join(QLatin1Char('\n')).toStdString();
    }
}

// Test names may not contain a dash, so "zh-Hans" needs a name of its own. A third language would
// also come out as "Chinese", and names must be unique.
INSTANTIATE_TEST_SUITE_P(Languages, GalleryLanguages, ::testing::Values("en", "zh-Hans"),
                         [](const auto &info) { return std::string(info.param) == "en" ? "English" : "Chinese"; });

// The gallery program's language button builds every section again in the
// other language and keeps the chosen one.
TEST(Gallery, TheWindowSwitchesLanguage)
{
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    std::unique_ptr<QWidget> window(Gallery::makeWindow());
    auto *list = window->findChild<QListWidget *>();
    auto *stack = window->findChild<QStackedWidget *>();
    auto *language = window->findChild<QPushButton *>();
    ASSERT_TRUE(list && stack && language);
    const int count = list->count();
    // Needs at least three sections. A row other than the first shows that the rebuild keeps the
    // selection.
    list->setCurrentRow(2);
    language->click();
    EXPECT_EQ(Localizer::instance()->language(), QStringLiteral("zh-Hans"));
    // The pointers were found before the click, so the window has to refill the same list and
    // stack, not replace them.
    EXPECT_EQ(list->count(), count);
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(stack->currentIndex(), 2);
    // The button names the language that a click would switch to, not the current one.
    EXPECT_EQ(language->text(), QStringLiteral("English"));
    language->click();
    EXPECT_EQ(Localizer::instance()->language(), QStringLiteral("en"));
    EXPECT_EQ(language->text(), QStringLiteral("中文"));
}

TEST(Gallery, SectionsComeInNameOrder)
{
    const QList<GallerySectionInfo> sections = Gallery::sections();
    // Equal names pass, as does a list of one or none. QString compares by character code, so
    // capitals sort before small letters.
    for (qsizetype i = 1; i < sections.size(); ++i)
        EXPECT_LE(sections[i - 1].name, sections[i].name);
}

} // namespace
