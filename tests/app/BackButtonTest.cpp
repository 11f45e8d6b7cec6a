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

// The centre of what the window draws at `scale` where `part` lies (with
// whatever lies over it), in the window's points: the box of the pixels
// there that differ from its corner (the ground it is drawn on). None when
// nothing is drawn there. Only that piece of the window is drawn.
std::optional<QPoint> drawnCentre(double scale, QWidget *window, QWidget *part)
{
    const QRect r = QRect(part->mapTo(window, QPoint(0, 0)), part->size()).intersected(window->rect());
    if (r.isEmpty())
        return std::nullopt;
    QImage grab((QSizeF(r.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    grab.setDevicePixelRatio(scale);
    grab.fill(Qt::transparent);
    window->render(&grab, QPoint(), QRegion(r));
    const QRect inside = grab.rect();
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
    const QPointF centre = QRectF(box).center() / scale + QPointF(r.topLeft());
    return QPoint(int(centre.x()), int(centre.y()));
}

} // namespace

class BackButtons : public ShellPages
{
protected:
    // Opens the page with `open` (from the home page) for each of the two
    // places, finds where it is drawn at 100 % and at 150 %, checks that a
    // click at each reaches the back button, clicks there and checks that
    // the page went back (once for both scales when both land on the same
    // widget, else once each). False when `open` showed no page with a back
    // button.
    bool checkBackButton(const std::function<BaseVC *()> &open, const QString &name)
    {
        bool found = false;
        for (const char *partName : {"word", "chevron"}) {
            QList<std::pair<QWidget *, QPoint>> clicks;
            for (bool first = true; first || !clicks.isEmpty(); first = false) {
                SCOPED_TRACE(name.toStdString() + ", the " + partName);
                closeAll();
                BaseVC *page = open();
                if (!page || page == home())
                    return found;
                const std::optional<BackParts> back = backButtonOf(page);
                if (!back)
                    return found;
                found = true;
                QWidget *part = std::string(partName) == "word" ? back->word : back->chevron;
                if (!part)
                    break;
                QWidget *window = h->window();
                if (first) {
                    for (double scale : {1.0, 1.5}) {
                        SCOPED_TRACE("at " + std::to_string(int(scale * 100)) + " %");
                        const std::optional<QPoint> at = drawnCentre(scale, window, part);
                        if (!at) {
                            ADD_FAILURE() << "the back button's " << partName << " is not drawn";
                            continue;
                        }
                        QWidget *hit = window->childAt(*at);
                        if (!hit || (hit != back->button && !back->button->isAncestorOf(hit))) {
                            ADD_FAILURE() << "a click at " << at->x() << "," << at->y() << " reaches "
                                          << (hit ? hit->metaObject()->className() : "nothing") << " ("
                                          << (hit ? hit->objectName().toStdString() : std::string())
                                          << "), not the back button";
                            continue;
                        }
                        if (clicks.isEmpty() || clicks.first().first != hit)
                            clicks.append({hit, *at});
                    }
                    if (clicks.isEmpty())
                        break;
                }
                // The widget found on this opening of the page at the place
                // found on the first.
                const QPoint at = clicks.takeFirst().second;
                QWidget *hit = window->childAt(at);
                if (!hit) {
                    ADD_FAILURE() << "nothing at " << at.x() << "," << at.y() << " when the page is opened again";
                    continue;
                }
                QPointer<BaseVC> shown(page);
                QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
                h->settle(2000);
                EXPECT_TRUE(shown.isNull() || shownPage() != shown.data() || !shown->isVisible()) << "the page stayed";
            }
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
