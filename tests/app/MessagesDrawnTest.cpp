// Every kind of message the running program tells, looked at where the user
// looks: in a grab of the window, inside the message's box, its text's
// colour where the window drew something else before it was told. The
// failures told by toasts in every family's journeys are looked at the same
// way by the journey harness (support/Journey.h); this table holds the
// messages no journey walks: a card's refusal, a firmware page's refusal
// said by a toast and on the page.

#include "support/DrawnMessage.h"
#include "support/Journey.h"

#include "app/MainWindow.h"
#include "kit/Hud.h"
#include "kit/ProgressHudView.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "platform/Localizer.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>

namespace {

struct MessageRow {
    const char *what;
    // Plugs the devices and opens the page the message is told on.
    JourneyStart start;
    // What the user does that tells the message.
    std::function<void(Journey &)> tell;
    // The toast told (a string-table key), if one is.
    QString toast;
    // The message the page keeps on screen afterwards (an inline label), if one.
    std::function<QWidget *(Journey &)> kept = {};
};

// A file that is no firmware image.
QString notFirmware()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-firmware.bin"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray("this is no firmware image"));
    return path;
}

const QList<MessageRow> &messageRows()
{
    static const QList<MessageRow> rows = {
        {"the Wendle card's Configure asks for newer firmware",
         [](Journey &j) { j.plug(QStringLiteral("wendle")); },
         [](Journey &j) { j.openCard(DeviceType::S_WendleBleAdapter); },
         QStringLiteral("请将固件更新到最新版本")},
        {"the Brindle firmware page refuses a file that is no firmware",
         [](Journey &j) {
             // The family is hidden in release builds; the launcher shows it.
             j.shell().showHiddenDevices();
             j.plug(QStringLiteral("brindle"));
             ASSERT_TRUE(j.openCard(DeviceType::S_Brindle, Journey::CardButton::Firmware));
         },
         [](Journey &j) {
             auto *page = j.pageAs<LegacyReceiverUpdatePage>();
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->startUpdateFromFile(notFirmware()));
         },
         QStringLiteral("固件文件无效"),
         [](Journey &j) -> QWidget * {
             auto *page = j.pageAs<LegacyReceiverUpdatePage>();
             return page ? page->outcomeLb : nullptr;
         }},
    };
    return rows;
}

class MessagesDrawn : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(MessagesDrawn, EveryMessageIsDrawnWhereItIsTold)
{
    const QString language = QString::fromLatin1(GetParam());
    for (const MessageRow &row : messageRows()) {
        SCOPED_TRACE(row.what);
        VirtualScheduler clock;
        Scheduler *previous = Scheduler::instance();
        Scheduler::setInstance(&clock);
        {
            Journey j(clock, QSize(1024, 640));
            if (language != QLatin1String("en"))
                j.switchLanguage(language);
            row.start(j);
            j.idle();
            j.takeMessages();
            j.takeUndrawnMessages();
            const QImage before = windowShot(j.shell().window());
            QStringList toasts;
            QString toastDrawn = QStringLiteral("not told");
            QObject watch;
            QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &text) {
                toasts << text;
                if (text == L(row.toast))
                    toastDrawn = messageNotDrawn(shownToast(text), before);
            });
            row.tell(j);
            if (!row.toast.isEmpty()) {
                EXPECT_TRUE(toasts.contains(L(row.toast))) << "told: " << toasts.join(" | ").toStdString();
                EXPECT_EQ(toastDrawn.toStdString(), "") << "the toast";
            }
            j.idle();
            if (row.kept) {
                QWidget *kept = row.kept(j);
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(messageNotDrawn(kept, before).toStdString(), "") << "the message kept on the page";
            }
        }
        Scheduler::setInstance(previous);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MessagesDrawn, ::testing::Values("en", "zh-Hans"),
                         [](const auto &info) { return std::string(info.param[0] == 'e' ? "English" : "Chinese"); });
