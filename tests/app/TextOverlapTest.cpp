// The screenshot test's check for texts drawn over each other or over a
// control, on small widget trees: what it must report and what it must
// leave alone.

#include "TextFit.h"

#include "kit/KTextButtons.h"
#include "kit/KSliders.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The parent owns the label, so it goes with the case's root. Creation order is stacking order:
// whatever a case adds later under the same parent lies on top.
QLabel *label(QWidget *parent, const QString &text, const QRect &box)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(box);
    return l;
}

} // namespace

TEST(TextOverlap, TextsOverOtherTextsOrControlsAreFoundAndTheirOwnPartsAreNot)
{
    // build fills a root that is already sized but not yet shown; overlaps tells whether at least
    // one line must be reported.
    struct Case {
        const char *name;
        std::function<void(QWidget *)> build;
        bool overlaps;
    };
    const Case cases[] = {
        {"a slider laid over its title",
         [](QWidget *r) {
             // The text starts at x 10 and the slider at 20, so the word runs under it by more
             // than the 3 pixels allowed.
             label(r, QStringLiteral("Speed"), QRect(10, 10, 120, 20));
             auto *s = new QSlider(Qt::Horizontal, r);
             s->setGeometry(20, 12, 200, 16);
         },
         true},
        {"a kit slider over a label", [](QWidget *r) {
             // The slider covers x 10 to 209 and the label starts at 190, so the digits lie under
             // the slider's right end.
             label(r, QStringLiteral("10"), QRect(190, 40, 30, 20));
             auto *s = new KSlider(r);
             s->setGeometry(10, 40, 200, 20);
         },
         true},
        {"two labels drawn in one place",
         [](QWidget *r) {
             label(r, QStringLiteral("1.0.0 (1)"), QRect(300, 200, 80, 20));
             label(r, QStringLiteral("1.0.0 (1)"), QRect(305, 202, 80, 20));
         },
         true},
        {"a label on a toggle button",
         [](QWidget *r) {
             label(r, QStringLiteral("Lower lights"), QRect(10, 100, 140, 24));
             auto *b = new QPushButton(r);
             b->setCheckable(true);
             b->setGeometry(60, 100, 50, 24);
         },
         true},
        {"a slider beside its title", [](QWidget *r) {
             // The label ends at x 69 and the slider starts at 80, so even their full boxes stay
             // apart.
             label(r, QStringLiteral("Speed"), QRect(10, 10, 60, 20));
             auto *s = new QSlider(Qt::Horizontal, r);
             s->setGeometry(80, 10, 200, 20);
         },
         false},
        {"a label whose box reaches under a control but whose text does not",
         [](QWidget *r) {
             // The boxes share x 120 to 199, but "On" ends far to the left of that. Comparing
             // label boxes instead of drawn text would fail here.
             auto *l = label(r, QStringLiteral("On"), QRect(10, 10, 200, 20));
             l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             auto *s = new QSlider(Qt::Horizontal, r);
             s->setGeometry(120, 10, 80, 20);
         },
         false},
        {"a button's own title", [](QWidget *r) {
             auto *b = new KTitleButton(r);
             b->setGeometry(10, 10, 160, 40);
             b->textField->setText(QStringLiteral("Try again"));
         },
         false},
        {"a label under a page stacked above it",
         [](QWidget *r) {
             label(r, QStringLiteral("Home"), QRect(10, 10, 100, 20));
             // Created after the label, so it is stacked above it, and it fills the root;
             // hiddenUnder() then drops the label before its slider is compared.
             auto *page = new QWidget(r);
             page->setAutoFillBackground(true);
             page->setGeometry(r->rect());
             auto *s = new QSlider(Qt::Horizontal, page);
             s->setGeometry(10, 10, 200, 20);
         },
         false},
        {"a hidden slider", [](QWidget *r) {
             label(r, QStringLiteral("Speed"), QRect(10, 10, 120, 20));
             auto *s = new QSlider(Qt::Horizontal, r);
             s->setGeometry(20, 12, 200, 16);
             // An explicit hide() outlasts the later show() of the root.
             s->hide();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        // Sized before build, because a case may read the root's rectangle, and shown after it,
        // because children added to a visible parent stay hidden.
        root.resize(640, 400);
        c.build(&root);
        root.show();
        const QStringList found = overlappingTexts(&root);
        EXPECT_EQ(!found.isEmpty(), c.overlaps) << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TextOverlap, TheVersionShownTwiceIsFound)
{
    QWidget root;
    root.resize(640, 400);
    // Must be created before the page, so that the page can cover it later.
    auto *window = label(&root, QStringLiteral("1.0.0 (1)"), QRect(560, 380, 80, 20));
    window->setObjectName(QStringLiteral("versionLabel"));
    auto *page = new QWidget(&root);
    page->setAutoFillBackground(true);
    page->setGeometry(20, 20, 560, 340);
    // Lands at 500,340 in the root, clear of the window's label at 560,380, so both show at first.
    auto *own = label(page, QStringLiteral("1.0.0 (1)"), QRect(480, 320, 80, 20));
    own->setObjectName(QStringLiteral("versionLabel"));
    root.show();
    EXPECT_EQ(repeatedVersionLabels(&root).size(), 2);
    // The page over the whole window hides the window's own.
    page->setGeometry(root.rect());
    // Only the page's own label is left, and one label gives an empty list.
    EXPECT_TRUE(repeatedVersionLabels(&root).isEmpty()) << repeatedVersionLabels(&root).join(QLatin1Char('\n')).toStdString();
}
