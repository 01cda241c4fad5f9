#include "tests/support/script_vm_fixture.h"

#include "proj/script/api/script_api.h"
#include "proj/script/bind/sq_bind.h"

namespace qz_test_support {

void ScriptVmFixture::OpenScriptVm(QZW::IQzGameManager* manager, Sample::IGameControl* control) {
    v = sq_open(1024);
    Sample::SetSquirrelVM(v);
    sq_pushroottable(v);
    Sample::RegisterScriptApi(manager, control);
}

void ScriptVmFixture::CloseScriptVm() {
    if (v == nullptr) {
        return;
    }
    sq_pop(v, 1);
    Sample::SqBind::ForgetClasses();
    sq_close(v);
    v = nullptr;
    Sample::SetSquirrelVM(nullptr);
    Sample::SetScriptServices(nullptr, nullptr);
}

}  // namespace qz_test_support
