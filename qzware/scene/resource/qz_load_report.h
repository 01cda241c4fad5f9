// One line for every resource that fails to load (model, texture, font,
// movie): `<kind> "<file>" not loaded: <reason>`, and one for a file that
// loaded only after its reader mended or left out a piece:
// `<kind> "<file>" loaded with changes: <changes>`. Written to stderr and to
// the sink the game installs (its script log). Any thread; the line is
// written whole under a lock.
#pragma once

#include <string>

namespace QZW {

// Receives each line, without its newline.
using QzLoadReportSink = void (*)(const std::string& line);

// Null: lines go to stderr only.
void QzSetLoadReportSink(QzLoadReportSink sink);

// The line QzReportLoadFailure writes, e.g.
// texture "tex/a.tga" not loaded: the file is 12 bytes, its header needs 18
std::string QzLoadFailureLine(const char* kind, const std::string& file, const std::string& reason);

// kind: "model", "texture", "font", "movie".
void QzReportLoadFailure(const char* kind, const std::string& file, const std::string& reason);

// The line QzReportLoadChanges writes, e.g.
// model "m.bin" loaded with changes: part 1 of 1 ("rock"): 2 colours for 4 vertices, the rest white
std::string QzLoadChangesLine(const char* kind, const std::string& file,
                              const std::string& changes);

// The file loaded, but not as it stands: `changes` says what was mended or
// left out.
void QzReportLoadChanges(const char* kind, const std::string& file, const std::string& changes);

}  // namespace QZW
