/*
 * Tests the deferred deletion of reference-counted objects: a SmartPtr raises and lowers an
 * object's count, an object whose count falls to zero is queued rather than deleted, and
 * RefObject::CollectGarbage deletes the queued objects still at zero. Tracked counts its
 * destructor calls through a pointer into the fixture, so each test reads deaths to see what a
 * collection removed. SetUp and TearDown both collect, so objects queued by another test neither
 * die nor linger inside this one.
 */
#include "core/RefObject.h"
#include "core/SmartPtr.h"

#include <gtest/gtest.h>

namespace
{
// The next member lets tests build a chain in which deleting one object releases the one after it.
struct Tracked : RefObject
{
    explicit Tracked(int* deaths, int value = 0) : deaths(deaths), value(value) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
    int value;
    SmartPtr<Tracked> next;
};

class RefObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { RefObject::CollectGarbage(); }
    void TearDown() override { RefObject::CollectGarbage(); }
    int deaths = 0;
};
} // namespace

TEST_F(RefObjectTest, ReleasedObjectLivesUntilTheCollection)
{
    Tracked* raw = new Tracked(&deaths, 42);
    {
        SmartPtr<Tracked> handle(raw);
        EXPECT_EQ(raw->GetRefCount(), 1);
    }
    // The count fell to zero when the block ended, yet the object has only been queued.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(raw->value, 42); // still readable within the frame
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefObjectTest, CountsFollowCopiesAndReassignment)
{
    Tracked* a = new Tracked(&deaths);
    Tracked* b = new Tracked(&deaths);
    SmartPtr<Tracked> first(a);
    SmartPtr<Tracked> second(first);
    SmartPtr<Tracked> third;
    EXPECT_TRUE(!third);
    third = second;
    EXPECT_EQ(a->GetRefCount(), 3);
    // Assigning a raw pointer drops one reference from a and takes one on b: a goes from 3 to 2, b
    // from 0 to 1.
    second = b;
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 1);
    // Each pointer compares equal to what it holds and to nothing else.
    EXPECT_TRUE(second == b && !(second == a) && first == a);
    EXPECT_TRUE(second != a && !(second != b) && third != nullptr);
    EXPECT_TRUE(bool(third) && !bool(SmartPtr<Tracked>()));
    third = nullptr;
    EXPECT_TRUE(!third);
    EXPECT_EQ(a->GetRefCount(), 1);
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 0);
    // This drops a's last reference, so a is queued and the collection deletes it; b is then held
    // by first and second, a count of 2.
    first = second;
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->GetRefCount(), 2);
}

TEST_F(RefObjectTest, SelfAssignmentKeepsTheObject)
{
    Tracked* a = new Tracked(&deaths);
    SmartPtr<Tracked> handle(a);
    // Neither assignment changes the count, which stays at 1, so the collection below deletes
    // nothing.
    handle = a;
    handle = handle;
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(RefObjectTest, ReferenceTakenAgainAfterQueueingSurvives)
{
    Tracked* a = new Tracked(&deaths);
    {
        SmartPtr<Tracked> temporary(a);
    }
    SmartPtr<Tracked> kept(a); // taken again within the frame
    // The collection skips a queued object whose count has risen again; only after kept lets go
    // does the next collection delete it.
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 0);
    kept = nullptr;
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefObjectTest, ReleasedTwiceToZeroIsDeletedOnce)
{
    Tracked* a = new Tracked(&deaths);
    {
        SmartPtr<Tracked> one(a);
    }
    {
        SmartPtr<Tracked> two(a);
    }
    // Two falls to zero put the object in the queue once, so it is deleted once.
    EXPECT_EQ(RefObject::PendingCount(), 1);
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefObjectTest, ChainDiesInOneCollection)
{
    Tracked* head = new Tracked(&deaths);
    head->next = new Tracked(&deaths);
    head->next->next = new Tracked(&deaths);
    {
        SmartPtr<Tracked> handle(head);
    }
    // Deleting head drops the count of its next to zero, and so on down the chain; one collection
    // removes all three and leaves nothing pending.
    RefObject::CollectGarbage();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(RefObject::PendingCount(), 0);
}

TEST_F(RefObjectTest, UnreferencedNewObjectIsNeverCollected)
{
    // An object never held by a SmartPtr is never queued, so neither CollectGarbage nor DeleteAll
    // reaches it, and the test deletes it itself.
    Tracked* orphan = new Tracked(&deaths);
    RefObject::CollectGarbage();
    RefObject::DeleteAll();
    EXPECT_EQ(deaths, 0);
    delete orphan;
}
