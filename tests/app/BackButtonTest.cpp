// Every page with a back button, opened as the user opens it, in the
// smallest window and drawn at 100 % and at 150 %: a click where the
// button's word is drawn, and one where its chevron is drawn, reaches the
// button (nothing lies over it) and goes back.

#include "ShellPages.h"

#include "kit/BaseButton.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace {

// A back button and the two places on it a user aims at.
struct BackParts {
    QWidget *button = nullptr;
    QWidget *word = nullptr;
    QWidget *chevron = nullptr; // none on a plain push button
};

bool backTitle(const QString &text)
{
    const QString t = text.trimmed();
    return t == L(QStringLiteral("返回")) || t == L(QStringLiteral("主页")) || t == L(QStringLiteral("app.back"));
}

// The back button of the page shown: a back button made for it (the one
// made last lies on top: a chooser's over its page's), else a push button
// or a kit button titled so (a button of the page's content that says
// "Back", a mouse button's job, is none).
std::optional<BackParts> backButtonOf(BaseVC *page)
{
    const QList<KBackTextImgButton *> backs = page->findChildren<KBackTextImgButton *>();
    for (auto it = backs.rbegin(); it != backs.rend(); ++it)
        if ((*it)->isVisible() && backTitle((*it)->textField->text()))
            return BackParts{*it, (*it)->textField, (*it)->imageView};
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->isVisible() && backTitle(b->text()))
            return BackParts{b, b, nullptr};
    for (KTitleButton *b : page->findChildren<KTitleButton *>())
        if (b->isVisible() && backTitle(b->textField->text()))
            return BackParts{b, b->textField, nullptr};
    return std::nullopt;
}

// The centre of what `part` draws in `grab` (the window drawn at `scale`),
// in the window's points: the box of the pixels inside the part that
// differ from its corner (the ground it is drawn on). None when it draws
// nothing there.
std::optional<QPoint> drawnCentre(const QImage &grab, double scale, QWidget *window, QWidget *part)
{
    const QRect r(part->mapTo(window, QPoint(0, 0)), part->size());
    const QRect px(QPoint(int(r.left() * scale), int(r.top() * scale)),
                   QPoint(int((r.right() + 1) * scale) - 1, int((r.bottom() + 1) * scale) - 1));
    const QRect inside = px.intersected(grab.rect());
    if (inside.isEmpty())
        return std::nullopt;
    const QRgb ground = grab.pixel(inside.topLeft());
    QRect box;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = grab.pixel(x, y);
            if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
                    + std::abs(qBlue(c) - qBlue(ground))
                > 90)
                box |= QRect(x, y, 1, 1);
        }
    if (box.isEmpty())
        return std::nullopt;
    const QPointF centre = QRectF(box).center() / scale;
    return QPoint(int(centre.x()), int(centre.y()));
}

} // namespace

class BackButtons : public ShellPages
{
protected:
    // Opens the page with `open` (from the home page) for each place and
    // scale, clicks there and checks that the click reached the back button
    // and the page went back. False when `open` showed no page with a back
    // button.
    bool checkBackButton(const std::function<BaseVC *()> &open, const QString &name)
    {
        struct Aim {
            const char *part;
            double scale;
        };
        const Aim aims[] = {{"word", 1.0}, {"chevron", 1.0}, {"word", 1.5}, {"chevron", 1.5}};
        bool found = false;
        for (const Aim &aim : aims) {
            SCOPED_TRACE(name.toStdString() + ", the " + aim.part + " at " + std::to_string(int(aim.scale * 100)) + " %");
            closeAll();
            BaseVC *page = open();
            if (!page || page == home())
                return found;
            const std::optional<BackParts> back = backButtonOf(page);
            if (!back)
                return found;
            found = true;
            QWidget *part = std::string(aim.part) == "word" ? back->word : back->chevron;
            if (!part)
                continue;
            QWidget *window = h->window();
            const QImage grab = grabAt(window, aim.scale);
            const std::optional<QPoint> at = drawnCentre(grab, aim.scale, window, part);
            if (!at) {
                ADD_FAILURE() << "the back button's " << aim.part << " is not drawn";
                continue;
            }
            QWidget *hit = window->childAt(*at);
            if (!hit || (hit != back->button && !back->button->isAncestorOf(hit))) {
                ADD_FAILURE() << "a click at " << at->x() << "," << at->y() << " reaches "
                              << (hit ? hit->metaObject()->className() : "nothing") << " ("
                              << (hit ? hit->objectName().toStdString() : std::string()) << "), not the back button";
                continue;
            }
            QPointer<BaseVC> shown(page);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, *at));
            h->settle(2000);
            EXPECT_TRUE(shown.isNull() || shownPage() != shown.data() || !shown->isVisible()) << "the page stayed";
        }
        closeAll();
        return found;
    }
};

// Every page a card's button opens, for every emulated device: the profile
// pages, the firmware pages, the settings and the other pages of a card.
TEST_P(BackButtons, EveryCardPageGoesBackFromItsWordAndItsChevron)
{
    int pages = 0;
    forEveryCardButton([&](EmulatedDevice *, const QString &name, DeviceType kind, auto button) {
        if (checkBackButton([&] { return fromCard(kind, button); }, name))
            ++pages;
    });
    EXPECT_GT(pages, 0);
}

// The function pages, opened from the first profile row of the profile
// page.
TEST_P(BackButtons, EveryFunctionPageGoesBackFromItsWordAndItsChevron)
{
    for (const FunctionPageCase &c : functionPageCases()) {
        SCOPED_TRACE(c.emulator);
        EmulatedDevice *d = plugFor(c);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(checkBackButton([&] { return openFunctionPage(c); }, QString::fromLatin1(c.emulator)))
            << "no back button found";
        closeAndUnplug(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BackButtons, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == 'e' ? "English" : "Chinese");
                         });
