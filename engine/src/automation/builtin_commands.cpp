// The automation mode's own commands: time, waiting, touches, keys, app events,
// expectations, screenshots, dumps and log lines.
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scenes.hpp"
#include "engine/script_runner.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace automation {

// Matches the whole text or the whole name, never a part, and skips objects detached from the
// stage. An object that is not shown still counts when hitTestable() holds, so invisible touch
// areas can be tapped by name. Returns null when nothing matches. The pointer is into the engine's
// live tree, so use it before anything can change the tree.
DisplayObject* findTappable(Engine& engine, const std::string& text) {
    DisplayObject* found = nullptr;
    // visit() walks in drawing order, so the last match is the topmost.
    engine.visit([&](DisplayObject& o, int) {
        if (o.text() != text && o.name() != text) return;
        if (o.detachedFromStage()) return;
        if (shownOnScreen(o) || o.hitTestable()) found = &o;
    });
    return found;
}

// Unlike findTappable, this looks at texts only, not names, and demands that the object is really
// on screen. The wait-for and expect text commands share it, so both agree on what counts as
// shown.
bool textShown(Engine& engine, const std::string& text) {
    bool seen = false;
    engine.visit([&](DisplayObject& o, int) {
        // Testing seen first spares the comparison and the visibility test after a match; the walk
        // itself still runs to its end.
        if (!seen && o.text() == text && shownOnScreen(o)) seen = true;
    });
    return seen;
}

// Builds the JSON for one object and, by recursion, for everything below it. Empty names and
// texts, a false touch flag and empty child lists are left out, so a reader of the dump must treat
// those keys as optional.
nlohmann::json dumpNode(const DisplayObject& o) {
    nlohmann::json j;
    j["kind"] = kindName(o.kind());
    if (!o.name().empty()) j["name"] = o.name();
    if (!o.text().empty()) j["text"] = o.text();
    const Rect b = o.contentBounds();
    // Rounds to two decimals in double: 0.333f becomes 33.3, then 33, then 0.33. Returning a float
    // instead would print the long tail of its binary value.
    auto r = [](float v) { return std::round(v * 100.0) / 100.0; };
    j["bounds"] = {{"x", r(b.x)}, {"y", r(b.y)}, {"w", r(b.w)}, {"h", r(b.h)}};
    j["alpha"] = r(o.alpha());
    j["visible"] = o.visible();
    if (o.hitTestable()) j["touchableWhenHidden"] = true;
    // The cast gives null for an object that is not a Group, which ends the recursion there.
    // Children keep the order in which the group holds them.
    if (const auto* g = dynamic_cast<const Group*>(&o); g && g->numChildren() > 0) {
        nlohmann::json kids = nlohmann::json::array();
        for (const auto& c : g->children())
            kids.push_back(dumpNode(*c));
        j["children"] = std::move(kids);
    }
    return j;
}

} // namespace automation

