// The movie manager on a scripted movie: movie paths, short names, Stop and
// Restart over a movie that keeps running, a second Play replacing the
// first player, and the game manager driving it once a frame. On real files
// through GStreamer: a file whose header shows it cannot play (not ASF, a
// damaged header, no video, video that is not WMV) never counts as playing
// and is reported with its reason, damaged data behind a good header is
// reported as such, and a real movie still opens and shows its frames.
#include "qzware/win/movie/qz_movie_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qzware/depend/win/vho/vho_direct_show.h"
#include "qzware/scene/sprite/qz_sprite.h"
#include "qzware/win/app/qz_game_manager.h"
#include "qzware/win/movie/qz_movie_player.h"
#include "tests/qzware/win/movie/movie_test_fakes.h"
#include "tests/support/movie_files.h"
#include "tests/support/online_services.h"
#include "tests/support/poll_until.h"
#include "tests/support/process_runner.h"
#include "tests/support/recording_graphics.h"

namespace {

using movie_test::FrameTexture;
using movie_test::g_layers;
using movie_test::TestFrame;
using QZW::Win::CQzMovieManager;

TEST(MoviePath, TheNamesLastThreeCharactersBecomeWmvUnderTheMovieFolder) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
    };
    const Case cases[] = {
        {"op.avi", "USRDIR/movie/op.wmv"},
        {"op.wmv", "USRDIR/movie/op.wmv"},
        {"abc", "USRDIR/movie/wmv"},
        {"sub\\ed.mpg", "USRDIR/movie/sub/ed.wmv"},
        {"\xE6\x98\xA0\xE5\x83\x8F.a\xC3\xA9\xC3\xA9", "USRDIR/movie/\xE6\x98\xA0\xE5\x83\x8F.wmv"},
        {"ab", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(c.path != nullptr, QZW::Win::MakeMoviePath(c.name, &path))
            << (c.name ? c.name : "(null)");
        if (c.path) {
            EXPECT_EQ(c.path, path);
        }
    }
}

class MovieManager : public ::testing::Test, public movie_test::MovieTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.Initialize());
        movies.add_movie("USRDIR/movie/op.wmv", 100'000'000);
        movies.add_movie("USRDIR/movie/ed.wmv", 100'000'000);
    }
    void Play(const char* name) { manager.Play(name, true, 13, 0, 0, 64, 32, 0, 0, 0, 0, 255); }
    CQzMovieManager manager;
};

TEST_F(MovieManager, IsATaskNamedQzMovieManagerTaskAndAlwaysEnabled) {
    EXPECT_EQ("QzMovieManagerTask", manager.name);
    EXPECT_TRUE(manager.IsEnable());
    EXPECT_TRUE(manager.IsPlayerClosed());
    EXPECT_FALSE(manager.IsPlaying());
}

TEST_F(MovieManager, ANameShorterThanItsExtensionGivesAPlayerThatNeverPlays) {
    Play("ab");
    EXPECT_TRUE(movies.opened_paths().empty()) << "nothing is opened";
    EXPECT_FALSE(manager.IsPlaying());
    EXPECT_FALSE(manager.IsPlayerClosed());
    manager.Restart();
    EXPECT_FALSE(manager.IsPlaying());
}

TEST_F(MovieManager, StopHidesTheMovieAndRestartShowsWhereItGotTo) {
    Play("op.avi");
    ASSERT_TRUE(manager.IsPlaying());
    TestFrame first(16, 8, 1);
    movies.push_frame(first.frame);
    manager.Update();
    ASSERT_EQ(1, FrameTexture::made);

    manager.Stop();
    EXPECT_FALSE(manager.IsPlaying());
    g_layers[13].children.clear();
    TestFrame later(16, 8, 2);
    movies.push_frame(later.frame);  // the movie runs on meanwhile
    manager.Update();
    EXPECT_EQ(1, FrameTexture::made);
    EXPECT_TRUE(g_layers[13].children.empty());
    qz_test_support::RecordingGraphics g;
    QZW::CQzNode::DrawTree(manager.player, &g);
    EXPECT_EQ(0u, g.Count("DrawArrays"));

    manager.Restart();
    EXPECT_TRUE(manager.IsPlaying());
    manager.Update();
    ASSERT_EQ(2, FrameTexture::made);
    auto* texture = static_cast<FrameTexture*>(manager.player->sprite->GetTexture());
    // The mark sits in the picture's top row, the texture's last.
    EXPECT_EQ(2, texture->bytes[7 * 48 + 1]) << "the frame that came while stopped";
    QZW::CQzNode::DrawTree(manager.player, &g);
    EXPECT_EQ(1u, g.Count("DrawArrays"));
}

