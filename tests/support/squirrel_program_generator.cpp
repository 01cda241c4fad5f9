// The program writer: a list of the variables in scope (with the function
// that owns each and whether it lives as long as that function), one frame
// per function being written (its loops, handlers and the work its calls
// cost), and a statement budget. A nested function writes a captured
// variable only when the variable lives as long as its function, except in
// the blocks written to leave an outer open: the compiler leaves some outers
// open past their scope (a continue or break out of an inner block, a
// throw), and a closure writing such a slot while it is reused for an array
// literal whose items run script would make an image the check rightly
// refuses. Those blocks' closures are never called after the block, so the
// programs still run as the interpreter runs them; whether a closure may
// still run, as far as the image shows, and whether a literal's items may
// run script, is noted for the tests. The work of every call is counted so
// that no program runs long.
#include "tests/support/squirrel_program_generator.h"

#include <string>
#include <vector>

namespace qz_test {

namespace {

enum class Kind { Int, Array, Fn, Obj, Cls };

struct Var {
    std::string name;
    Kind kind;
    int function;                // the frame that owns it
    bool wholeFunction;          // declared at its function's top level
    bool writable;               // never a loop counter or loop value
    long cost = 1;               // a function's or method's work per call
    int items = 1;               // an array's length
    bool twoParameters = false;  // a function with a default parameter
};

// The compiler closes a scope's outers only where the scope ends in order:
// a break or continue out of an inner block, or a throw, leaves them open,
// and a closure kept past that reads whatever reuses the slot. So each loop
// either may be left by a jump, or may keep closures for the end of the
// program, never both; and nothing throws inside a loop that keeps them.
struct Frame {
    int loops = 0;         // loops around the code being written
    int keepingLoops = 0;  // of those, loops whose closures may be kept
    int jumpingLoops = 0;  // of those, loops that break or continue may leave
    bool innermostJumps = false;
    int handlers = 0;  // try bodies around it
    bool generator = false;
    bool top = true;  // at the function's top level
    long repeat = 1;  // how often the code being written runs per call
    long cost = 1;    // the function's work so far
};

struct Callable {
    std::string name;
    long cost;
};

constexpr long kMaxCost = 4000;
constexpr int kMaxDepth = 3;

class Writer {
public:
    Writer(std::mt19937_64& random, bool plainLiterals) : r(random), plain(plainLiterals) {}

