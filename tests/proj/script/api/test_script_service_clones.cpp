// `clone` of the script classes over game services: a save record's clone
// views the original's record, and an achievement handle's clone queues into
// the one queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proj/game/achievement_manager.h"
#include "qzware/scene/interface/iqz_archievement.h"
#include "tests/support/script_vm_fixture.h"

namespace {

class RecordingAchievements final : public QZW::IQzArchievement {
public:
    void Unlock(std::uint32_t index) override { unlocked.push_back(index); }
    void ResetAll() override { ++resets; }
    std::vector<std::uint32_t> unlocked;
    int resets = 0;
};

class ServiceCloneTest : public qz_test_support::ScriptVmFixture {
protected:
    void SetUp() override {
        Sample::AchievementManager::SetPlatform(&platform);
        Sample::AchievementManager::GetInstance().Clear();
        OpenScriptVm(nullptr, nullptr);
    }
    void TearDown() override {
        CloseScriptVm();
        Sample::AchievementManager::GetInstance().Clear();
        Sample::AchievementManager::SetPlatform(nullptr);
    }
    RecordingAchievements platform;
};

TEST_F(ServiceCloneTest, ASaveRecordsCloneViewsTheSameRecordAndAnswersEveryCall) {
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"local s = SQ_SaveData(); s.Resolution = 3; s.SetUseTeam(2, 7);"
         "s.SetArcadeWinTeam(1, 9); s.SetOptionKey(1, 2, 4); local c = clone s;"
         "return [c.Resolution, c.GetUseTeam(2), c.GetArcadeWinTeam(1), c.GetOptionKey(1, 2)]"
         ".reduce(@(a, b) a * 10 + b)",
         "3794"},
        {"local c = clone SQ_SaveData(); c.VolumeSE = 6; c.SetUseTeam(24, 5);"
         "return c.VolumeSE * 10 + c.GetUseTeam(24)",
         "65"},
        {"return SQ_CheckSaveDataValid(clone SQ_SaveData())", "true"},
        // Original and clone view one record: a change through either shows in both.
        {"local s = SQ_SaveData(); s.TextSpeed = 2; local c = clone s; c.TextSpeed = 8;"
         "s.SetUseTeam(0, 1); return s.TextSpeed * 100 + c.TextSpeed * 10 + c.GetUseTeam(0)",
         "881"},
        {"local s = SQ_SaveData(); local c = clone (clone s); c.Language = 4; return s.Language",
         "4"},
        // The record lives while any view of it does, whichever goes first.
        {"local s = SQ_SaveData(); local c = clone s; s.VolumeBGM = 7; s = null;"
         "local d = clone c; c = null; d.VolumeBGM += 1; return d.VolumeBGM",
         "8"},
        {"local s = SQ_SaveData(); local c = clone s; c = null; s.VolumeSE = 3; return s.VolumeSE",
         "3"},
        // A second constructor call on a shared view leaves the other view whole.
        {"local s = SQ_SaveData(); s.Language = 5; local c = clone s; c.constructor();"
         "c.Language = 1; return s.Language * 10 + c.Language",
         "51"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const script_test::SnippetResult r = Run(c.script);
        EXPECT_TRUE(r.ok) << r.text;
        EXPECT_EQ(c.result, r.text);
    }
}

TEST_F(ServiceCloneTest, AnAchievementHandlesCloneQueuesIntoTheOneQueue) {
    const script_test::SnippetResult r =
        Run("local a = SQ_Achievement(); local c = clone a; c.Initialize();"
            "a.UnlockRequest(5); c.UnlockRequest(5); c.UnlockRequest(6); a.UnlockRequest(6);"
            "c.Update(); c.LockAllItem(); return true");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ((std::vector<std::uint32_t>{5, 6}), platform.unlocked)
        << "each id once, whichever handle queued it";
    EXPECT_EQ(1, platform.resets);
    EXPECT_EQ(0u, Sample::AchievementManager::GetInstance().count);
}

}  // namespace
