// The load-failure and loaded-with-changes lines (see the header).
#include "qzware/scene/resource/qz_load_report.h"

#include <cstdio>
#include <mutex>

namespace QZW {
namespace {

std::mutex& ReportLock() {
    static std::mutex lock;
    return lock;
}

QzLoadReportSink& Sink() {
    static QzLoadReportSink sink = nullptr;
    return sink;
}

void Write(const std::string& line) {
    std::lock_guard<std::mutex> hold(ReportLock());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (QzLoadReportSink sink = Sink()) {
        sink(line);
    }
}

}  // namespace

void QzSetLoadReportSink(QzLoadReportSink sink) {
    std::lock_guard<std::mutex> hold(ReportLock());
    Sink() = sink;
}

std::string QzLoadFailureLine(const char* kind, const std::string& file,
                              const std::string& reason) {
    return std::string(kind ? kind : "file") + " \"" + file + "\" not loaded: " + reason;
}

std::string QzLoadChangesLine(const char* kind, const std::string& file,
                              const std::string& changes) {
    return std::string(kind ? kind : "file") + " \"" + file + "\" loaded with changes: " + changes;
}

void QzReportLoadFailure(const char* kind, const std::string& file, const std::string& reason) {
    Write(QzLoadFailureLine(kind, file, reason));
}

void QzReportLoadChanges(const char* kind, const std::string& file, const std::string& changes) {
    Write(QzLoadChangesLine(kind, file, changes));
}

}  // namespace QZW
