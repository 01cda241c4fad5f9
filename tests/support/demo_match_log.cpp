// Reads the online demo's press and match-end lines out of a script log.
#include "tests/support/demo_match_log.h"

#include <algorithm>

namespace qz_test {

const std::regex kDemoPressLine("online: battler ([0-3]) pressed [0-9]+ at frame ([0-9]+)");
const std::regex kDemoMatchOver("online: match over at frame ([0-9]+)\n");

std::set<std::string> Presses(const std::string& log, int before) {
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), kDemoPressLine);
         it != std::sregex_iterator(); ++it) {
        if (std::stoi((*it)[2].str()) < before) {
            out.insert(it->str());
        }
    }
    return out;
}

int LastPressFrame(const std::string& log) {
    int last = -1;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), kDemoPressLine);
         it != std::sregex_iterator(); ++it) {
        last = std::max(last, std::stoi((*it)[2].str()));
    }
    return last;
}

int MatchOverFrame(const std::string& log) {
    std::smatch m;
    return std::regex_search(log, m, kDemoMatchOver) ? std::stoi(m[1].str()) : -1;
}

}  // namespace qz_test
