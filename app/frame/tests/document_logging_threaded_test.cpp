// The position thread logs points into the open survey job while the user interface thread reads,
// edits and deletes its records; run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/receiver/position/tests/scripted_receiver.h"
#include "app/storage/csv/survey_job.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"

namespace {

// Each test gets a fresh root with the coordinate library started on it. FirstNewDocument is a
// global that outlives the fixture, so TearDown sets it back to 1.
class DocumentLoggingTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        KRAVStartLibrary(Root().c_str(), files::kProgramFile);
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        FirstNewDocument = 0;
    }
    void TearDown() override {
        FirstNewDocument = 1;
        FreshProgramRoot::TearDown();
    }
    CKVBApp app_;
};

TEST_F(DocumentLoggingTest, points_logged_meanwhile_are_all_kept) {
    const std::wstring path = L"\\My Documents\\busy.csv";
    {
        // The inner scope destroys this job before the document opens the same file.
        SurveyJob job;
        job.SetCoordinateSystem(GetWgs84Wkt());
        ASSERT_EQ(job.Save(path), 1);
    }
    CKVBDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.jobReady, 1);
    auto receiver = std::make_unique<ScriptedReceiver>();
    // Ownership of the receiver moves to the document, so this raw pointer is the test's only way
    // to feed it and must not be used after the document lets it go.
    ScriptedReceiver* feed = receiver.get();
    doc.SetReceiver(std::move(receiver));
    doc.Process().Start();
    auto* layer = static_cast<VectorLayer*>(doc.GetJobMap().GetVectorLayer(0));
    VectorStorage* storage = layer->GetStorage();
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    {
        // Processing has already started, so the logging state is changed only under the
        // transformation lock, here and again at Stop.
        CriticalSection::Lock lock(doc.Process().Handler().TransformationLock);
        doc.LoggingState(0).StartVertices(layer, next, 1, 0.0, false);
    }

    constexpr int kEpochs = 120;
    std::atomic<bool> done{false};
    std::thread position([&] {
        for (int i = 0; i < kEpochs; ++i)
            feed->Publish(Epoch(46.0 + i * 1e-6, 14.0, 300.0));
        done = true;
    });
    int deleted = 0;
    int edits = 0;
    while (!done) {
        const int count = storage->GetFeatureCount();
        // Until the first point is logged there is no index to read, so the loop polls again.
        if (count == 0)
            continue;
        AttributeValues values{};
        GpsData data;
        MapPoint point;
        // The index count - 1 stays valid although the other thread is running: that thread only
        // adds records, and the only deletions are made below by this one.
        EXPECT_EQ(storage->ReadAttributes(count - 1, values, &data), 1);
        EXPECT_EQ(storage->GetPoint(0, point), 1);
        SetAttributeText(values[1], L"checked");
        EXPECT_EQ(storage->WriteAttributes(count - 1, values), 1);
        // Every seventh pass removes the oldest record, and only confirmed deletions are counted,
        // so the expected total is 120 - deleted.
        if (++edits % 7 == 0 && storage->DeleteFeature(0) == 1)
            ++deleted;
    }
    // The feed ends first, then logging, then processing; the counts below are compared only once
    // nothing can add a record.
    position.join();
    {
        CriticalSection::Lock lock(doc.Process().Handler().TransformationLock);
        doc.LoggingState(0).Stop(false);
    }
    doc.Process().Stop();

    EXPECT_GT(deleted, 0);
    EXPECT_EQ(storage->GetFeatureCount(), kEpochs - deleted);
    // A second job object reads the file again, so these checks cover what was stored and not just
    // what the open document holds.
    SurveyJob reopened;
    ASSERT_EQ(reopened.Open(path), 1);
    VectorStorage* again = static_cast<VectorLayer*>(reopened.GetVectorLayer(0))->GetStorage();
    ASSERT_EQ(again->GetFeatureCount(), kEpochs - deleted);
    std::set<std::wstring> names;
    for (int i = 0; i < again->GetFeatureCount(); ++i) {
        AttributeValues values{};
        ASSERT_EQ(again->ReadAttributes(i, values, nullptr), 1);
        names.insert(values[0].text);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kEpochs - deleted)); // every point once, none twice
}

} // namespace
