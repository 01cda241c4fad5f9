// What the movie player and manager tests share: a scripted movie backend
// and a manual clock in force, textures that remember the pixels they were
// made from, 23 plain node lists standing in for the draw layers, and the
// load failures reported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock_null.h"
#include "platform/movie/movie_null.h"
#include "qzware/scene/node/qz_node.h"
#include "qzware/scene/resource/qz_load_report.h"
#include "qzware/win/movie/qz_movie_player.h"
#include "tests/support/sized_texture.h"

namespace movie_test {

// A texture that keeps a copy of its bottom-up, 4-byte-padded rows.
class FrameTexture : public qz_test_support::SizedTexture {
public:
    FrameTexture(const void* pixels, std::int32_t w, std::int32_t h)
        : SizedTexture(w, h, ""),
          bytes(static_cast<const std::uint8_t*>(pixels),
                static_cast<const std::uint8_t*>(pixels) + ((w * 3 + 3) & ~3) * h) {
        ++live;
        ++made;
    }
    ~FrameTexture() override { --live; }
    std::vector<std::uint8_t> bytes;
    static inline int live = 0;
    static inline int made = 0;
};

inline QZW::CQzNode g_layers[QZW::Win::CQzMoviePlayer::kLayerCount];

inline QZW::IQzTexture* MakeFrameTexture(const void* pixels, std::int32_t w, std::int32_t h) {
    return new FrameTexture(pixels, w, h);
}
inline QZW::CQzNode* LayerList(std::int32_t layer) {
    return &g_layers[layer];
}

// One BGR frame, rows top-down with 4-byte padding: the top half red, the
// bottom half blue, pixel (0, 0) carrying `mark` in its green byte.
struct TestFrame {
    TestFrame(std::int32_t w, std::int32_t h, std::uint8_t mark = 0)
        : stride(std::uint32_t(w * 3 + 3) & ~3u), pixels(stride * h, 0xEE) {
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                std::uint8_t* p = &pixels[y * stride + x * 3];
                const bool top = y < h / 2;
                p[0] = top ? 0 : 255;
                p[1] = 0;
                p[2] = top ? 255 : 0;
            }
        }
        pixels[1] = mark;
        frame = {pixels.data(), w, h, stride};
    }
    std::uint32_t stride;
    std::vector<std::uint8_t> pixels;
    platform::movie::Frame frame;
};

// Frames become FrameTextures and players queue on g_layers, whatever
// backend decodes the movie.
class FrameOutput {
public:
    FrameOutput() {
        QZW::Win::CQzMoviePlayer::SetTextureMaker(&MakeFrameTexture);
        QZW::Win::CQzMoviePlayer::SetLayerList(&LayerList);
        for (QZW::CQzNode& layer : g_layers) {
            layer.children.clear();
        }
        FrameTexture::live = 0;
        FrameTexture::made = 0;
    }
    ~FrameOutput() {
        QZW::Win::CQzMoviePlayer::SetTextureMaker(nullptr);
        QZW::Win::CQzMoviePlayer::SetLayerList(nullptr);
    }
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;
};

// The load failures reported while a ReportedLines lives.
inline std::vector<std::string> g_reported;
inline void RecordReport(const std::string& line) {
    g_reported.push_back(line);
}
class ReportedLines {
public:
    ReportedLines() {
        g_reported.clear();
        QZW::QzSetLoadReportSink(&RecordReport);
    }
    ~ReportedLines() { QZW::QzSetLoadReportSink(nullptr); }
    ReportedLines(const ReportedLines&) = delete;
    ReportedLines& operator=(const ReportedLines&) = delete;
};

// The frame output with a scripted movie backend and a manual clock.
class MovieTest : public FrameOutput {
public:
    MovieTest() : clock(100000), useClock(clock), useMovies(movies) {}

    platform::clock::ManualClock clock;
    platform::clock::ScopedClock useClock;
    platform::movie::ScriptedMovies movies;
    platform::movie::ScopedMovieBackend useMovies;
};

}  // namespace movie_test