namespace {

using automation::joinArgs;
using automation::parseInt;
using automation::parseNumber;

// Shared by the argument checks: a message means refusal, nullopt means the count lies within min
// and max, both included. Checks that go on to read a[0] call this first, so that the index
// exists. SIZE_MAX as max means no upper limit.
std::optional<std::string> needArgs(const CommandArgs& a, std::size_t min, std::size_t max) {
    if (a.size() < min) return std::string("missing argument");
    if (a.size() > max) return std::string("too many arguments");
    return std::nullopt;
}

// "TEXT [TIMEOUT_MS]": a last word that is a whole number is the time-out (quote a text
// that ends in a number and has no time-out).
struct TextAndTimeout {
    std::string text;
    std::optional<std::int64_t> timeout;
};
// With "Level 3 500" the text is made of "Level" and "3" and the time-out is 500. A single word is
// always the text, so "500" alone waits for the text 500. A negative last number is not taken as a
// time-out and stays in the text.
TextAndTimeout textAndTimeout(const CommandArgs& a) {
    if (a.size() >= 2) {
        if (auto t = parseInt(a.back()); t && *t >= 0) {
            return {joinArgs(CommandArgs(a.begin(), a.end() - 1)), t};
        }
    }
    return {joinArgs(a), std::nullopt};
}

// Tests for presence, not value, so an explicit time-out of 0 is kept and does not turn into the
// default.
std::int64_t timeoutOf(Automation& au, const std::optional<std::int64_t>& t) { return t ? *t : au.defaultTimeoutMs(); }

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// An object counts as inside itself. A null o or a null root gives false, so callers can pass the
// raw pointer of a view or layer without testing it.
bool inside(const DisplayObject* o, const DisplayObject* root) {
    for (; o; o = o->parent()) {
        if (o == root) return true;
    }
    return false;
}

// Checks the two words at from and from + 1 as an X Y pair: touch calls it with 1, drag with 0 and
// then 2. It does not report missing words, so the count has to be checked beforehand.
std::optional<std::string> checkPoint(const CommandArgs& a, std::size_t from) {
    for (std::size_t i = from; i < from + 2 && i < a.size(); ++i) {
        if (!parseNumber(a[i])) return "not a number: " + a[i];
    }
    return std::nullopt;
}

// Sends began and ended at the same point with no frame between them, so the clock does not move
// during a tap. It refuses while a scene effect runs, so that the script sees a failure and not a
// tap without result.
StepResult tapAt(Automation& au, float x, float y) {
    if (au.scenes().effectRunning()) return StepResult::fail("input is blocked while a scene effect runs");
    au.engine().injectTouch(TouchPhase::began, x, y);
    au.engine().injectTouch(TouchPhase::ended, x, y);
    return StepResult::pass();
}

std::string pointText(float x, float y) {
    std::ostringstream ss;
    ss << "(" << x << ", " << y << ")";
    return ss.str();
}

// What a refused tap would have touched instead: its kind and name (or text, or the
// nearest named group holding it), and the overlay or layer it belongs to.
std::string describeObject(Automation& au, const DisplayObject& o) {
    std::string what = kindName(o.kind());
    if (!o.name().empty()) {
        what += " " + inQuotes(o.name());
    } else if (!o.text().empty()) {
        what += " " + inQuotes(o.text());
    } else {
        // An object without name or text is described by its surroundings: the climb stops at the
        // first named ancestor, and adds nothing if there is none.
        for (const DisplayObject* p = o.parent(); p; p = p->parent()) {
            if (!p->name().empty()) {
                what += " in " + inQuotes(p->name());
                break;
            }
        }
    }
    SceneManager& sm = au.scenes();
    // The null test on overlay() has to come first, because the view is read through it.
    if (sm.overlay() && inside(&o, sm.overlay()->viewPtr().get())) return what + " of the overlay " + sm.overlayId();
    if (inside(&o, au.engine().topLayerPtr().get())) return what + " of the stage layer";
    return what;
}

// Finds the object, takes the centre of its bounds and taps there only if the touch would really
// reach it. Each refusal says why, so a failed script line explains itself. The order matters: the
// target must exist before its bounds are read, and the modal test comes before the hit test to
// give the clearer message.
StepResult tapText(Automation& au, const std::string& text) {
    Engine& e = au.engine();
    if (au.scenes().effectRunning()) return StepResult::fail("input is blocked while a scene effect runs");
    if (text.empty()) return StepResult::fail("nothing to tap: the text is empty");
    DisplayObject* target = automation::findTappable(e, text);
    if (!target) return StepResult::fail("nothing shown is labelled or named " + inQuotes(text));
    const Rect b = target->contentBounds();
    // Bounds at (100, 200) sized 80 by 40 give the point (140, 220).
    const float x = b.x + b.w / 2, y = b.y + b.h / 2;
    SceneManager& sm = au.scenes();
    // Under a modal overlay only two places stay tappable: the overlay's own view and the engine's
    // top layer. A target anywhere else is refused here, whatever the hit test would say.
    if (sm.overlayIsModal()) {
        const DisplayObject* layer = sm.overlay()->viewPtr().get();
        if (!inside(target, layer) && !inside(target, e.topLayerPtr().get()))
            return StepResult::fail(inQuotes(text) + " is covered by the modal overlay " + sm.overlayId());
    }
    // The touch goes where a finger's would: to the topmost listening object under the point,
    // then up its parents. It reaches the target when that object is the target or part of
    // it, or, for a target that does not listen itself (a button's label), holds it.
    DisplayObject* hit = e.hitTest(x, y);
    if (!hit) return StepResult::fail(inQuotes(text) + " at " + pointText(x, y) + " has no touch listener beneath it");
    // The hit object is the target or a descendant of it, so the touch climbs through the target
    // on its way up the parents.
    if (inside(hit, target)) return tapAt(au, x, y);
    if (inside(target, hit)) {
        // Here the hit object is an ancestor. For a label in a button that is the wanted receiver.
        // A target with listeners of its own should have been hit itself, so its centre must lie
        // outside its touchable area, and the tap would go to the ancestor alone.
        if (!target->hasTouchListeners()) return tapAt(au, x, y);
        return StepResult::fail(inQuotes(text) + " does not cover its own centre " + pointText(x, y) +
                                "; the touch would go to " + describeObject(au, *hit));
    }
    return StepResult::fail(inQuotes(text) + " at " + pointText(x, y) + " is covered by " + describeObject(au, *hit) +
                            ", which would take the touch");
}

// Replaces an existing file. Binary mode keeps line ends the same on every platform. An error
// while creating the folders is not reported on its own: the file then fails to open, and that
// gives the message.
StepResult writeText(const std::filesystem::path& p, const std::string& text) {
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text)) return StepResult::fail("cannot write " + p.string());
    return StepResult::pass();
}

} // namespace