    SquirrelProgram Program() {
        frames.push_back(Frame{});
        std::string out = "local keep0 = [];\n";
        vars.push_back({"keep0", Kind::Array, 0, true, false, 1, 0});
        const int statements = Pick(6, 14);
        for (int i = 0; i < statements && budget > 0; ++i) {
            out += TopStatement();
        }
        out += "foreach (h in keep0) print(\"keep \" + h(1) + \"\\n\");\n";
        out += "print(\"end\\n\");\n";
        result.source = out;
        return result;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(r); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    std::string Name(const char* prefix) { return prefix + std::to_string(++counter); }
    Frame& Here() { return frames.back(); }
    int HereIndex() const { return static_cast<int>(frames.size()) - 1; }

    std::vector<const Var*> Visible(Kind kind) const {
        std::vector<const Var*> found;
        for (const Var& v : vars) {
            if (v.kind == kind && !(kind == Kind::Array && v.name == "keep0")) {
                found.push_back(&v);
            }
        }
        return found;
    }

    // A variable this code may assign: its own function's, or a captured one
    // that lives as long as the function that owns it.
    std::vector<const Var*> Assignable() const {
        std::vector<const Var*> found;
        for (const Var& v : vars) {
            if (v.kind == Kind::Int && v.writable &&
                (v.function == HereIndex() || v.wholeFunction)) {
                found.push_back(&v);
            }
        }
        return found;
    }

    bool Affordable(long cost) { return Here().cost + Here().repeat * cost <= kMaxCost; }
    void Spend(long cost) { Here().cost += Here().repeat * cost; }

    // `scoped`: it lives in the statement that declares it (a loop's
    // variables, a handler's exception) even at the function's top level.
    Var& Declare(const std::string& name, Kind kind, bool writable = true, bool scoped = false) {
        vars.push_back({name, kind, HereIndex(), Here().top && !scoped, writable});
        return vars.back();
    }

    // [SECTION] Expressions (all integers)

    // `ranScript` turns true with every construct written that may run
    // script code, so that each array literal knows whether its items do.
    std::string Int(int depth) {
        const int choice = depth >= kMaxDepth ? Pick(0, 1) : Pick(0, 15);
        switch (choice) {
            case 0:
                return std::to_string(Pick(0, 20));
            case 1:
                return IntVariable();
            case 2: {
                static const char* const kOps[] = {" + ", " - ", " * "};
                ranScript = true;
                return "(" + Int(depth + 1) + kOps[Pick(0, 2)] + Int(depth + 1) + ")";
            }
            case 3: {
                auto arrays = Visible(Kind::Array);
                if (arrays.empty()) {
                    return Int(depth + 1);
                }
                const Var a = *arrays[static_cast<std::size_t>(Pick(0, int(arrays.size()) - 1))];
                ranScript = true;
                switch (Pick(0, 2)) {
                    case 0:
                        return a.name + "[0]";
                    case 1:
                        return a.name + ".len()";
                    default:
                        return a.name + "[" + a.name + ".len() - 1]";
                }
            }
            case 4:
            case 5:
                return AnonymousLiteral(depth);
            case 6:
            case 7:
                return Call(depth);
            case 8:
                ranScript = true;
                return "((" + Int(depth + 1) + " < " + Int(depth + 1) + ") ? " + Int(depth + 1) +
                       " : " + Int(depth + 1) + ")";
            case 9:
                ranScript = true;
                return Lambda(depth) + "(" + Int(depth + 1) + ")";
            case 10:
                return ObjectUse(depth);
            case 11:
            case 12:
                return Bitwise(depth, false);
            case 13:
                ranScript = true;
                return "(" + Int(depth + 1) + (Chance(50) ? " / " : " % ") +
                       std::to_string(Pick(1, 5)) + ")";
            case 14:
                ranScript = true;
                return "(-" + Int(depth + 1) + ")";
            default:
                ranScript = true;
                return "keep0.len()";
        }
    }

    std::string IntVariable() {
        auto ints = Visible(Kind::Int);
        if (ints.empty()) {
            return std::to_string(Pick(0, 9));
        }
        return ints[static_cast<std::size_t>(Pick(0, int(ints.size()) - 1))]->name;
    }

    // An integer that runs no script code: numbers, variables (locals and
    // outers) and the operators that call nothing.
    std::string PlainInt(int depth) {
        switch (depth >= kMaxDepth ? Pick(0, 1) : Pick(0, 4)) {
            case 0:
                return std::to_string(Pick(0, 20));
            case 1:
                return IntVariable();
            default:
                return Bitwise(depth, true);
        }
    }

    // Bitwise operators, bitwise not, logical and/or: none calls anything.
    std::string Bitwise(int depth, bool plainOperands) {
        auto x = [&] { return plainOperands ? PlainInt(depth + 1) : Int(depth + 1); };
        const std::string shift = std::to_string(Pick(0, 3));
        switch (Pick(0, 8)) {
            case 0:
                return "(" + x() + " & " + x() + ")";
            case 1:
                return "(" + x() + " | " + x() + ")";
            case 2:
                return "(" + x() + " ^ " + x() + ")";
            case 3:
                return "(" + x() + " << " + shift + ")";
            case 4:
                return "(" + x() + " >> " + shift + ")";
            case 5:
                return "(" + x() + " >>> " + shift + ")";
            case 6:
                return "(~" + x() + ")";
            case 7:
                return "(" + x() + " && " + x() + ")";
            default:
                return "(" + x() + " || " + x() + ")";
        }
    }

    // One array literal item that the program uses as an integer.
    std::string Item(int depth) { return plain ? PlainInt(depth) : Int(depth); }

    // The items of one array literal, noting whether any may run script.
    template <typename ItemWriter>
    std::string LiteralItems(int count, ItemWriter item) {
        const bool before = ranScript;
        ranScript = false;
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += (i ? ", " : "") + item(i);
        }
        result.literalsRunScript = result.literalsRunScript || ranScript;
        ranScript = ranScript || before;
        return list;
    }

