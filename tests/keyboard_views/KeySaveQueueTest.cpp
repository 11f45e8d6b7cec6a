// The key saves a keyboard's owner holds for the pages: one out at a time
// in the order asked, each change made once the keyboard took it, each page
// told of its own save only while it is there, none left unheard when the
// owner ends.

#include "keyboard/views/KeySaveQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Saves whose sends are held for the test to answer.
struct HeldSaves {
    QList<KeySaveQueue::Done> out; // the sends, in the order they went out
    QStringList taken;
    QList<std::pair<QString, bool>> told;

    void save(KeySaveQueue *queue, const QString &name, QObject *page)
    {
        queue->save([this](const KeySaveQueue::Done &done) { out.append(done); },
                    [this, name] { taken.append(name); }, page,
                    [this, name](bool ok) { told.append({name, ok}); });
    }
};

TEST(KeySaveQueue, OneAtATimeEachEndingOnItsOwn)
{
    QObject owner;
    QObject page;
    HeldSaves s;
    KeySaveQueue *queue = KeySaveQueue::of(&owner);
    ASSERT_EQ(KeySaveQueue::of(&owner), queue);
    for (const char *name : {"A", "B", "C"})
        s.save(queue, QString::fromLatin1(name), &page);
    ASSERT_EQ(s.out.size(), 1); // B and C wait for A
    EXPECT_EQ(queue->pending(), 3);

    s.out[0](false); // A refused: B goes out, A's change is not made
    ASSERT_EQ(s.out.size(), 2);
    EXPECT_TRUE(s.taken.isEmpty());
    s.out[0](true); // a second end of A changes nothing
    s.out[1](true);
    ASSERT_EQ(s.out.size(), 3);
    s.out[2](true);
    EXPECT_EQ(s.taken, (QStringList{"B", "C"}));
    EXPECT_EQ(s.told, (QList<std::pair<QString, bool>>{{"A", false}, {"B", true}, {"C", true}}));
    EXPECT_EQ(queue->pending(), 0);
}

// The page that asked went: the change is still made once the keyboard took
// the save, and the page is not called.
TEST(KeySaveQueue, APageThatWentIsNotCalledAndItsChangeIsStillMade)
{
    QObject owner;
    HeldSaves s;
    auto page = std::make_unique<QObject>();
    s.save(KeySaveQueue::of(&owner), QStringLiteral("A"), page.get());
    page.reset();
    ASSERT_EQ(s.out.size(), 1);
    s.out[0](true);
    EXPECT_EQ(s.taken, QStringList{"A"});
    EXPECT_TRUE(s.told.isEmpty());
}

// The owner ends with a save out and one waiting: both pages hear a
// failure, no change is made, a late answer reaches nobody.
TEST(KeySaveQueue, TheOwnersEndTellsEverySaveNotEnded)
{
    auto owner = std::make_unique<QObject>();
    QObject page;
    HeldSaves s;
    KeySaveQueue *queue = KeySaveQueue::of(owner.get());
    s.save(queue, QStringLiteral("A"), &page);
    s.save(queue, QStringLiteral("B"), &page);
    ASSERT_EQ(s.out.size(), 1);
    owner.reset();
    EXPECT_EQ(s.told, (QList<std::pair<QString, bool>>{{"A", false}, {"B", false}}));
    s.out[0](true);
    EXPECT_TRUE(s.taken.isEmpty());
    EXPECT_EQ(s.told.size(), 2);
}

} // namespace