// Each registration gives a name, a usage line, the action and an argument check that returns a
// message or nullopt. The actions dereference parsed numbers and index arguments without testing
// them, so they depend on the check having accepted the same arguments; change the two together.
// The arguments exclude the command's name, also when it has two words.
void registerBuiltinCommands(CommandRegistry& reg) {
    reg.registerCommand(
        "wait", "wait MS",
        [](Automation& au, const CommandArgs& a) {
            au.engine().advance(*parseInt(a[0]));
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (auto e = needArgs(a, 1, 1)) return e;
            if (auto v = parseInt(a[0]); !v || *v < 0) return "not a time in ms: " + a[0];
            return std::nullopt;
        });

    auto timeoutCheck = [](const CommandArgs& a) { return needArgs(a, 1, SIZE_MAX); };
    reg.registerCommand(
        "wait-for scene", "wait-for scene ID [TIMEOUT_MS]",
        [](Automation& au, const CommandArgs& a) {
            const auto [id, t] = textAndTimeout(a);
            SceneManager& sm = au.scenes();
            // The scene must be current and its effect finished, so a tap on the next script line
            // is not refused as blocked. The id is captured through an initialiser because C++17
            // lambdas cannot capture a structured binding by name.
            if (au.waitUntil([&, &id = id] { return sm.currentSceneId() == id && !sm.effectRunning(); },
                             timeoutOf(au, t)))
                return StepResult::pass();
            return StepResult::fail("scene is " + inQuotes(sm.currentSceneId()) + ", not " + inQuotes(id));
        },
        timeoutCheck);
    reg.registerCommand(
        "wait-for overlay", "wait-for overlay ID|none [TIMEOUT_MS]",
        [](Automation& au, const CommandArgs& a) {
            auto [id, t] = textAndTimeout(a);
            SceneManager& sm = au.scenes();
            // The word none becomes the empty id, which is what overlayId() holds when no overlay
            // is up. The message below still prints the word as it was typed.
            const std::string want = id == "none" ? std::string() : id;
            if (au.waitUntil([&] { return sm.overlayId() == want && !sm.effectRunning(); }, timeoutOf(au, t)))
                return StepResult::pass();
            return StepResult::fail("overlay is " +
                                    (sm.overlayId().empty() ? std::string("none") : inQuotes(sm.overlayId())) +
                                    ", not " + inQuotes(id));
        },
        timeoutCheck);
    reg.registerCommand(
        "wait-for text", "wait-for text TEXT [TIMEOUT_MS]",
        [](Automation& au, const CommandArgs& a) {
            const auto [text, t] = textAndTimeout(a);
            if (au.waitUntil([&, &text = text] { return automation::textShown(au.engine(), text); }, timeoutOf(au, t)))
                return StepResult::pass();
            return StepResult::fail("no shown text " + inQuotes(text));
        },
        timeoutCheck);

    reg.registerCommand(
        "tap", "tap TEXT | tap X Y",
        [](Automation& au, const CommandArgs& a) {
            // Two words that both parse as numbers are a point: "tap 10 20" touches (10, 20). "tap
            // Level 2" falls through to the text search, since Level is not a number.
            if (a.size() == 2) {
                auto x = parseNumber(a[0]), y = parseNumber(a[1]);
                if (x && y) return tapAt(au, *x, *y);
            }
            return tapText(au, joinArgs(a));
        },
        [](const CommandArgs& a) { return needArgs(a, 1, SIZE_MAX); });

    reg.registerCommand(
        "touch", "touch began|moved|ended|cancelled X Y",
        [](Automation& au, const CommandArgs& a) {
            // Keep these keys in step with the check below: at() throws for a phase that the check
            // lets through but the map lacks.
            static const std::map<std::string, TouchPhase> phases = {{"began", TouchPhase::began},
                                                                     {"moved", TouchPhase::moved},
                                                                     {"ended", TouchPhase::ended},
                                                                     {"cancelled", TouchPhase::cancelled}};
            au.engine().injectTouch(phases.at(a[0]), *parseNumber(a[1]), *parseNumber(a[2]));
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (auto e = needArgs(a, 3, 3)) return e;
            if (a[0] != "began" && a[0] != "moved" && a[0] != "ended" && a[0] != "cancelled")
                return "unknown touch phase: " + a[0];
            return checkPoint(a, 1);
        });

    reg.registerCommand(
        "drag", "drag X1 Y1 X2 Y2 MS",
        [](Automation& au, const CommandArgs& a) {
            Engine& e = au.engine();
            const float x1 = *parseNumber(a[0]), y1 = *parseNumber(a[1]);
            const float x2 = *parseNumber(a[2]), y2 = *parseNumber(a[3]);
            const std::int64_t ms = *parseInt(a[4]);
            e.injectTouch(TouchPhase::began, x1, y1);
            // Progress is measured from here, after the began touch, on the engine's own clock.
            const std::int64_t start = e.clock().now();
            // One move per frame along the straight line, the last one on the end point.
            while (e.clock().now() - start < ms) {
                // The frame runs before the move is sent, and its advance of the clock is what
                // ends the loop. With MS 100 and frames of 40 ms, p is 0.4, 0.8 and then 1.2 cut
                // to 1.0, which puts the last move on the end point. The division is never by
                // zero, as the loop body needs ms above 0.
                e.frame();
                const double p = std::min(1.0, static_cast<double>(e.clock().now() - start) / static_cast<double>(ms));
                e.injectTouch(TouchPhase::moved, static_cast<float>(x1 + (x2 - x1) * p),
                              static_cast<float>(y1 + (y2 - y1) * p));
            }
            // With no time to fill the loop never runs, so this sends the one move that takes the
            // touch to the end point before it ends.
            if (ms == 0) e.injectTouch(TouchPhase::moved, x2, y2);
            e.injectTouch(TouchPhase::ended, x2, y2);
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (auto e = needArgs(a, 5, 5)) return e;
            if (auto e = checkPoint(a, 0)) return e;
            if (auto e = checkPoint(a, 2)) return e;
            if (auto v = parseInt(a[4]); !v || *v < 0) return "not a time in ms: " + a[4];
            return std::nullopt;
        });

    reg.registerCommand(
        "key", "key back",
        [](Automation& au, const CommandArgs& a) {
            // One command sends the whole press, down and then up, with no frame between them.
            for (const char* phase : {"down", "up"})
                au.engine().injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, a[0], phase, ""});
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (auto e = needArgs(a, 1, 1)) return e;
            if (a[0] != "back") return "unknown key: " + a[0];
            return std::nullopt;
        });

    auto appEvent = [](PlatformEvent::Type type) {
        // The type is captured by value because this inner lambda outlives the call that made it.
        // Suspend and resume take no argument and leave the event's text alone; open-url passes
        // the address in it.
        return [type](Automation& au, const CommandArgs& a) {
            PlatformEvent ev;
            ev.type = type;
            if (!a.empty()) ev.text = a[0];
            au.engine().injectPlatformEvent(ev);
            return StepResult::pass();
        };
    };
    auto none = [](const CommandArgs& a) { return needArgs(a, 0, 0); };
    reg.registerCommand("app suspend", "app suspend", appEvent(PlatformEvent::Type::suspend), none);
    reg.registerCommand("app resume", "app resume", appEvent(PlatformEvent::Type::resume), none);
    reg.registerCommand("app open-url", "app open-url URL", appEvent(PlatformEvent::Type::openUrl),
                        [](const CommandArgs& a) { return needArgs(a, 1, 1); });

    auto one = [](const CommandArgs& a) { return needArgs(a, 1, 1); };
    reg.registerCommand(
        "expect scene", "expect scene ID",
        [](Automation& au, const CommandArgs& a) {
            // The expect commands judge the present state without advancing the clock; use the
            // wait-for form when a change is still under way.
            const std::string& cur = au.scenes().currentSceneId();
            return cur == a[0] ? StepResult::pass() : StepResult::fail("scene is " + inQuotes(cur));
        },
        one);
    reg.registerCommand(
        "expect overlay", "expect overlay ID|none",
        [](Automation& au, const CommandArgs& a) {
            const std::string& cur = au.scenes().overlayId();
            const bool ok = a[0] == "none" ? cur.empty() : cur == a[0];
            return ok ? StepResult::pass() : StepResult::fail("overlay is " + (cur.empty() ? "none" : inQuotes(cur)));
        },
        one);
    auto someText = [](const CommandArgs& a) { return needArgs(a, 1, SIZE_MAX); };
    reg.registerCommand(
        "expect text", "expect text TEXT",
        [](Automation& au, const CommandArgs& a) {
            const std::string t = joinArgs(a);
            return automation::textShown(au.engine(), t) ? StepResult::pass()
                                                         : StepResult::fail("no shown text " + inQuotes(t));
        },
        someText);
    reg.registerCommand(
        "expect no-text", "expect no-text TEXT",
        [](Automation& au, const CommandArgs& a) {
            const std::string t = joinArgs(a);
            return automation::textShown(au.engine(), t) ? StepResult::fail("the text " + inQuotes(t) + " is shown")
                                                         : StepResult::pass();
        },
        someText);

    reg.registerCommand(
        "screenshot", "screenshot FILE.png",
        [](Automation& au, const CommandArgs& a) {
            const auto p = au.resolvePath(a[0]);
            std::error_code ec;
            if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
            return au.engine().saveScreenshot(p) ? StepResult::pass()
                                                 : StepResult::fail("cannot write the screenshot " + p.string());
        },
        one);
    reg.registerCommand(
        "dump", "dump FILE.json",
        [](Automation& au, const CommandArgs& a) { return writeText(au.resolvePath(a[0]), au.dump().dump(2) + "\n"); },
        one);
    // Takes any number of words, as no argument check is given.
    reg.registerCommand("log", "log TEXT",
                        [](Automation& au, const CommandArgs& a) {
                            au.report(joinArgs(a));
                            return StepResult::pass();
                        },
                        {});
}

} // namespace engine