    // An array literal of the moment, of items of any kind, of which only
    // its length or an integer item is used.
    std::string AnonymousLiteral(int depth) {
        const int items = Pick(1, 3);
        std::vector<int> ints;
        const std::string list = LiteralItems(items, [&](int i) {
            if (Chance(40)) {
                return AnyItem(depth + 1);
            }
            ints.push_back(i);
            return Item(depth + 1);
        });
        ranScript = true;  // the length's call, the item's get
        if (ints.empty() || Chance(40)) {
            return "[" + list + "].len()";
        }
        return "[" + list + "][" +
               std::to_string(ints[std::size_t(Pick(0, int(ints.size()) - 1))]) + "]";
    }

    // An item that is no integer, or need not be: a comparison, a test, a
    // type, a member; only the kinds that run no script when `plain`.
    std::string AnyItem(int depth) {
        auto x = [&] { return Item(depth + 1); };
        auto pick = [&](const std::vector<const Var*>& from) {
            return from[static_cast<std::size_t>(Pick(0, int(from.size()) - 1))]->name;
        };
        const auto arrays = Visible(Kind::Array), objects = Visible(Kind::Obj),
                   classAliases = Visible(Kind::Cls);
        switch (Pick(0, plain ? 4 : 10)) {
            case 0:
                return "(" + x() + " == " + x() + ")";
            case 1:
                return "(" + x() + " != " + x() + ")";
            case 2:
                return "(!" + x() + ")";
            case 3:
                if (!classAliases.empty()) {
                    return "(" + (objects.empty() || Chance(50) ? x() : pick(objects)) +
                           " instanceof " + pick(classAliases) + ")";
                }
                return "(!" + x() + ")";
            case 4:
                if (!objects.empty() && Chance(50)) {
                    return "(\"Get\" in " + pick(objects) + ")";
                }
                if (!arrays.empty()) {
                    return "(" + std::to_string(Pick(0, 3)) + " in " + pick(arrays) + ")";
                }
                return "(" + x() + " == " + x() + ")";
            case 5:
                ranScript = true;
                return "(" + x() + (Chance(50) ? " < " : " >= ") + x() + ")";
            case 6:
                ranScript = true;
                return "(" + x() + " <=> " + x() + ")";
            case 7:
                ranScript = true;
                return "(typeof " + x() + ")";
            case 8:
                if (!objects.empty()) {
                    ranScript = true;
                    return pick(objects) + ".v";
                }
                return x();
            case 9:
                if (!classes.empty()) {
                    ranScript = true;  // the class is a root table's member
                    const Callable& c =
                        classes[static_cast<std::size_t>(Pick(0, int(classes.size()) - 1))];
                    return "(" + x() + " instanceof " + c.name + ")";
                }
                return x();
            default:
                if (!arrays.empty()) {
                    ranScript = true;
                    return pick(arrays) + ".len";
                }
                return x();
        }
    }

    std::string Call(int depth) {
        auto fns = Visible(Kind::Fn);
        std::vector<const Var*> affordable;
        for (const Var* f : fns) {
            if (Affordable(f->cost)) {
                affordable.push_back(f);
            }
        }
        if (affordable.empty()) {
            return Int(depth + 1);
        }
        const Var f = *affordable[static_cast<std::size_t>(Pick(0, int(affordable.size()) - 1))];
        Spend(f.cost);
        ranScript = true;
        const std::string args =
            f.twoParameters && Chance(50) ? Int(depth + 1) + ", " + Int(depth + 1) : Int(depth + 1);
        return f.name + "(" + args + ")";
    }

