// The load-failure and loaded-with-changes lines: their wording, stderr,
// and the installed sink.
#include "qzware/scene/resource/qz_load_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;

void Collect(const std::string& line) {
    g_lines.push_back(line);
}

TEST(QzLoadReport, TheLineNamesKindFileAndReason) {
    EXPECT_EQ("texture \"tex/a.tga\" not loaded: the file is 3 bytes",
              QZW::QzLoadFailureLine("texture", "tex/a.tga", "the file is 3 bytes"));
    EXPECT_EQ("model \"m.bin\" loaded with changes: 2 colours for 4 vertices, the rest white",
              QZW::QzLoadChangesLine("model", "m.bin", "2 colours for 4 vertices, the rest white"));
}

TEST(QzLoadReport, ALoadWithChangesGoesToStderrAndToTheSinkOnceEach) {
    g_lines.clear();
    QZW::QzSetLoadReportSink(&Collect);
    testing::internal::CaptureStderr();
    QZW::QzReportLoadChanges("model", "model/m.bin", "part 2 of 2 skipped");
    const std::string err = testing::internal::GetCapturedStderr();
    QZW::QzSetLoadReportSink(nullptr);
    const std::string want = "model \"model/m.bin\" loaded with changes: part 2 of 2 skipped";
    EXPECT_EQ(want + "\n", err);
    EXPECT_EQ(std::vector<std::string>{want}, g_lines);
}

TEST(QzLoadReport, AFailureGoesToStderrAndToTheSinkOnceEach) {
    g_lines.clear();
    QZW::QzSetLoadReportSink(&Collect);
    testing::internal::CaptureStderr();
    QZW::QzReportLoadFailure("model", "model/m.bin", "a part's arrays end past the file");
    const std::string err = testing::internal::GetCapturedStderr();
    QZW::QzSetLoadReportSink(nullptr);
    const std::string want = "model \"model/m.bin\" not loaded: a part's arrays end past the file";
    EXPECT_EQ(want + "\n", err);
    ASSERT_EQ(1u, g_lines.size());
    EXPECT_EQ(want, g_lines[0]);

    // Without a sink only stderr hears of it.
    testing::internal::CaptureStderr();
    QZW::QzReportLoadFailure("font", "font/f.fnt", "unreadable");
    EXPECT_EQ("font \"font/f.fnt\" not loaded: unreadable\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(1u, g_lines.size());
}

}  // namespace