TEST_F(MovieManager, ASecondPlayDeletesTheFirstPlayerBeforeMakingTheNext) {
    Play("op.avi");
    TestFrame frame(16, 8);
    movies.push_frame(frame.frame);
    manager.Update();
    ASSERT_EQ(1u, g_layers[13].children.size());

    Play("ed.avi");
    EXPECT_TRUE(g_layers[13].children.empty()) << "the first player left its layer";
    EXPECT_EQ(0, FrameTexture::live);
    ASSERT_EQ(2u, movies.opened_paths().size());
    EXPECT_EQ("USRDIR/movie/ed.wmv", movies.opened_paths()[1]);
    EXPECT_TRUE(manager.IsPlaying());

    manager.ClosePlayer();
    EXPECT_TRUE(manager.IsPlayerClosed());
    EXPECT_TRUE(movies.has_open_movie()) << "the decoder keeps the movie until the next Play";
}

TEST_F(MovieManager, TheGameManagerUpdatesItsMovieManagerEachFrame) {
    qz_test_support::OnlineServices online;  // the frame ends with the platform step
    QZW::Win::CQzGameManager game;
    game.movieManager = &manager;
    Play("op.avi");
    TestFrame frame(16, 8);
    movies.push_frame(frame.frame);
    game.StartFrameClock();
    game.Update();
    EXPECT_EQ(1, FrameTexture::made);
    game.Update();
    EXPECT_EQ(2, FrameTexture::made);
    game.movieManager = nullptr;
}