    std::string ObjectUse(int depth) {
        auto objects = Visible(Kind::Obj);
        if (objects.empty() && classes.empty()) {
            return Int(depth + 1);
        }
        if (!objects.empty() && Chance(60)) {
            const Var o = *objects[static_cast<std::size_t>(Pick(0, int(objects.size()) - 1))];
            if (!Affordable(o.cost)) {
                return Int(depth + 1);
            }
            Spend(o.cost);
            ranScript = true;
            return Chance(50) ? o.name + ".Get(" + Int(depth + 1) + ")"
                              : o.name + ".Make(" + Int(depth + 1) + ")(" + Int(depth + 1) + ")";
        }
        if (classes.empty()) {
            return Int(depth + 1);
        }
        const Callable c = classes[static_cast<std::size_t>(Pick(0, int(classes.size()) - 1))];
        if (!Affordable(c.cost)) {
            return Int(depth + 1);
        }
        Spend(c.cost);
        ranScript = true;
        return c.name + "(" + Int(depth + 1) + ").Get(" + Int(depth + 1) + ")";
    }

    // A lambda reading what it captures: @(p) <expression>.
    std::string Lambda(int depth) {
        const std::size_t scope = vars.size();
        frames.push_back(Frame{});
        const std::string p = Name("p");
        Declare(p, Kind::Int);
        const std::string body = Int(depth + 1);
        const long cost = Here().cost;
        frames.pop_back();
        vars.resize(scope);
        Spend(cost);
        return "(@(" + p + ") " + body + ")";
    }

    // [SECTION] Functions

    // (p, q = <default>) { ... return <expression>; } and its work; a
    // generator yields from a loop instead of returning.
    std::pair<std::string, long> Function(int depth, bool generator) {
        std::string defaultValue = Int(depth + 1);  // in the enclosing function
        const std::size_t scope = vars.size();
        frames.push_back(Frame{});
        Here().generator = generator;
        const std::string p = Name("p");
        const std::string q = Name("q");
        // A generator's count stays as given: its loop runs that often.
        Declare(p, Kind::Int, !generator);
        Declare(q, Kind::Int);
        std::string body = "(" + p + ", " + q + " = " + defaultValue + ") {\n";
        const int statements = Pick(1, 4);
        for (int i = 0; i < statements && budget > 0; ++i) {
            body += Statement(depth + 1);
        }
        if (generator) {
            const std::string i = Name("k");
            body += "for (local " + i + " = 0; " + i + " < " + p + "; " + i + "++) {\n";
            Here().repeat *= 3;
            // A yield closes the generator's outers with nothing in them, so
            // no closure made before one is called after it.
            const std::string pair = Name("a");
            const std::string items =
                LiteralItems(2, [&](int n) { return n == 0 ? i : std::to_string(Pick(0, 20)); });
            body += "local " + pair + " = [" + items + "];\n";
            const std::string get = Name("f");
            body += "local " + get + " = @() " + pair + "[1];\n";
            body += "yield " + get + "() + " + i + ";\n}\n";
        } else {
            body += "return " + Int(depth + 1) + ";\n";
        }
        body += "}";
        const long cost = Here().cost;
        frames.pop_back();
        vars.resize(scope);
        return {body, cost};
    }

    // [SECTION] Statements

    // `mayKeep` false: the loop's variables end empty (a generator's value
    // once it is done), so no closure over them is kept.
    std::string Block(int depth, long repeat, bool loop, bool mayKeep = true) {
        const std::size_t scope = vars.size();
        const Frame saved = Here();
        Here().top = false;
        Here().repeat *= repeat;
        if (loop) {
            Here().loops++;
            Here().innermostJumps = !mayKeep || Chance(50);
            (Here().innermostJumps ? Here().jumpingLoops : Here().keepingLoops)++;
        }
        std::string out;
        const int statements = Pick(1, 3);
        for (int i = 0; i < statements && budget > 0; ++i) {
            out += Statement(depth + 1);
        }
        const long cost = Here().cost;
        Here() = saved;
        Here().cost = cost;
        vars.resize(scope);
        return out;
    }

    // Only the main function's top level declares classes and generators and
    // calls the kept closures.
    std::string TopStatement() {
        switch (Pick(0, 9)) {
            case 0:
                return Class();
            case 1:
                return Generator();
            default:
                return Statement(0);
        }
    }

