// Floor plans: the point rules, the map table, and each client's local copies
// of the plans against the stored ones.
#include "archive/CompressRunner.h"
#include "client/floorplan/FloorPlanEditor.h"
#include "client/floorplan/FloorPlanPage.h"
#include "client/floorplan/MapPoints.h"
#include "client/floorplan/MapStore.h"
#include "client/floorplan/PlanCache.h"

#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <map>

namespace gv::client::floorplan {
namespace {

// A solid RGB32 picture, so a picture read back can be told apart by its size and by any one
// pixel.
QImage picture(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Door slots are handed out in order, so the returned index equals the loop count until all
// PointCount slots are taken; the next door is refused with the maximum message.
TEST(MapPoints, FifteenDoorsAtMostEachOnce)
{
    MapPoints p;
    QString error;
    for (int i = 0; i < PointCount; ++i)
        ASSERT_EQ(p.addDoor(QStringLiteral("DOOR%1").arg(i), &error), i) << error.toStdString();
    // The third door's starting position comes from addDoor itself, and the test expects (150,
    // 20).
    EXPECT_EQ(p.points[2].x, 150);
    EXPECT_EQ(p.points[2].y, 20);
    EXPECT_EQ(p.addDoor("EXTRA", &error), -1);
    EXPECT_EQ(error, "There are already 15 (Maximum) of Points on this map");

    // Freeing slot 4 makes it the first free slot, so the next new door lands there rather than
    // being refused as a sixteenth.
    p.clear(4);
    // Spaces around a name do not make it new: " DOOR1 " still matches DOOR1. The same trimming
    // lets indexOf find "EXTRA  " below.
    EXPECT_EQ(p.addDoor(" DOOR1 ", &error), -1);
    EXPECT_EQ(error, "This point already in the map.");
    EXPECT_EQ(p.addDoor("EXTRA", &error), 4);
    EXPECT_EQ(p.indexOf("EXTRA  "), 4);
}

// A move inside a 400 x 300 picture is accepted only while the point stays wholly inside it; a
// refused move leaves the point where it was.
TEST(MapPoints, APointStaysWhollyInsideThePicture)
{
    MapPoints p;
    QString error;
    p.addDoor("D", &error);
    const QSize size(400, 300);
    const struct {
        int x, y;
        bool moved;
    } cases[] = { { 384, 284, true }, { 385, 10, false }, { 10, 285, false }, { -1, 10, false }, { 0, 0, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const MapPoint before = p.points[0];
        EXPECT_EQ(p.move(0, c.x, c.y, size), c.moved);
        EXPECT_EQ(p.points[0].x, c.moved ? c.x : before.x);
        EXPECT_EQ(p.points[0].y, c.moved ? c.y : before.y);
    }
    EXPECT_FALSE(p.move(1, 5, 5, size)); // a free point does not move
    // pointNumber trims the text; empty or non-numeric text such as "x1" gives back the fallback
    // it was passed.
    EXPECT_EQ(pointNumber(" 42", 10), 42);
    EXPECT_EQ(pointNumber("", 10), 10);
    EXPECT_EQ(pointNumber("x1", 1), 1);
}

// The pick frame is always 782 x 424 and is pushed back onto the picture; the part it takes is
// whatever of the picture it covers.
TEST(MapPoints, ThePickFrameStaysOnThePictureAndTakesWhatItCovers)
{
    const struct {
        QPoint at;
        QSize picture;
        QRect frame;
        QSize part;
    } cases[] = {
        { { 0, 0 }, { 1000, 600 }, { 0, 0, 782, 424 }, { 782, 424 } },
        { { 500, 500 }, { 1000, 600 }, { 218, 176, 782, 424 }, { 782, 424 } },
        { { -20, -5 }, { 1000, 600 }, { 0, 0, 782, 424 }, { 782, 424 } },
        { { 30, 30 }, { 400, 300 }, { 0, 0, 782, 424 }, { 400, 300 } }, // a small picture: all of it
    };
    for (const auto& c : cases) {
        const QRect f = pickFrameAt(c.at, c.picture);
        EXPECT_EQ(f, c.frame);
        EXPECT_EQ(pickedPart(picture(c.picture.width(), c.picture.height(), qRgb(1, 2, 3)), f).size(), c.part);
    }
    // A null picture gives a null part whatever the frame.
    EXPECT_TRUE(pickedPart(QImage(), QRect(0, 0, 782, 424)).isNull());
}

// Each TEST_P below runs against a database engine; the map table is created on each run before
// MapStore is built over it.
class FloorPlanTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // An engine that is not available skips the test, so no tables are created and store stays
        // null.
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        store = std::make_unique<MapStore>(db());
    }

    // A row as another program may have left it.
    void rawRow(const QString& id, const QString& ldate, const QByteArray& plan)
    {
        // Written through db::Table rather than MapStore, so rows can hold what MapStore would
        // refuse: ids that leave the folder, an empty LDATE or bytes that are no archive.
        db::Table t(db(), QStringLiteral("CMAPCS"));
        t.open();
        t.insert();
        t.setFieldText("MAPID", id);
        t.setFieldText("LDATE", ldate);
        t.setFieldBytes("T_PLAN", plan);
        t.post();
    }

    std::unique_ptr<MapStore> store;
};

// The stamp is returned as set; left unset it stands for a server that did not answer.
struct FixedClock final : IServerClock {
    std::optional<QString> stamp;
    std::optional<QString> serverTime() override { return stamp; }
};

// The compress step of a test: each job is recorded, then run without a
// window, or failed (the window closed with Completed clear) when told.
struct RecordingCompress final : archive::ICompressRunner {
    // A job is recorded before anything else, so a job that fails still counts.
    std::vector<archive::CompressJob> jobs;
    int failNext = 0;
    std::function<void()> meanwhile; // what else happens while the window is up

