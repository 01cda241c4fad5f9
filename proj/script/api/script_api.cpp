// RegisterScriptApi: the global function groups in their order, then the
// value classes and the script classes.
#include "proj/script/api/script_api.h"

#include "proj/game/achievement_manager.h"
#include "proj/game/save_data.h"
#include "proj/nodes/sq_node_script.h"
#include "proj/script/api/script_network_api.h"
#include "proj/script/bind/script_function_table.h"

namespace Sample {

void RegisterScriptFunctions(HSQUIRRELVM v, ScriptFunctionTable table) {
    for (const ScriptFunction& f : table) {
        sq_pushstring(v, f.name, -1);
        sq_newclosure(v, f.function, 0);
        sq_setnativeclosurename(v, -1, f.name);
        if (f.declareParameters) {
            // The VM counts `this` among the parameters.
            sq_setparamscheck(v, f.parameters + 1, nullptr);
        }
        sq_newslot(v, -3, SQFalse);
    }
}

std::vector<ScriptFunction> ScriptApiFunctions() {
    std::vector<ScriptFunction> all;
    for (ScriptFunctionTable t :
         {SystemScriptFunctions(), PadScriptFunctions(), FileScriptFunctions(),
          SettingsScriptFunctions(), TextScriptFunctions(), DrawScriptFunctions(),
          ProjectionScriptFunctions(), SoundScriptFunctions(), MovieScriptFunctions(),
          KeyboardScriptFunctions(), AutoSaveScriptFunctions(), MaterialScriptFunctions()}) {
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

std::vector<ScriptFunction> NetworkScriptApiFunctions() {
    std::vector<ScriptFunction> all;
    for (ScriptFunctionTable t : {LockstepScriptFunctions(), NetworkDebugScriptFunctions()}) {
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

std::vector<ScriptFunction> AllScriptApiFunctions() {
    std::vector<ScriptFunction> all = ScriptApiFunctions();
    std::vector<ScriptFunction> network = NetworkScriptApiFunctions();
    all.insert(all.end(), network.begin(), network.end());
    return all;
}

void RegisterScriptApi(QZW::IQzGameManager* gameManager, IGameControl* gameControl) {
    SetScriptServices(gameManager, gameControl);
    HSQUIRRELVM v = GetSquirrelVM();
    RegisterScriptFunctions(v, ScriptApiFunctions());
    RegisterValueClasses(v);
    RegisterScriptNodeClasses(v);
    SaveData::RegisterScriptClass(v);
    RegisterAchievementScriptClass(v);
}

void RegisterNetworkScriptApi(QZW::IQzGameManager*, IGameControl*) {
    HSQUIRRELVM v = GetSquirrelVM();
    RegisterNetworkerClasses(v);
    RegisterGameServerClass(v);
    RegisterNetworkRecordClasses(v);
    RegisterRequestObjectClasses(v);
    RegisterVoiceChatClass(v);
    RegisterScriptFunctions(v, LockstepScriptFunctions());
    RegisterSearchResultClasses(v);
    RegisterScriptFunctions(v, NetworkDebugScriptFunctions());
}

}  // namespace Sample
