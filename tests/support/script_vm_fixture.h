// A test fixture holding a Squirrel VM with the whole script API bound into
// its root table, as the script host's VM is: the VM is the process's script
// VM while it is open, and closing it forgets the bound classes and the
// script services, so the next test starts from none.
#pragma once

#include <gtest/gtest.h>
#include <squirrel.h>

#include <string>

#include "tests/proj/script/script_snippet.h"

namespace QZW {
class IQzGameManager;
}
namespace Sample {
class IGameControl;
}

namespace qz_test_support {

class ScriptVmFixture : public ::testing::Test {
protected:
    // Opens the VM and binds the script API over `manager` and `control`
    // (either may be null); the root table stays on the stack until the VM
    // closes. Called from the test's SetUp once its services are built.
    void OpenScriptVm(QZW::IQzGameManager* manager, Sample::IGameControl* control);
    // Closes the VM if it was opened; a test whose SetUp failed before
    // opening it closes nothing.
    void CloseScriptVm();
    // A fixture with more to tear down calls this first.
    void TearDown() override { CloseScriptVm(); }

    // Runs `script` with the root table as `this`.
    script_test::SnippetResult Run(const std::string& script) {
        return script_test::RunSnippet(v, script.c_str());
    }

    HSQUIRRELVM v = nullptr;
};

}  // namespace qz_test_support
