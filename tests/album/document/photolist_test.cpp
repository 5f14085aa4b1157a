/*
 * Tests PhotoList, which pairs each display name with a FileStorage record. Reordering carries the
 * record with its name, and makeRecord fills a fresh record. Removal shifts later entries down and
 * throws past the end, and rename finds an entry by name without regard to case.
 */
#include "album/document/photolist.h"

#include <gtest/gtest.h>

using namespace document;

namespace {

TEST(PhotoList, RecordTravelsWithItsEntry)
{
    PhotoList list;
    for (const char *n : {"a.jpg", "b.jpg", "c.jpg"})
        list.append(QString::fromLatin1(n), PhotoList::makeRecord(QStringLiteral("/p/") + QString::fromLatin1(n)));
    // Trace: move(0, 2) turns a, b, c into b, c, a, and exchange(0, 1) then gives c, b, a.
    list.move(0, 2);
    list.exchange(0, 1);
    const QStringList expected = {QStringLiteral("c.jpg"), QStringLiteral("b.jpg"), QStringLiteral("a.jpg")};
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.text(i), expected[i]);
        EXPECT_EQ(list.record(i)->SourcePath, QStringLiteral("/p/") + expected[i]);
    }
}

TEST(PhotoList, NewRecordHasBothPathsAndEmptyDescription)
{
    auto record = PhotoList::makeRecord(QStringLiteral("/p/x.jpg"));
    EXPECT_EQ(record->WorkingPath, record->SourcePath);
    EXPECT_TRUE(record->Description.isEmpty());
    EXPECT_EQ(record->FileSize, 0);
    EXPECT_EQ(record->Rotation, 0);
    EXPECT_FALSE(record->ConvertedToJPEG);
}

TEST(PhotoList, RemovingAndClearing)
{
    PhotoList list;
    list.append(QStringLiteral("a.jpg"), PhotoList::makeRecord(QStringLiteral("/p/a.jpg")));
    list.append(QStringLiteral("a.jpg"), PhotoList::makeRecord(QStringLiteral("/q/a.jpg")));
    // Two entries with the same name still hold separate records.
    EXPECT_NE(list.record(0), list.record(1));
    list.removeAt(0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.record(0)->SourcePath, QStringLiteral("/q/a.jpg"));
    list.removeAt(0);
    EXPECT_EQ(list.count(), 0);
    // Removing from an empty list throws std::out_of_range rather than doing nothing.
    EXPECT_THROW(list.removeAt(0), std::out_of_range);
}

TEST(PhotoList, RenameMatchesWithoutRegardToCase)
{
    PhotoList list;
    list.append(QStringLiteral("Beach.JPG"), PhotoList::makeRecord(QStringLiteral("/p/Beach.JPG")));
    // Besides the name, rename sets the record's WorkingPath to the new path; with no matching
    // entry it returns false.
    EXPECT_TRUE(list.rename(QStringLiteral("beach.jpg"), QStringLiteral("Sea.jpg"), QStringLiteral("/p/Sea.jpg")));
    EXPECT_EQ(list.text(0), QStringLiteral("Sea.jpg"));
    EXPECT_EQ(list.record(0)->WorkingPath, QStringLiteral("/p/Sea.jpg"));
    EXPECT_FALSE(list.rename(QStringLiteral("none"), QStringLiteral("x"), QStringLiteral("/x")));
}

} // namespace
