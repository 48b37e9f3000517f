/*
 * Checks that the bounded online text buffer pads or cuts every text to 156 characters and refuses
 * pushes when full, and that the controller and door name tables load rows, truncate names and
 * drop rows whose address is not a number.
 */
#include "link/client/OnlineTextBuffer.h"
#include "link/client/StatusTables.h"

#include <gtest/gtest.h>

using namespace gv::link;

TEST(OnlineTextBuffer, KeepsWholeTextsAndRefusesWhenFull)
{
    // With capacity 3, a fourth push fails, and waitForRoom(0) returns false at once until a take
    // frees a slot.
    OnlineTextBuffer b(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b.push(QByteArray::number(i)));
    EXPECT_FALSE(b.push("lost?"));
    EXPECT_FALSE(b.waitForRoom(0));
    QByteArray t;
    ASSERT_TRUE(b.take(t));
    EXPECT_EQ(t, QByteArray("0").leftJustified(156, ' '));
    EXPECT_TRUE(b.waitForRoom(0));
    // A 300-character text is cut to its first 156 characters, never split across two entries.
    ASSERT_TRUE(b.push(QByteArray(300, 'x')));
    for (const char* expected : {"1", "2"}) {
        ASSERT_TRUE(b.take(t));
        EXPECT_EQ(t.trimmed(), expected);
    }
    ASSERT_TRUE(b.take(t));
    EXPECT_EQ(t, QByteArray(156, 'x'));
    EXPECT_FALSE(b.take(t));
}

TEST(StatusTables, ControllersLoadFromRowsWithNumericAddresses)
{
    ControllerStatusTable t;
    // The name is cut to 12 characters, and the row whose unit is "x" is never loaded.
    t.load({{"0", "3", "Front gate long name"}, {"1", "x", "Bad"}, {"9", "1", "No bus"}, {"2", "15", "Lift"}});
    EXPECT_EQ(t.entry(0, 3).name, "Front gate l");
    EXPECT_TRUE(t.up(0, 3));
    EXPECT_FALSE(t.entry(1, 0).defined);
    EXPECT_TRUE(t.up(2, 15));
    t.setDown(2, 15, 100);
    EXPECT_FALSE(t.up(2, 15));
    EXPECT_FALSE(t.up(7, 7));
    // Loading no rows clears defined on every entry but leaves listed set.
    t.load({});
    EXPECT_FALSE(t.up(0, 3));  // reload clears defined
    EXPECT_TRUE(t.entry(0, 3).listed);

    DoorNameTable d;
    d.load({{"0", "3", "19", "Back door"}, {"0", "3", "20", "None"}, {"0", "a", "1", "None"}});
    EXPECT_TRUE(d.entry(0, 3, 19).defined);
    EXPECT_EQ(d.entry(0, 3, 19).name, "Back door");
    EXPECT_FALSE(d.entry(0, 3, 20).defined);
}
