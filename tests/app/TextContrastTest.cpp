#include "support/TextContrast.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>

// Each case puts one text (named "text") on a black panel, perhaps with
// something more, and says whether the check should report it.
TEST(TextContrast, ReportsTheTextsThatReadUnderTheLeastRatio)
{
    const auto label = [](QWidget *page, const QString &text, const QString &look) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QStringLiteral("text"));
        l->setStyleSheet(look);
        l->setGeometry(20, 20, 160, 30);
        return l;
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
             label(p, QStringLiteral("<span style=\"color:#333333\">Wake from sleep</span>"), QStringLiteral("color: white;"));
         },
         true},
        {"rich text in a bright span",
         [&](QWidget *p) {
             label(p, QStringLiteral("<span style=\"color:#DDDDDD\">Wake from sleep</span>"), QStringLiteral("color: #333333;"));
         },
         false},
        // A panel laid over the text hides it.
        {"grey under an opaque panel",
         [&](QWidget *p) {
             label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"));
             auto *cover = new QWidget(p);
             cover->setAttribute(Qt::WA_StyledBackground);
             cover->setStyleSheet(QStringLiteral("background: #202020;"));
             cover->setGeometry(0, 0, 200, 70);
         },
         false},
        {"grey under a see-through container",
         [&](QWidget *p) {
             label(p, QStringLiteral("V1.2.3"), QStringLiteral("color: #4D4D4D;"));
             (new QWidget(p))->setGeometry(10, 10, 180, 50);
         },
         true},
        {"button title", [&](QWidget *p) {
             auto *b = new QPushButton(QStringLiteral("Start"), p);
             b->setObjectName(QStringLiteral("text"));
             b->setStyleSheet(QStringLiteral("color: #FFFFFF; background: #3799B1; border: none;"));
             b->setGeometry(20, 20, 120, 32);
         },
         true},
    };
    for (const auto &c : cases) {
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        page.setStyleSheet(QStringLiteral("#page { background: black; }"));
        page.resize(200, 70);
        c.build(&page);
        const QStringList found = lowContrastTexts(&page, page.grab().toImage());
        EXPECT_EQ(!found.isEmpty(), c.reported) << c.name << ": " << found.join(QLatin1Char('\n')).toStdString();
        if (c.reported && !found.isEmpty())
            EXPECT_TRUE(found.first().startsWith(QStringLiteral("text \""))) << found.first().toStdString();
    }
}