// The decoder in force (GStreamer) on files under USRDIR/movie of a
// temporary working folder.
class MovieManagerOnFiles : public ::testing::Test, public movie_test::FrameOutput {
protected:
    static void SetUpTestSuite() {
        dir = new qz_test::TempDir();
        const std::string movies = dir->path() + "/USRDIR/movie/";
        std::string log;
        ASSERT_TRUE(qz_test::WriteHalvesMovie(movies + "halves.wmv", 32, 16, 10, 10, false, &log))
            << log;
        ASSERT_TRUE(qz_test::WriteMovieWithOptions(movies + "sound.wmv", "--sound-only", &log))
            << log;
        ASSERT_TRUE(qz_test::WriteMovieWithOptions(movies + "mpeg4.wmv", "--codec mpeg4", &log))
            << log;
        std::ofstream(movies + "text.wmv") << "this is not a movie\n";
        // Long enough to be read whole, with none of the ASF header's bytes.
        std::ofstream(movies + "zeros.wmv", std::ios::binary) << std::string(4096, '\0');
        std::ofstream(movies + "empty.wmv");
        std::filesystem::create_directory(movies + "folder.wmv");
        // The movie's own header, then bytes that are no data object; and
        // the header with its data object's head, then packets of noise.
        const std::string whole = ReadBytes(movies + "halves.wmv");
        const std::size_t header = HeaderSize(whole);
        ASSERT_LT(header + 50, whole.size());
        std::string noise;
        for (int i = 0; i < 4096; ++i) {
            noise += char((i * 37 + 11) & 0xFF);
        }
        std::ofstream(movies + "header_noise.wmv", std::ios::binary)
            << whole.substr(0, header) << noise;
        std::ofstream(movies + "header_cut.wmv", std::ios::binary) << whole.substr(0, header / 2);
        std::ofstream(movies + "data_noise.wmv", std::ios::binary)
            << whole.substr(0, header + 50) << noise;
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The ASF header object's size, stored after its 16-byte GUID.
    static std::size_t HeaderSize(const std::string& file) {
        std::size_t size = 0;
        for (int i = 7; i >= 0; --i) {
            size = size << 8 | std::uint8_t(file.at(16 + std::size_t(i)));
        }
        return size;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(dir->path());
        ASSERT_TRUE(manager.Initialize());
    }
    void TearDown() override {
        manager.Finalize();
        std::filesystem::current_path(oldDir);
    }
    void Play(const char* name) { manager.Play(name, true, 13, 0, 0, 64, 32, 0, 0, 0, 0, 255); }

    static inline qz_test::TempDir* dir = nullptr;
    std::filesystem::path oldDir;
    CQzMovieManager manager;
};

// The header is read in the frame of the play: a file it shows cannot play
// never counts as playing, and its one report says why.
TEST_F(MovieManagerOnFiles, AFileWithoutAWmvVideoStreamIsRefusedInTheFrameOfThePlay) {
    const std::string notAsf = "not an ASF movie (it does not start with the ASF header)";
    const std::string damaged = "its ASF header is damaged or cut short";
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"missing.avi", "no such file"},
        {"folder.avi", "no such file"},
        {"empty.avi", notAsf},
        {"text.avi", notAsf},
        {"zeros.avi", notAsf},
        {"sound.avi", "it holds no video stream"},
        {"mpeg4.avi", "its video stream is M4S2, not WMV (WMV1, WMV2, WMV3 or WVC1)"},
        {"header_noise.avi", damaged},
        {"header_cut.avi", damaged},
    };
    for (const auto& c : cases) {
        movie_test::ReportedLines lines;
        Play(c.name);
        EXPECT_FALSE(manager.IsPlaying()) << c.name << ": refused in the frame of the play";
        EXPECT_FALSE(manager.IsPlayerClosed()) << c.name << ": a player that never plays";
        manager.Update();
        EXPECT_FALSE(manager.IsPlaying()) << c.name;
        std::string file = c.name;
        file.replace(file.size() - 3, 3, "wmv");
        ASSERT_EQ(1u, movie_test::g_reported.size()) << c.name;
        EXPECT_EQ(QZW::QzLoadFailureLine("movie", "USRDIR/movie/" + file, c.reason),
                  movie_test::g_reported[0]);
    }
}

// A header that names a WMV stream starts the stream; data that then cannot
// be decoded is reported as that, not as a file without video.
TEST_F(MovieManagerOnFiles, AWmvMovieWhoseDataIsDamagedFailsLaterAsDamaged) {
    movie_test::ReportedLines lines;
    Play("data_noise.avi");
    EXPECT_TRUE(manager.IsPlaying()) << "opening in the background";
    ASSERT_TRUE(qz_test::PollUntil([] { return !movie_test::g_reported.empty(); },
                                   [&] { manager.Update(); }))
        << "the open never failed";
    EXPECT_FALSE(manager.IsPlaying());
    ASSERT_EQ(1u, movie_test::g_reported.size());
    EXPECT_EQ(
        QZW::QzLoadFailureLine("movie", "USRDIR/movie/data_noise.wmv",
                               "its WMV video stream cannot be decoded (damaged or cut short)"),
        movie_test::g_reported[0]);
}

TEST_F(MovieManagerOnFiles, ARealMovieStillPlaysAndShowsItsFrames) {
    Play("halves.avi");
    EXPECT_TRUE(manager.IsPlaying()) << "playing while it opens";
    ASSERT_TRUE(
        qz_test::PollUntil([] { return FrameTexture::made > 0; }, [&] { manager.Update(); }))
        << "no frame was shown";
    EXPECT_TRUE(manager.IsPlaying());
    auto* texture = static_cast<FrameTexture*>(manager.player->sprite->GetTexture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(32, texture->GetWidth());
    EXPECT_EQ(16, texture->GetHeight());
}

}  // namespace
