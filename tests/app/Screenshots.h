#pragma once

// The screenshot test's fixture. A family's pages join the screenshot test
// from its folder: a file src/models/<model>/tests/<Model>Screenshots.cpp
// (compiled into the shell's tests, not the family's own test program) holds
// `TEST_P(Screenshots, ...)` cases that plug its emulator, open its pages
// from the carousel and `save` them; each runs in English and in Chinese.

#include "PicturePlaces.h"
#include "ShellHarness.h"
#include "support/TextContrast.h"
#include "TextFit.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/RootVC.h"
#include "kit/KImageView.h"
#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

// Renders the running shell's main pages with emulated devices into the test
// output folder, for a person to look at. Each render also checks that the
// home page's device picture was found and that its texts are neither cut
// nor too faint to read (4.5:1), and each test checks that every picture its
// pages asked to draw is in the resources.
class Screenshots : public VirtualTimeTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        kitForgetMissingImageNames();
        registerLegacyReceiverPages();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        Localizer::instance()->setLanguage(QString::fromLatin1(GetParam()));
        h->settle();
        Localizer::instance()->takeUntranslatedKeys();
    }
    void TearDown() override
    {
        h.reset();
        const QStringList untranslated = Localizer::instance()->takeUntranslatedKeys();
        EXPECT_TRUE(untranslated.isEmpty()) << "no English text for: " << untranslated.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(kitMissingImageNames().isEmpty())
            << "pictures missing: " << kitMissingImageNames().join(QStringLiteral(", ")).toStdString();
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }

    void plug(const QString &emulator)
    {
        h->plug(h->makeDevice(emulator));
        h->settle();
    }

    // Saves what `w` shows (in Chinese under a name of its own) and checks
    // that none of its labels is cut and that every text reads against what
    // is drawn behind it.
    void save(QWidget *w, const QString &name)
    {
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString language = QString::fromLatin1(GetParam());
        const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-zh");
        if (language == QLatin1String("en")) {
            const QStringList chinese = chineseTexts(w);
            EXPECT_TRUE(chinese.isEmpty()) << name.toStdString() << " shows Chinese in English:\n"
                                           << chinese.join(QLatin1Char('\n')).toStdString();
        }
        const QStringList cut = overflowingLabels(w);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " in " << language.toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        const QStringList dim = lowContrastTexts(w, image);
        EXPECT_TRUE(dim.isEmpty()) << name.toStdString() << " in " << language.toStdString()
                                   << ", text under 4.5:1:\n"
                                   << dim.join(QLatin1Char('\n')).toStdString();
        keepShot(image, QStringLiteral("screenshot-") + name + suffix + QStringLiteral(".png"));
    }

    RootVC *home() const { return h->home(); }

    // --- Window sizes -----------------------------------------------------
    // The page on top: the home page's child page, its child, and so on.
    BaseVC *shownPage() const
    {
        BaseVC *page = home();
        while (page && page->currentChildViewController)
            page = page->currentChildViewController.data();
        return page;
    }
    // The window sizes every page is checked at: the smallest the program
    // supports, a common laptop's and a full-HD screen's.
    static QList<QSize> windowSizes() { return {QSize(1024, 640), QSize(1280, 800), QSize(1920, 1080)}; }

    // Renders the window once in each of windowSizes() ("<name>-1024x640",
    // "<name>-1280x800", "<name>-1920x1080") and checks at each that no
    // label is cut, no widget of the shown page reaches outside it, no
    // button shows an empty face and no text is drawn over another text or
    // a control; up to 1280 x 800 every
    // text reads (4.5:1) and in the large window the page's content stands
    // in the middle. The window gets its size back.
    void saveInEveryWindowSize(const QString &name)
    {
        const QSize before = h->window()->size();
        const QString language = QString::fromLatin1(GetParam());
        for (const QSize &size : windowSizes()) {
            const QString sized = name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(sized.toStdString());
            h->window()->resize(size);
            h->settle();
            if (size.width() < 1920) {
                save(h->window(), sized);
            } else {
                // Its contrast is that of the same widgets, checked at the
                // smaller sizes.
                const QStringList cut = overflowingLabels(h->window());
                EXPECT_TRUE(cut.isEmpty()) << sized.toStdString() << " in " << language.toStdString() << ":\n"
                                           << cut.join(QLatin1Char('\n')).toStdString();
                if (BaseVC *page = shownPage()) {
                    const QString off = offCentreContent(page, home());
                    EXPECT_TRUE(off.isEmpty()) << sized.toStdString() << " is not centred: " << off.toStdString();
                }
            }
            if (BaseVC *page = shownPage()) {
                const QStringList out = cutOffWidgets(page);
                EXPECT_TRUE(out.isEmpty()) << sized.toStdString() << " in " << language.toStdString() << ":\n"
                                           << out.join(QLatin1Char('\n')).toStdString();
            }
            const QStringList versions = repeatedVersionLabels(h->window());
            EXPECT_TRUE(versions.isEmpty()) << sized.toStdString() << ", the version shown twice:\n"
                                            << versions.join(QLatin1Char('\n')).toStdString();
            const QStringList over = overlappingTexts(h->window());
            EXPECT_TRUE(over.isEmpty()) << sized.toStdString() << " in " << language.toStdString()
                                        << ", drawn over each other:\n"
                                        << over.join(QLatin1Char('\n')).toStdString();
            // What lies over a picture lies on it as drawn, also at 150 %.
            for (double scale : {1.0, 1.5}) {
                const QStringList off = hoverAreasOffTheirPictures(h->window())
                                        + mouseLinesOffTheirPicture(h->window(), scale);
                EXPECT_TRUE(off.isEmpty()) << sized.toStdString() << " at " << scale * 100 << " %, off its picture:\n"
                                           << off.join(QLatin1Char('\n')).toStdString();
            }
            const QStringList empty = emptyControls(h->window());
            EXPECT_TRUE(empty.isEmpty()) << sized.toStdString() << " in " << language.toStdString() << ":\n"
                                         << empty.join(QLatin1Char('\n')).toStdString();
            if (size.width() >= 1920) {
                const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-zh");
                keepShot(h->window(), QStringLiteral("screenshot-") + sized + suffix + QStringLiteral(".png"));
            }
        }
        h->window()->resize(before);
        h->settle();
    }

    // A tab or panel shown on its own `host`, in the room a function page
    // gives its tabs in each of windowSizes() (the window less the page's
    // tab bar): rendered once a size ("<name>-<size>"), nothing cut or
    // reaching outside, no empty button, no text drawn over another text or
    // a control.
    void saveHostInEverySize(QWidget *host, QWidget *content, const QString &name)
    {
        const QSize before = host->size();
        const QString language = QString::fromLatin1(GetParam());
        for (const QSize &size : windowSizes()) {
            const QString sized = name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(sized.toStdString());
            host->resize(size.width(), size.height() - tabBarHeight);
            content->setGeometry(host->rect());
            h->settle();
            const QStringList wrong = overflowingLabels(host) + cutOffWidgets(content) + overlappingTexts(host)
                                      + emptyControls(host) + hoverAreasOffTheirPictures(host)
                                      + mouseLinesOffTheirPicture(host, 1.0);
            EXPECT_TRUE(wrong.isEmpty()) << sized.toStdString() << " in " << language.toStdString() << ":\n"
                                         << wrong.join(QLatin1Char('\n')).toStdString();
            const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-zh");
            keepShot(host, QStringLiteral("screenshot-") + sized + suffix + QStringLiteral(".png"));
        }
        host->resize(before);
        content->setGeometry(host->rect());
        h->settle();
    }
    // What a function page's back button and tab bar take of the window's
    // height.
    static constexpr int tabBarHeight = 80;

    std::unique_ptr<ShellHarness> h;
};