    std::string Class() {
        const std::string name = Name("XgClass");
        // Get's body: its own statements over the parameter and an array.
        const std::size_t scope = vars.size();
        frames.push_back(Frame{});
        const std::string p = Name("p");
        Declare(p, Kind::Int);
        const std::string arr = Name("a");
        Declare(arr, Kind::Array).items = 2;
        // The member v is a get on the instance: a literal that runs script.
        const std::string getItems =
            LiteralItems(2, [&](int n) { return n == 0 ? (plain ? p : Member("v")) : p; });
        std::string get =
            "  function Get(" + p + ") {\n  local " + arr + " = [" + getItems + "];\n";
        const int statements = Pick(1, 3);
        for (int i = 0; i < statements && budget > 0; ++i) {
            get += Statement(1);
        }
        get += "  return " + arr + "[0] + " + arr + "[1] + " + Int(1) + ";\n  }\n";
        const long cost = Here().cost;
        frames.pop_back();
        vars.resize(scope);
        classes.push_back({name, cost + 2});
        const std::string makeItems = LiteralItems(
            2, [&](int n) { return n == 0 || plain ? std::string("p") : Member("v"); });
        // A local holding the class, for instanceof without a get.
        const std::string alias = name + "k";
        Declare(alias, Kind::Cls, false);
        return "class " + name + " {\n  v = 0;\n  constructor(a) { v = a; }\n" + get +
               "  function Make(p) { local items = [" + makeItems +
               "]; return @(i) items[i & 1]; }\n}\nlocal " + alias + " = " + name + ";\n";
    }

    std::string Generator() {
        const std::string name = Name("XgGen");
        auto [body, cost] = Function(1, true);
        generators.push_back({name, cost});
        return "function " + name + body + "\n";
    }

    std::string Statement(int depth) {
        --budget;
        const bool deep = depth >= kMaxDepth || budget <= 0;
        const int choice = deep ? Pick(0, 3) : Pick(0, 20);
        switch (choice) {
            case 0: {
                const std::string n = Name("i");
                const std::string value = Int(depth);
                Declare(n, Kind::Int);
                return "local " + n + " = " + value + ";\n";
            }
            case 1:
                return "print(\"\" + " + Int(depth) + " + \"\\n\");\n";
            case 2:
                return Assignment(depth);
            case 3: {
                const std::string n = Name("a");
                const int items = Pick(1, 4);
                const std::string list = LiteralItems(items, [&](int) { return Item(depth); });
                Declare(n, Kind::Array).items = items;
                return "local " + n + " = [" + list + "];\n";
            }
            case 4: {
                const std::string n = Name("f");
                const std::string lambda = Lambda(depth);
                Declare(n, Kind::Fn).cost = 2;
                return "local " + n + " = " + lambda + ";\n";
            }
            case 5: {
                if (HereIndex() + 1 >= kMaxDepth + 1) {
                    return Assignment(depth);
                }
                auto [body, cost] = Function(depth, false);
                const std::string n = Name("f");
                Var& f = Declare(n, Kind::Fn);
                f.cost = cost + 1;
                f.twoParameters = true;
                return "local " + n + " = function" + body + ";\n";
            }
            case 6: {
                const std::string a = Int(depth), b = Int(depth);
                std::string out = "if (" + a + " < " + b + ") {\n" + Block(depth, 1, false) + "}";
                if (Chance(50)) {
                    out += " else {\n" + Block(depth, 1, false) + "}";
                }
                return out + "\n";
            }
            case 7: {
                const std::string k = Name("k");
                const int n = Pick(1, 3);
                const std::size_t scope = vars.size();
                Declare(k, Kind::Int, false, true);
                std::string out = "for (local " + k + " = 0; " + k + " < " + std::to_string(n) +
                                  "; " + k + "++) {\n" + Block(depth, n, true) + "}\n";
                vars.resize(scope);
                return out;
            }
            case 8: {
                const std::string w = Name("w");
                const int n = Pick(1, 3);
                Declare(w, Kind::Int, false, true);
                return "local " + w + " = 0;\nwhile (" + w + " < " + std::to_string(n) + ") {\n" +
                       w + "++;\n" + Block(depth, n, true) + "}\n";
            }
            case 9:
            case 10:
                return Foreach(depth);
            case 11:
                return CaptureThenJump(depth);
            case 12:
                return Keep(depth);
            case 13:
                return Try(depth);
            case 14: {
                if (classes.empty()) {
                    return Assignment(depth);
                }
                const Callable c =
                    classes[static_cast<std::size_t>(Pick(0, int(classes.size()) - 1))];
                const std::string n = Name("o");
                const std::string arg = Int(depth);
                Declare(n, Kind::Obj).cost = c.cost;
                return "local " + n + " = " + c.name + "(" + arg + ");\n";
            }
            case 15:
                if (Here().handlers > 0 && Here().keepingLoops == 0) {
                    return "if (" + Int(depth) + " < " + Int(depth) + ") throw " + Int(depth) +
                           ";\n";
                }
                return Assignment(depth);
            case 16:
                return Foreach(depth);
            case 18:
                return Here().innermostJumps ? WriterLeftByJump(depth) : Assignment(depth);
            case 19:
                return Here().innermostJumps ? WriterInCatchLeftByJump(depth) : Assignment(depth);
            case 20:
                if (Here().handlers > 0 && Here().keepingLoops == 0) {
                    return WriterLeftByThrow(depth);
                }
                return Assignment(depth);
            default:
                if (Here().innermostJumps) {
                    return "if (" + Int(depth) + " < " + Int(depth) + ") " +
                           (Chance(50) ? "break" : "continue") + ";\n";
                }
                return Keep(depth);
        }
    }