    // Order matters: record, then run meanwhile while the cache's busy mark is still set, then
    // fail or hand the job to the direct runner.
    bool run(const archive::CompressJob& job, QString* error) override
    {
        jobs.push_back(job);
        if (meanwhile)
            meanwhile();
        // Each failure uses up one of failNext and returns false without touching error, the way a
        // closed window with Completed clear reports.
        if (failNext > 0) {
            --failNext;
            return false;
        }
        return archive::directCompressRunner().run(job, error);
    }
};

// Records each text shown and whether the cache was busy at that moment, and counts the hides, so
// a test can check that the note and the mark are paired.
struct RecordingNote final : ISavingNote {
    std::function<bool()> busy;
    QStringList shown;
    std::vector<bool> busyWhenShown;
    int hidden = 0;
    void show(const QString& text) override
    {
        shown << text;
        // Without a busy callback the entry is false.
        busyWhenShown.push_back(busy && busy());
    }
    void hide() override { ++hidden; }
};

TEST_P(FloorPlanTest, MapRecordsAndPoints)
{
    // An id that is blank once trimmed is refused before any other check.
    EXPECT_EQ(store->addMap("  ", "x"), "Can not leave blank in the TagName field !!");
    // Each of these could point outside the folder or match many files when used as "<id>.BMP", so
    // addMap refuses them.
    for (const char* bad : { "..", "a/b", "a\\b", "C:PLAN", "*" })
        EXPECT_EQ(store->addMap(bad, "x"), QStringLiteral("MapID [%1] cannot name a file!").arg(bad)) << bad;
    const QString desc = QStringLiteral("Ground floor, east wing and lobby 5"); // 35 characters
    ASSERT_EQ(desc.size(), 35);
    EXPECT_EQ(store->addMap("GROUND", desc), "");
    EXPECT_EQ(store->addMap("UPPER", "Upper"), "");
    EXPECT_EQ(store->addMap("GROUND", "again"), "MapID [GROUND] already exists!");
    // mapIds lists the ids in sorted order, whatever order they were added in.
    EXPECT_EQ(store->mapIds(), (QStringList { "GROUND", "UPPER" }));

    MapRow upper = *store->read("UPPER");
    QString error;
    upper.points.addDoor("FRONT", &error);
    upper.points.addDoor("BACK", &error);
    ASSERT_TRUE(store->storePoints("UPPER", upper.description, upper.points));
    MapRow ground = *store->read("GROUND");
    EXPECT_EQ(ground.points.firstFree(), 0);
    EXPECT_EQ(ground.points.points[0].x, 10); // empty columns read as 10
    ground.points.addDoor("BACK", &error);
    ground.points.move(0, 70, 80, QSize(400, 300));
    // Stores only the points, and storing must keep the 35-character description whole, as checked
    // below.
    ASSERT_TRUE(store->storePoints("GROUND", ground.description, ground.points, 0));

    const MapRow back = *store->read("GROUND");
    EXPECT_EQ(back.description, desc); // storing a point keeps the whole description
    EXPECT_EQ(back.points.points[0].name, "BACK");
    EXPECT_EQ(back.points.points[0].x, 70);
    EXPECT_EQ(back.points.points[0].y, 80);
    EXPECT_EQ(back.points.points[0].kind, 1);
    // read's second argument shows up as the kind of point 5, a slot UPPER never filled.
    EXPECT_EQ(store->read("UPPER", 10)->points.points[5].kind, 10);

    // The first map in index order that holds the door.
    EXPECT_EQ(store->mapOfDoor(" BACK "), "GROUND");
    EXPECT_EQ(store->mapOfDoor("FRONT"), "UPPER");
    EXPECT_EQ(store->mapOfDoor("NOWHERE"), "");

    // Clearing slot 0 removes FRONT, so once stored no map holds that door any longer.
    upper.points.clear(0);
    store->storePoints("UPPER", upper.description, upper.points, 0);
    EXPECT_EQ(store->mapOfDoor("FRONT"), "");
    EXPECT_TRUE(store->deleteMap("UPPER"));
    EXPECT_FALSE(store->read("UPPER"));
}

TEST_P(FloorPlanTest, ASecondClientRefreshesItsCopyExactlyOnceAfterASave)
{
    gv::test::TempDir a, b;
    // Two caches with their own folders over one store act as two clients sharing the map table.
    PlanCache first(*store, a.path()), second(*store, b.path());
    ASSERT_EQ(store->addMap("M1", "Plan"), "");

    // The second client holds a copy stamped 09:00:00 of 9 March 2004.
    FixedClock clock;
    clock.stamp = "20040309090000";
    // The first save sets LDATE to 09:00:00; the second client has no local copy yet, so its load
    // fetches and writes that stamp.
    ASSERT_EQ(first.save("M1", picture(120, 80, qRgb(255, 0, 0)), clock), "");
    EXPECT_EQ(second.load("M1").fetched, true);
    EXPECT_EQ(second.stampOf("M1"), "20040309090000");

    // The first saves a new plan at 10:15:00.
    clock.stamp = "20040309101500";
    // Saving also writes the saver's own stamp, so its next load finds stamp = LDATE and uses its
    // copy.
    ASSERT_EQ(first.save("M1", picture(200, 100, qRgb(0, 0, 255)), clock), "");
    EXPECT_EQ(store->read("M1")->ldate, "20040309101500");
    EXPECT_FALSE(first.load("M1").fetched); // the saver's own copy is current

    // The second client's stamp 09:00:00 is older than LDATE 10:15:00, so exactly this load
    // fetches the new blue picture.
    const PlanPicture fresh = second.load("M1");
    EXPECT_TRUE(fresh.fetched);
    EXPECT_EQ(fresh.image.size(), QSize(200, 100));
    EXPECT_EQ(fresh.image.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(second.stampOf("M1"), "20040309101500");
    // After the fetch the stamp equals LDATE, so the local file in b is shown with no fetch.
    const PlanPicture again = second.load("M1");
    EXPECT_FALSE(again.fetched);
    EXPECT_EQ(again.path, QDir(b.path()).filePath("M1.BMP"));
    EXPECT_EQ(again.image.size(), QSize(200, 100));
}

TEST_P(FloorPlanTest, SavingNeedsTheServersTime)
{
    gv::test::TempDir a;
    PlanCache cache(*store, a.path());
    store->addMap("M1", "Plan");
    FixedClock silent;
    // Without the server's time nothing is written: no plan, no LDATE, no local file.
    EXPECT_EQ(cache.save("M1", picture(50, 50, qRgb(1, 2, 3)), silent), "Unable to get the time from the server!");
    const MapRow row = *store->read("M1");
    EXPECT_TRUE(row.plan.isEmpty());
    EXPECT_TRUE(row.ldate.isEmpty());
    EXPECT_FALSE(QFile::exists(cache.picturePath("M1")));
    FixedClock clock;
    clock.stamp = "20261213120000";
    // With a working clock an unknown id and a null picture are each refused with their own
    // message.
    EXPECT_EQ(cache.save("NOPE", picture(50, 50, qRgb(1, 2, 3)), clock), "Map not defined!");
    EXPECT_EQ(cache.save("M1", QImage(), clock), "Floor Plan not defined!");
}

TEST_P(FloorPlanTest, ALocalFailureNeverClearsTheSharedPlan)
{
    gv::test::TempDir a, b;
    PlanCache saver(*store, a.path()), reader(*store, b.path());
    store->addMap("M1", "Plan");
    FixedClock clock;
    clock.stamp = "20261213120000";
    ASSERT_EQ(saver.save("M1", picture(64, 48, qRgb(0, 255, 0)), clock), "");
    const QByteArray stored = store->read("M1")->plan;
    ASSERT_FALSE(stored.isEmpty());

    // A current stamp over a damaged local picture.
    QFile bmp(reader.picturePath("M1"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write("not a bitmap");
    bmp.close();
    QFile mtx(reader.stampPath("M1"));
    ASSERT_TRUE(mtx.open(QIODevice::WriteOnly));
    mtx.write("20261213120000\r\n");
    mtx.close();

    const PlanPicture p = reader.load("M1");
    EXPECT_TRUE(p.fetched);
    EXPECT_EQ(p.image.size(), QSize(64, 48));
    // The fetch fixed the local copy only; the stored plan is unchanged byte for byte.
    EXPECT_EQ(store->read("M1")->plan, stored);
    // The fetched copy and its stamp are now current, so the next load reads them.
    EXPECT_FALSE(reader.load("M1").fetched);

    reader.forget("M1");
    EXPECT_FALSE(QFile::exists(reader.picturePath("M1")));
    EXPECT_FALSE(QFile::exists(reader.stampPath("M1")));
}

TEST_P(FloorPlanTest, StoredPlansThatCannotBeShownAreClearedAndBadIdsNeverNameFiles)
{
    gv::test::TempDir a;
    PlanCache cache(*store, a.path());
    // Bytes that are no archive cannot be expanded, so the load shows nothing and clears the plan
    // while keeping LDATE.
    rawRow("BROKEN", "20261213120000", "garbage, not an archive");
    const PlanPicture p = cache.load("BROKEN");
    EXPECT_TRUE(p.path.isEmpty());
    EXPECT_TRUE(store->read("BROKEN")->plan.isEmpty());
    EXPECT_TRUE(store->read("BROKEN")->ldate == "20261213120000");

    // A map whose empty LDATE says "use the local copy".
    rawRow("LOCAL", "", "");
    // Written straight into the cache folder without a stamp file; with LDATE empty this copy is
    // shown anyway.
    picture(30, 20, qRgb(9, 9, 9)).save(cache.picturePath("LOCAL"), "BMP");
    EXPECT_EQ(cache.load("LOCAL").image.size(), QSize(30, 20));

    // An id another program stored that would leave the folder.
    QDir(a.path()).mkpath("sub");
    const QString outside = QDir(a.path()).filePath("EVIL.BMP");
    picture(10, 10, qRgb(1, 1, 1)).save(outside, "BMP");
    rawRow("../EVIL", "", "");
    // From the "sub" folder, "../EVIL.BMP" would reach a.path()/EVIL.BMP, so the load must show
    // nothing and forget must leave that file alone.
    PlanCache inSub(*store, QDir(a.path()).filePath("sub"));
    EXPECT_TRUE(inSub.load("../EVIL").path.isEmpty());
    inSub.forget("../EVIL");
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_P(FloorPlanTest, TheEditorsRulesAndMessages)
{
    gv::test::TempDir a;
    PlanCache cache(*store, a.path());
    gv::test::RecordingMessageBoxes boxes;
    FloorPlanEditor editor(*store, cache, boxes, "Gardova Client");
    const auto lastText = [&] { return boxes.shown().empty() ? QString() : boxes.last().text; };

    // A stale local stamp of a map id used before goes with the new record.
    QFile stale(cache.stampPath("M1"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("20990101000000\r\n");
    stale.close();
    ASSERT_EQ(editor.addMap("M1", "Plan one"), "");
    EXPECT_FALSE(QFile::exists(cache.stampPath("M1")));
    ASSERT_TRUE(editor.selectMap("M1"));
    EXPECT_TRUE(editor.picture().isNull());

    // A null picture is refused with a message and nothing is asked.
    EXPECT_FALSE(editor.setPicture(QImage()));
    EXPECT_EQ(lastText(), "Floor Plan not defined!");
    ASSERT_TRUE(editor.setPicture(picture(400, 300, qRgb(5, 5, 5))));
    // Declining "Clear the current map?" keeps the 400-pixel plan in place of the new picture.
    boxes.answerNext(false);
    EXPECT_FALSE(editor.setPicture(picture(10, 10, qRgb(1, 1, 1))));
    EXPECT_EQ(lastText(), "Clear the current map?");
    EXPECT_EQ(editor.picture().width(), 400);

    // With its first argument false the editor refuses with "No Door defined yet !!".
    EXPECT_FALSE(editor.addDoorPoint(false, "D1"));
    EXPECT_EQ(lastText(), "No Door defined yet !!");
    for (int i = 0; i < PointCount; ++i)
        ASSERT_TRUE(editor.addDoorPoint(true, QStringLiteral("D%1").arg(i)));
    EXPECT_FALSE(editor.addDoorPoint(true, "D99"));
    EXPECT_EQ(lastText(), "There are already 15 (Maximum) of Points on this map");
    // Each added point is written to the store at once, so the last slot is already in the row.
    EXPECT_EQ(store->read("M1")->points.points[14].name, "D14"); // each point stored at once

    // Deleting needs a confirmed question; afterwards slot 3 is free, D5 is still held in slot 5,
    // and no point is selected any more.
    editor.selectPoint(3);
    boxes.answerNext(true);
    ASSERT_TRUE(editor.deletePoint());
    EXPECT_TRUE(store->read("M1")->points.points[3].isFree());
    EXPECT_FALSE(editor.addDoorPoint(true, "D5"));
    EXPECT_EQ(lastText(), "This point already in the map.");
    EXPECT_FALSE(editor.deletePoint());
    EXPECT_EQ(lastText(), "No point has been selected!");

    // Dragging on a 400-pixel-wide plan stops at x 384.
    EXPECT_TRUE(editor.movePoint(0, 384, 100));
    EXPECT_FALSE(editor.movePoint(0, 385, 100));
    EXPECT_EQ(editor.map()->points.points[0].x, 384);
    // movePoint changes only the editor's copy of the map; storePoint is what writes the new x to
    // the row.
    ASSERT_TRUE(editor.storePoint(0));
    EXPECT_EQ(store->read("M1")->points.points[0].x, 384);

    FixedClock silent;
    // The save asks a question first; only after a yes does it need the server's time, so the
    // silent clock gives the time message.
    boxes.answerNext(true);
    EXPECT_FALSE(editor.save(silent));
    EXPECT_EQ(lastText(), "Unable to get the time from the server!");
    FixedClock clock;
    clock.stamp = "20040309101500";
    boxes.answerNext(true);
    ASSERT_TRUE(editor.save(clock));
    EXPECT_EQ(editor.map()->ldate, "20040309101500");
    EXPECT_TRUE(QFile::exists(cache.picturePath("M1")));

    boxes.answerNext(true);
    // Deleting the map removes its row and both local files, the picture and the stamp.
    ASSERT_TRUE(editor.deleteMap());
    EXPECT_FALSE(store->read("M1"));
    EXPECT_FALSE(QFile::exists(cache.picturePath("M1")));
    EXPECT_FALSE(QFile::exists(cache.stampPath("M1")));
}

TEST_P(FloorPlanTest, PlansAreSavedAndFetchedThroughTheCompressStep)
{
    gv::test::TempDir a, b;
    RecordingCompress saverSteps, readerSteps;
    PlanCache saver(*store, a.path(), saverSteps), reader(*store, b.path(), readerSteps);
    store->addMap("M1", "Plan");
    FixedClock clock;
    clock.stamp = "20040309090000";
    ASSERT_EQ(saver.save("M1", picture(64, 48, qRgb(0, 255, 0)), clock), "");
    // Each save makes exactly one compress job, run in the saver's own folder with these archive
    // and member names.
    ASSERT_EQ(saverSteps.jobs.size(), 1u);
    const archive::CompressJob& packed = saverSteps.jobs[0];
    EXPECT_EQ(packed.mode, archive::CompressMode::Compress);
    EXPECT_EQ(packed.workFolder, a.path());
    EXPECT_EQ(packed.archiveName, "_FLRPLAN.zlb");
    EXPECT_EQ(packed.memberName, "FLRPLAN.BMP");
    const MapRow saved = *store->read("M1");

    // A step that does not complete stores nothing.
    saverSteps.failNext = 1;
    clock.stamp = "20040309101500";
    EXPECT_EQ(saver.save("M1", picture(20, 20, qRgb(1, 1, 1)), clock), "The floor plan was not saved!");
    // LDATE, the stored plan and the saver's local stamp all keep the 09:00:00 save.
    EXPECT_EQ(store->read("M1")->ldate, saved.ldate);
    EXPECT_EQ(store->read("M1")->plan, saved.plan);
    EXPECT_EQ(saver.stampOf("M1"), "20040309090000");

    // An expansion that fails here, of a sound stored plan, keeps the plan
    // for the next try.
    readerSteps.failNext = 1;
    // The step failed on this client only, so the image is null, the stored plan stays, and no
    // stamp is written, leaving the next load to try again.
    EXPECT_TRUE(reader.load("M1").image.isNull());
    ASSERT_EQ(readerSteps.jobs.size(), 1u);
    const archive::CompressJob& unpacked = readerSteps.jobs[0];
    EXPECT_EQ(unpacked.mode, archive::CompressMode::Expand);
    EXPECT_EQ(unpacked.workFolder, b.path());
    EXPECT_EQ(unpacked.expandFolder, b.path());
    EXPECT_EQ(unpacked.memberName, "FLRPLAN.BMP");
    EXPECT_EQ(store->read("M1")->plan, saved.plan);
    EXPECT_FALSE(QFile::exists(reader.stampPath("M1")));

    // The retry makes a second job and now fetches the 64 x 48 green plan.
    const PlanPicture fetched = reader.load("M1");
    EXPECT_TRUE(fetched.fetched);
    EXPECT_EQ(fetched.image.size(), QSize(64, 48));
    EXPECT_EQ(readerSteps.jobs.size(), 2u);
    EXPECT_FALSE(reader.load("M1").fetched); // the local copy: no step
    EXPECT_EQ(readerSteps.jobs.size(), 2u);

    // A stored plan the step cannot expand is cleared from its row.
    QByteArray broken = saved.plan;
    // XOR with a nonzero mask always changes the byte, so the copy of the archive is damaged in
    // its middle.
    broken[broken.size() / 2] = char(broken[broken.size() / 2] ^ 0x5a);
    rawRow("BROKEN", "20040309101500", broken);
    EXPECT_TRUE(reader.load("BROKEN").image.isNull());
    // The third job is this expansion, which fails because the stored bytes themselves are bad.
    EXPECT_EQ(readerSteps.jobs.size(), 3u);
    EXPECT_TRUE(store->read("BROKEN")->plan.isEmpty());
}

TEST_P(FloorPlanTest, TheBusyMarkKeepsLoadsOutWhileAPlanIsLoadedSavedOrAPointStored)
{
    gv::test::TempDir a;
    RecordingCompress steps;
    PlanCache cache(*store, a.path(), steps);
    gv::test::RecordingMessageBoxes boxes;
    FloorPlanEditor editor(*store, cache, boxes, "Gardova Client");
    FloorPlanPage page(*store, cache);
    store->addMap("M1", "One");
    store->addMap("M2", "Two");
    FixedClock clock;
    clock.stamp = "20261213120000";
    // M2 is saved and shown and the editor holds M1, then the job list is cleared so later counts
    // hold only new steps.
    ASSERT_EQ(cache.save("M2", picture(40, 30, qRgb(7, 7, 7)), clock), "");
    ASSERT_TRUE(page.showMap("M2"));
    ASSERT_TRUE(editor.selectMap("M1"));
    steps.jobs.clear();

    // An alarm's load while the "Compress/Expand" window of a save is up.
    store->addMap("M3", "Three");
    MapRow three = *store->read("M3");
    QString error;
    three.points.addDoor("LOBBY", &error);
    ASSERT_TRUE(store->storePoints("M3", three.description, three.points));
    PlanPicture nested;
    bool shown = true, selected = true, jumped = true;
    // Runs inside the save's compress step while the busy mark is set, standing in for an alarm
    // and user actions arriving then; every one of them must be refused.
    steps.meanwhile = [&] {
        nested = cache.load("M2");
        shown = page.showMap("M1");
        selected = editor.selectMap("M2");
        jumped = page.alarmAt("LOBBY");
    };
    ASSERT_EQ(cache.save("M1", picture(50, 40, qRgb(9, 9, 9)), clock), "");
    EXPECT_TRUE(nested.refused);
    EXPECT_TRUE(nested.image.isNull());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(selected);
    EXPECT_FALSE(jumped);
    EXPECT_EQ(page.current()->id, "M2"); // nothing changed
    EXPECT_EQ(editor.map()->id, "M1");
    EXPECT_EQ(steps.jobs.size(), 1u); // the save's step only
    // The alarm's jump is made afterwards, once.
    EXPECT_TRUE(page.catchUp());
    EXPECT_EQ(page.current()->id, "M3");
    EXPECT_FALSE(page.catchUp());
    ASSERT_TRUE(page.showMap("M2"));

    // And while a plan is fetched.
    QFile::remove(cache.stampPath("M2"));
    steps.jobs.clear();
    // Resets the results so this round is checked on its own.
    nested = {};
    shown = selected = jumped = true;
    const PlanPicture fetched = cache.load("M2");
    EXPECT_TRUE(fetched.fetched);
    EXPECT_TRUE(nested.refused);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(selected);
    EXPECT_EQ(steps.jobs.size(), 1u);
    // Cleared so the point stores below do not run the nested actions again.
    steps.meanwhile = nullptr;
    // Refreshing the list shows the first map, then the waiting alarm's.
    EXPECT_FALSE(jumped);
    EXPECT_EQ(page.refreshMapList(), (QStringList { "M1", "M2", "M3" }));
    EXPECT_EQ(page.current()->id, "M3");
    ASSERT_TRUE(page.showMap("M2"));
    EXPECT_FALSE(page.catchUp());

    // A point store shows "Saving n" (translated) with the mark set.
    RecordingNote note;
    note.busy = [&] { return cache.busy(); };
    editor.setTranslator([](const QString& t) { return t == "Saving" ? QStringLiteral("Speichern") : t; });
    editor.setSavingNote(&note);
    ASSERT_TRUE(editor.selectMap("M1"));
    ASSERT_TRUE(editor.addDoorPoint(true, "FRONT"));
    ASSERT_TRUE(editor.addDoorPoint(true, "BACK"));
    EXPECT_EQ(note.shown, (QStringList { "Speichern 1", "Speichern 2" }));
    // The mark was already set when each note was shown, and each show was followed by a hide.
    EXPECT_EQ(note.busyWhenShown, (std::vector<bool> { true, true }));
    EXPECT_EQ(note.hidden, 2);
    // The mark is cleared once the stores are done, so the page can show a map again.
    EXPECT_FALSE(cache.busy());
    EXPECT_TRUE(page.showMap("M1"));
    // Without a translator the word stays "Saving".
    EXPECT_EQ(savingText(15), "Saving 15");
}

// Messages put together from texts and values translate each text.
TEST_P(FloorPlanTest, ComposedMessagesAreTranslatedPartByPart)
{
    // The table holds the separate texts, not whole messages, so a message is only translated if
    // each piece is looked up by itself while the id and the count 15 pass unchanged.
    const std::map<QString, QString> table { { "MapID", "Plan-Nr." }, { "already exists!", "gibt es schon!" },
        { "There are already", "Es gibt schon" }, { "(Maximum) of Points on this map", "(Höchstzahl) Punkte" } };
    const TextTranslator translate = [&](const QString& t) {
        const auto it = table.find(t);
        return it == table.end() ? t : it->second;
    };
    // The store gets the translator as well as the editor, since messages built by either must
    // come out translated.
    store->setTranslator(translate);
    gv::test::TempDir a;
    PlanCache cache(*store, a.path());
    gv::test::RecordingMessageBoxes boxes;
    FloorPlanEditor editor(*store, cache, boxes, "Gardova Client");
    editor.setTranslator(translate);

    ASSERT_EQ(editor.addMap("M1", "One"), "");
    // The id is trimmed before it is put into the message, so " M1 " reports as [M1].
    EXPECT_EQ(editor.addMap(" M1 ", "Again"), "Plan-Nr. [M1] gibt es schon!");
    EXPECT_EQ(editor.addMap("a/b", "Bad"), "Plan-Nr. [a/b] cannot name a file!");
    ASSERT_TRUE(editor.selectMap("M1"));
    for (int i = 0; i < PointCount; ++i)
        ASSERT_TRUE(editor.addDoorPoint(true, QStringLiteral("D%1").arg(i)));
    EXPECT_FALSE(editor.addDoorPoint(true, "D99"));
    // The maximum message is put together from two translated pieces around the untranslated
    // count.
    EXPECT_EQ(boxes.last().text, "Es gibt schon 15 (Höchstzahl) Punkte");
}

GV_ON_BOTH_ENGINES(FloorPlanTest);

} // namespace
} // namespace gv::client::floorplan
