// Table-driven registration of global script functions: each group of the
// script API keeps one table of entries next to its functions, and
// RegisterScriptApi and RegisterNetworkScriptApi bind the groups' tables in
// order; no global function is bound any other way. An entry's parameter
// count comes from the C++ signature and is also declared to the VM, so a
// call with another count fails with "wrong number of parameters".
#pragma once

#include <squirrel.h>

#include <span>
#include <vector>

#include "proj/script/bind/sq_bind.h"

namespace Sample {

struct ScriptFunction {
    const char* name;
    SQFUNCTION function;
    SQInteger parameters;  // script arguments, `this` not counted
    // False: the count is not declared to the VM (its closure's paramscheck
    // reads 0) and the function's own check refuses another count, with the
    // same message.
    bool declareParameters = true;
};

template <auto F>
constexpr ScriptFunction ScriptFn(const char* name) {
    return {name, &SqBind::FunctionThunk<F>, SqBind::FnTraits<decltype(F)>::kArity};
}

// An entry whose count only the function checks: the lockstep and network
// debug globals have always been bound that way.
template <auto F>
constexpr ScriptFunction ScriptFnSelfChecked(const char* name) {
    return {name, &SqBind::FunctionThunk<F>, SqBind::FnTraits<decltype(F)>::kArity, false};
}

using ScriptFunctionTable = std::span<const ScriptFunction>;

// Binds every entry into the table on top of the stack.
void RegisterScriptFunctions(HSQUIRRELVM v, ScriptFunctionTable table);

// The groups' tables, in binding order.
ScriptFunctionTable SystemScriptFunctions();
ScriptFunctionTable PadScriptFunctions();
ScriptFunctionTable FileScriptFunctions();
ScriptFunctionTable SettingsScriptFunctions();
ScriptFunctionTable TextScriptFunctions();
ScriptFunctionTable DrawScriptFunctions();
ScriptFunctionTable ProjectionScriptFunctions();
ScriptFunctionTable SoundScriptFunctions();
ScriptFunctionTable MovieScriptFunctions();
ScriptFunctionTable KeyboardScriptFunctions();
ScriptFunctionTable AutoSaveScriptFunctions();
ScriptFunctionTable LockstepScriptFunctions();
ScriptFunctionTable NetworkDebugScriptFunctions();

// Every global function RegisterScriptApi binds, in binding order.
std::vector<ScriptFunction> ScriptApiFunctions();
// Every global function RegisterNetworkScriptApi binds, in binding order.
std::vector<ScriptFunction> NetworkScriptApiFunctions();
// Every global function of the script API (the two lists above, in the
// host's order): what the VM's root table holds beside Squirrel's own.
std::vector<ScriptFunction> AllScriptApiFunctions();

}  // namespace Sample