    // [SECTION] Outers left open

    // The rest of a block that declared `v`: a closure assigning it, then an
    // inner block left by `leave`, so the compiler leaves v's outer open. A
    // live closure is called while v is in scope (so the image may let it run
    // later); a silent one is never touched, and nothing runs script while
    // it is in scope (not even a line instruction). Neither is called after
    // the block.
    std::string AssigningClosure(int depth, const std::string& v, const std::string& shape,
                                 const std::string& leave) {
        const std::string w = Name("w");
        std::string out = "local " + w + " = function(p) { " + v + " = p; return p; };";
        if (Chance(50)) {
            out += "\nprint(\"w \" + " + w + "(" + Int(depth) + ") + \"\\n\");\n";
            result.openWriters.insert(shape);
        } else {
            // One line: a line instruction may call the debug hook.
            result.silentWriters.insert(shape);
        }
        return out + " if (((" + PlainInt(depth) + ") & 1) == 0) { local " + Name("y") + " = " + v +
               "; " + leave + "; }\n";
    }

    std::string WriterLeftByJump(int depth) {
        const std::string v = Name("v");
        const bool isBreak = Chance(50);
        return "{\nlocal " + v + " = " + Int(depth) + ";\n" +
               AssigningClosure(depth, v, isBreak ? "break out of an if" : "continue out of an if",
                                isBreak ? "break" : "continue") +
               "}\n";
    }

    std::string WriterInCatchLeftByJump(int depth) {
        const std::string v = Name("v"), e = Name("e");
        const bool isBreak = Chance(50);
        return "try { throw " + Int(depth) + "; } catch (" + e + ") {\nlocal " + v + " = " + e +
               ";\n" +
               AssigningClosure(depth, v,
                                isBreak ? "break out of a catch" : "continue out of a catch",
                                isBreak ? "break" : "continue") +
               "}\n";
    }

    std::string WriterLeftByThrow(int depth) {
        const std::string v = Name("v");
        return "{\nlocal " + v + " = " + Int(depth) + ";\n" +
               AssigningClosure(depth, v, "throw in try", "throw " + PlainInt(depth)) + "}\n";
    }

    std::string Assignment(int depth) {
        auto targets = Assignable();
        if (targets.empty()) {
            return "print(\"\" + " + Int(depth) + " + \"\\n\");\n";
        }
        const Var t = *targets[static_cast<std::size_t>(Pick(0, int(targets.size()) - 1))];
        switch (Pick(0, 2)) {
            case 0:
                return t.name + " = " + Int(depth) + ";\n";
            case 1:
                return t.name + " += " + Int(depth) + ";\n";
            default:
                return t.name + "++;\n";
        }
    }

