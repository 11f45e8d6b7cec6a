// Every emulated device gets its card whatever else is plugged: each
// emulator beside a mouse, a keyboard and a controller, the two arriving
// in the same turn (as at every start) or one after the other, shows the
// cards it shows alone and the cards its neighbour shows alone.
//
// One shell serves every case of a suite (on virtual time); each case
// unplugs what it plugged and checks the carousel is empty again.

#include "ShellHarness.h"

#include "app/RootVC.h"
#include "device/DeviceType.h"

#include <QHash>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

enum class Arrival { Together, DeviceFirst, NeighbourFirst };

struct Neighbour {
    const char *emulator;
    Arrival arrival;
};

QString arrivalName(Arrival a)
{
    switch (a) {
    case Arrival::Together: return QStringLiteral("together");
    case Arrival::DeviceFirst: return QStringLiteral("device first");
    case Arrival::NeighbourFirst: return QStringLiteral("neighbour first");
    }
    return {};
}

// The kinds as a sorted list of names: "Lunden Mouse".
std::string kindNames(QList<DeviceType> kinds)
{
    std::sort(kinds.begin(), kinds.end());
    QStringList out;
    for (DeviceType k : kinds)
        out << deviceTypeName(k);
    return out.join(QLatin1Char(' ')).toStdString();
}

void PrintTo(const Neighbour &n, std::ostream *os) { *os << n.emulator << ", " << arrivalName(n.arrival).toStdString(); }

class EveryCard : public ::testing::TestWithParam<Neighbour>
{
protected:
    static void SetUpTestSuite()
    {
        s_scheduler = new VirtualScheduler;
        Scheduler::setInstance(s_scheduler);
        s_shell = new ShellHarness(*s_scheduler);
        s_shell->showHiddenDevices();
        ASSERT_EQ(s_shell->launch(), AppDelegate::LaunchResult::Launched);
        s_shell->window()->resize(1100, 720);
        s_shell->settle();
    }
    static void TearDownTestSuite()
    {
        delete s_shell;
        s_shell = nullptr;
        Scheduler::setInstance(nullptr);
        delete s_scheduler;
        s_scheduler = nullptr;
        s_alone.clear();
    }
    void SetUp() override { Scheduler::setInstance(s_scheduler); }

    static EmulatedDevice *make(const QString &emulator)
    {
        EmulatedDevice *d = s_shell->makeDevice(emulator);
        EXPECT_NE(d, nullptr) << emulator.toStdString();
        return d;
    }
    // Unplugs and forgets what a case plugged; the carousel is empty again.
    static void unplugAll()
    {
        for (auto &d : s_shell->devices)
            if (d->isPlugged())
                s_shell->unplug(d.get());
        s_shell->settle();
        s_shell->devices.clear();
        s_shell->settle();
        EXPECT_TRUE(s_shell->carousel().isEmpty()) << kindNames(s_shell->carousel());
    }
    // The cards an emulator shows when it is the only device plugged.
    static QList<DeviceType> alone(const QString &emulator)
    {
        if (const auto it = s_alone.constFind(emulator); it != s_alone.cend())
            return *it;
        s_shell->plug(make(emulator));
        s_shell->settle();
        const QList<DeviceType> cards = s_shell->carousel();
        unplugAll();
        s_alone.insert(emulator, cards);
        return cards;
    }

    static VirtualScheduler *s_scheduler;
    static ShellHarness *s_shell;
    static QHash<QString, QList<DeviceType>> s_alone;
};

VirtualScheduler *EveryCard::s_scheduler = nullptr;
ShellHarness *EveryCard::s_shell = nullptr;
QHash<QString, QList<DeviceType>> EveryCard::s_alone;

TEST_P(EveryCard, EachDeviceKeepsItsCardsBesideAnother)
{
    const Neighbour n = GetParam();
    const QString neighbour = QString::fromLatin1(n.emulator);
    const QList<DeviceType> neighbourCards = alone(neighbour);
    ASSERT_FALSE(neighbourCards.isEmpty()) << n.emulator;

    for (const QString &emulator : DeviceEmulators::names()) {
        if (emulator == neighbour)
            continue;
        const QList<DeviceType> own = alone(emulator);
        // Two devices of one kind cannot be told apart on the carousel.
        if (std::any_of(own.cbegin(), own.cend(), [&](DeviceType k) { return neighbourCards.contains(k); }))
            continue;
        SCOPED_TRACE((emulator + QStringLiteral(" beside ") + neighbour + QStringLiteral(", ")
                      + arrivalName(n.arrival))
                         .toStdString());
        EmulatedDevice *device = make(emulator);
        EmulatedDevice *other = make(neighbour);
        switch (n.arrival) {
        case Arrival::Together:
            s_shell->plug(device);
            s_shell->plug(other);
            break;
        case Arrival::DeviceFirst:
            s_shell->plug(device);
            s_shell->settle();
            s_shell->plug(other);
            break;
        case Arrival::NeighbourFirst:
            s_shell->plug(other);
            s_shell->settle();
            s_shell->plug(device);
            break;
        }
        s_shell->settle();
        EXPECT_EQ(kindNames(s_shell->carousel()), kindNames(own + neighbourCards));
        unplugAll();
    }
}

// A mouse, a keyboard and a controller, each family's own protocol.
INSTANTIATE_TEST_SUITE_P(Neighbours, EveryCard,
                         ::testing::Values(Neighbour{"mouse", Arrival::Together},
                                           Neighbour{"mouse", Arrival::DeviceFirst},
                                           Neighbour{"mouse", Arrival::NeighbourFirst},
                                           Neighbour{"tamsk-keyboard", Arrival::Together},
                                           Neighbour{"tamsk-keyboard", Arrival::DeviceFirst},
                                           Neighbour{"tamsk-keyboard", Arrival::NeighbourFirst},
                                           Neighbour{"sgassin", Arrival::Together},
                                           Neighbour{"sgassin", Arrival::DeviceFirst},
                                           Neighbour{"sgassin", Arrival::NeighbourFirst}));

} // namespace
