/*
 * Builds small pages with one text each, grabs every page as an image and checks whether
 * lowContrastTexts() reports anything. The function gets both the widget tree and the grabbed
 * picture, and the cases cover colours from style sheets, rich text and fields, as well as texts
 * that are disabled, hidden or covered. The builder lambdas name the text's widget "text", so that
 * a report can be matched to it.
 */
#include "support/TextContrast.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>

// Each case puts one text (named "text") on a black panel, perhaps with
// something more, and says whether the check should report it.
TEST(TextContrast, ReportsTheTextsThatReadUnderTheLeastRatio)
{
    // Returns the label so that a case can go on to disable or hide it.
    const auto label = [](QWidget *page, const QString &text, const QString &look) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QStringLiteral("text"));
        l->setStyleSheet(look);
        l->setGeometry(20, 20, 160, 30);
        return l;
    };
    // A field named "text" (its own inner line edit takes the name too).
    const auto field = [](QWidget *f, const QString &look) {
        f->setObjectName(QStringLiteral("text"));
        // A spin box shows its value through an inner line edit, so a report may carry that
        // widget's name and not the outer one's.
        for (QLineEdit *inner : f->findChildren<QLineEdit *>())
            inner->setObjectName(QStringLiteral("text"));
        f->setStyleSheet(look);
        f->setGeometry(20, 20, 160, 30);
    };
    const auto spin = [&](QWidget *p, const QString &look) {
        auto *s = new QSpinBox(p);
        // The range comes first: a new spin box stops at 99 and would cut 120 down to it.
        s->setRange(0, 9999);
        s->setValue(120);
        field(s, look);
    };
    const struct {
        const char *name;
        std::function<void(QWidget *)> build;
        bool reported;
    } cases[] = {
        {"grey on black", [&](QWidget *p) { label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;")); },
         true},
        {"light grey on black", [&](QWidget *p) { label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #898989;")); },
         false},
        {"disabled grey",
         [&](QWidget *p) { label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"))->setEnabled(false); },
         false},
        {"hidden grey", [&](QWidget *p) { label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"))->hide(); },
         false},
        // What is behind the text is what was drawn there, not the palette.
        {"white on its own light box",
         [&](QWidget *p) { label(p, QStringLiteral("OK"), QStringLiteral("color: white; background: #E6E6E6;")); }, true},
        {"black on its own light box",
         [&](QWidget *p) { label(p, QStringLiteral("OK"), QStringLiteral("color: black; background: #E6E6E6;")); },
         false},
        // Rich text is written in the colours it names.
        {"rich text in a faint span",
         [&](QWidget *p) {
             // The label's own white would pass on black, so only the span's colour can cause the
             // report.
             label(p, QStringLiteral("<span style=\"color:#333333\">Wake from sleep</span>"), QStringLiteral("color: white;"));
         },
         true},
        {"rich text in a bright span",
         [&](QWidget *p) {
             // The reverse: the label's own colour would be too dark, but the text is drawn in the
             // bright span colour.
             label(p, QStringLiteral("<span style=\"color:#DDDDDD\">Wake from sleep</span>"), QStringLiteral("color: #333333;"));
         },
         false},
        // A panel laid over the text hides it.
        {"grey under an opaque panel",
         [&](QWidget *p) {
             label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"));
             // Created after the label, so it is stacked above it, and its geometry covers the
             // whole 200 by 70 page.
             auto *cover = new QWidget(p);
             cover->setAttribute(Qt::WA_StyledBackground);
             cover->setStyleSheet(QStringLiteral("background: #202020;"));
             cover->setGeometry(0, 0, 200, 70);
         },
         false},
        {"grey under a see-through container",
         [&](QWidget *p) {
             // The container added next also lies over the label but has no background, so the
             // text still shows and must be reported.
             label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"));
             (new QWidget(p))->setGeometry(10, 10, 180, 50);
         },
         true},
        // Fields draw their text in their palette's colour, even where that
        // is the colour of the field itself.
        {"line edit white on white",
         [&](QWidget *p) { field(new QLineEdit(QStringLiteral("50"), p), QStringLiteral("color: white; background: white;")); },
         true},
        {"line edit dark on white",
         [&](QWidget *p) { field(new QLineEdit(QStringLiteral("50"), p), QStringLiteral("color: #333333; background: white;")); },
         false},
        {"spin box white on white",
         [&](QWidget *p) { spin(p, QStringLiteral("QSpinBox { color: white; background: white; }")); }, true},
        {"spin box dark on white",
         [&](QWidget *p) { spin(p, QStringLiteral("QSpinBox { color: #333333; background: white; }")); }, false},
        {"combo box light grey on white",
         [&](QWidget *p) {
             auto *c = new QComboBox(p);
             // The first item added becomes the current one, which gives the box a text to draw.
             c->addItem(QStringLiteral("Same delay"));
             field(c, QStringLiteral("QComboBox { color: #C8C8C8; background: white; }"));
         },
         true},
        {"button title", [&](QWidget *p) {
             auto *b = new QPushButton(QStringLiteral("Start"), p);
             b->setObjectName(QStringLiteral("text"));
             // The closest of the reported pairs: by the WCAG formula white on this blue is about
             // 3.3 to 1, while the light grey on black that passes is about 6 to 1.
             b->setStyleSheet(QStringLiteral("color: #FFFFFF; background: #3799B1; border: none;"));
             b->setGeometry(20, 20, 120, 32);
         },
         true},
    };
    for (const auto &c : cases) {
        // A new page for each case, so nothing carries over. It is never shown, as grab() can
        // render it anyway; isVisible() is therefore false for every child, and a hidden text
        // differs only by its own hide().
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        // The selector keeps the black background to the page itself; without it the child widgets
        // would inherit the rule.
        page.setStyleSheet(QStringLiteral("#page { background: black; }"));
        page.resize(200, 70);
        c.build(&page);
        const QStringList found = lowContrastTexts(&page, page.grab().toImage());
        EXPECT_EQ(!found.isEmpty(), c.reported) << c.name << ": " << found.join(QLatin1Char('\n')).toStdString();
        // Checks that the report is about the text under test. The second condition keeps first()
        // from being called on an empty list when the expectation above has failed.
        if (c.reported && !found.isEmpty())
            EXPECT_TRUE(found.first().startsWith(QStringLiteral("text \""))) << found.first().toStdString();
    }
}