    std::string Foreach(int depth) {
        const std::size_t scope = vars.size();
        const std::string k = Name("k"), v = Name("v");
        std::string head;
        int times = 0;
        bool mayKeep = true;
        switch (Pick(0, 3)) {
            case 0: {
                times = Pick(1, 3);
                const std::string list = LiteralItems(times, [&](int) { return Item(depth); });
                head = "foreach (" + k + ", " + v + " in [" + list + "])";
                Declare(k, Kind::Int, false, true);
                break;
            }
            case 1: {
                times = 3;
                head = "foreach (" + k + ", " + v + " in {alpha = " + Int(depth) +
                       ", beta = " + Int(depth) + ", gamma = " + Int(depth) + "})";
                break;
            }
            case 2: {
                auto arrays = Visible(Kind::Array);
                if (arrays.empty()) {
                    return Assignment(depth);
                }
                const Var a = *arrays[static_cast<std::size_t>(Pick(0, int(arrays.size()) - 1))];
                times = a.items;
                head = "foreach (" + v + " in " + a.name + ")";
                break;
            }
            default: {
                if (generators.empty()) {
                    return Assignment(depth);
                }
                const Callable g =
                    generators[static_cast<std::size_t>(Pick(0, int(generators.size()) - 1))];
                times = Pick(1, 3);
                if (!Affordable(g.cost * times)) {
                    return Assignment(depth);
                }
                Spend(g.cost * times);
                head = "foreach (" + v + " in " + g.name + "(" + std::to_string(times) + "))";
                mayKeep = false;
                break;
            }
        }
        Declare(v, Kind::Int, false, true);
        std::string out = head + " {\n" + Block(depth, times, true, mayKeep) + "}\n";
        vars.resize(scope);
        return out;
    }

    // A scope whose local a closure captures, left by break or continue.
    std::string CaptureThenJump(int depth) {
        if (!Here().innermostJumps) {
            return Keep(depth);
        }
        const std::string z = Name("z"), f = Name("f");
        const std::string list = LiteralItems(2, [&](int) { return Item(depth); });
        const std::string cond = Int(depth) + " < " + Int(depth);
        const std::string capture =
            "local " + f + " = @(p) p + " + z + "[1];\nprint(\"\" + " + f + "(1) + \"\\n\");\n";
        return "{\nlocal " + z + " = [" + list + "];\n" + capture + "if (" + cond + ") { local y" +
               std::to_string(++counter) + " = " + z + "[0]; " +
               (Chance(50) ? "break" : "continue") + "; }\n}\n";
    }

    // A closure kept for the end of the program, capturing what is in scope
    // (only the main function keeps them, so that their number stays small).
    std::string Keep(int depth) {
        if (HereIndex() != 0 || Here().handlers > 0 || Here().jumpingLoops > 0 ||
            Here().repeat * static_cast<long>(keeps + 1) > 60) {
            return Assignment(depth);
        }
        ++keeps;
        if (HereIndex() + 1 < kMaxDepth + 1 && Chance(50)) {
            auto [body, cost] = Function(depth, false);
            (void)cost;  // run once each, at the end
            return "keep0.append(function" + body + ");\n";
        }
        return "keep0.append(" + Lambda(depth) + ");\n";
    }

    std::string Try(int depth) {
        Here().handlers++;
        std::string body = Block(depth, 1, false);
        if (Chance(50)) {
            body += "throw " + Int(depth) + ";\n";
        }
        Here().handlers--;
        const std::size_t scope = vars.size();
        const std::string e = Name("e");
        Declare(e, Kind::Int, true, true);
        std::string handler =
            "print(\"caught \" + " + e + " + \"\\n\");\n" + Block(depth, 1, false);
        vars.resize(scope);
        return "try {\n" + body + "} catch (" + e + ") {\n" + handler + "}\n";
    }

    // A member of the instance a method runs on (a get on `this`).
    std::string Member(const char* name) {
        ranScript = true;
        return name;
    }

    std::mt19937_64& r;
    const bool plain;
    bool ranScript = false;
    SquirrelProgram result;
    std::vector<Var> vars;
    std::vector<Frame> frames;
    std::vector<Callable> classes, generators;
    int counter = 0;
    int budget = 70;
    int keeps = 0;
};

}  // namespace

SquirrelProgram RandomSquirrelProgram(std::mt19937_64& random, bool plainLiterals) {
    return Writer(random, plainLiterals).Program();
}

}  // namespace qz_test
