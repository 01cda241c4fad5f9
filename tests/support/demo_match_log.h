// What the online demo's script log says of a match: the presses it logged
// ("online: battler B pressed W at frame F"), the frame of its last press
// and the frame its match ended at ("online: match over at frame N").
#pragma once

#include <regex>
#include <set>
#include <string>

namespace qz_test {

// The length of the demo's match in game frames.
constexpr int kDemoMatchEnd = 600;

// A press line; group 1 is the battler, group 2 the game frame.
extern const std::regex kDemoPressLine;
// The match's end; group 1 is the game frame.
extern const std::regex kDemoMatchOver;

// The press lines logged before game frame `before`.
std::set<std::string> Presses(const std::string& log, int before = 1 << 30);
// The frame of the last press the log shows, -1 when none.
int LastPressFrame(const std::string& log);
// The frame the log's match ended at, -1 when it has not ended.
int MatchOverFrame(const std::string& log);

}  // namespace qz_test
