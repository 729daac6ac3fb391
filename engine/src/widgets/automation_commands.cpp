// Automation commands of the native UI: typing, emptying and submitting fields, answering
// alerts, waiting for them, turning picker wheels and checking what the system browser was
// asked to open.
#include "engine/widgets/picker_wheel.hpp"
#include "engine/widgets/system_ui.hpp"

#include <algorithm>

namespace engine {

namespace {

using automation::joinArgs;
using automation::parseInt;

// Registers the commands with which a script drives native widgets and checks on them. Each
// command comes with its usage text, a step that does the work, and an argument check that returns
// an error message or nothing. Steps reach fields, alerts and opened addresses through one
// SystemUi pointer, while picker wheels are looked up in the engine's display tree when the step
// runs. A step reports failure in words that tell what was found instead, and some steps lean on
// their argument check having passed.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// An empty result means the arguments are acceptable; a string is the reason they are not.
std::optional<std::string> atLeast(const CommandArgs& a, std::size_t n) {
    if (a.size() < n) return std::string("missing argument");
    return std::nullopt;
}

// Gives, for example, "Delete?" with "OK" "Cancel", each name in its own quotes so that labels of
// several words stay apart.
std::string describeAlert(const AlertInfo& a) {
    std::string s = quoted(a.title) + " with";
    for (const auto& b : a.buttons)
        s += " " + quoted(b);
    return s;
}

// The topmost picker wheel shown on screen.
PickerWheel* openPicker(Engine& e) {
    // Each match overwrites the one before, so the last wheel visited wins; that is the topmost
    // one as long as visit goes from back to front.
    PickerWheel* found = nullptr;
    e.visit([&](DisplayObject& o, int) {
        if (auto* p = dynamic_cast<PickerWheel*>(&o); p && automation::shownOnScreen(*p)) found = p;
    });
    return found;
}

} // namespace

// The lambdas outlive this call and hold a bare pointer to ui, so ui must live for as long as the
// commands and the dump section can run.
void registerWidgetCommands(Automation& au, SystemUi& ui) {
    CommandRegistry& reg = au.commands();
    SystemUi* u = &ui;

    reg.registerCommand(
        "type", "type TEXT",
        [u](Automation&, const CommandArgs& a) {
            TextField* f = u->keyboardFocus();
            if (!f) return StepResult::fail("no text field has the keyboard");
            const std::string text = joinArgs(a);
            // One "editing" event per character, as typing gives.
            for (std::size_t i = 0; i < text.size();) {
                // Finds the end of one UTF-8 character: bytes of the form 10xxxxxx continue the
                // one before. For "é" (C3 A9), j moves from 1 to 2 and both bytes go in together;
                // splitting them would insert broken text.
                std::size_t j = i + 1;
                while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
                    ++j;
                // The focus is read again for each character because a listener may have moved it,
                // in which case the remaining characters go to the field that has it now.
                TextField* now = u->keyboardFocus();
                if (!now) break; // a listener took the keyboard away
                now->insertText(text.substr(i, j - i));
                i = j;
            }
            return StepResult::pass();
        },
        [](const CommandArgs& a) { return atLeast(a, 1); });

    reg.registerCommand(
        "clear", "clear",
        [u](Automation&, const CommandArgs&) {
            TextField* f = u->keyboardFocus();
            if (!f) return StepResult::fail("no text field has the keyboard");
            // Tested before the selection is touched, so a refused clear leaves the field as it
            // was.
            if (!f->composition().empty()) return StepResult::fail("the field is composing text");
            // Select-all and delete: one "editing" event, none for a field already empty.
            f->selectAll();
            f->pressKey("delete");
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (!a.empty()) return std::string("too many arguments");
            return std::nullopt;
        });

    reg.registerCommand(
        "submit", "submit",
        [u](Automation&, const CommandArgs&) {
            TextField* f = u->keyboardFocus();
            if (!f) return StepResult::fail("no text field has the keyboard");
            f->submit();
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            if (!a.empty()) return std::string("too many arguments");
            return std::nullopt;
        });

    reg.registerCommand(
        "alert", "alert TEXT",
        [u](Automation& au, const CommandArgs& a) {
            const std::string label = joinArgs(a);
            // Waits for an alert of any title. Success here is what allows the optional to be
            // dereferenced just below.
            if (!au.waitUntil([u] { return u->alerts().current().has_value(); }, au.defaultTimeoutMs()))
                return StepResult::fail("no alert is up");
            // Copied before the press, so that the failure message describes the very alert the
            // label was tried on.
            const AlertInfo up = *u->alerts().current();
            if (!u->alerts().press(label))
                return StepResult::fail("the alert up is " + describeAlert(up) + ", without " + quoted(label));
            return StepResult::pass();
        },
        [](const CommandArgs& a) { return atLeast(a, 1); });

    reg.registerCommand(
        "wait-for alert", "wait-for alert TITLE [TIMEOUT_MS]",
        [u](Automation& au, const CommandArgs& a) {
            std::string title = joinArgs(a);
            std::int64_t timeout = au.defaultTimeoutMs();
            if (a.size() >= 2) {
                // The last argument is a timeout only if another one precedes it and it is a
                // number of zero or more. "Saved 500" waits 500 ms for "Saved", while a lone "404"
                // is a title with the default timeout. A title that itself ends in a number
                // therefore needs an explicit timeout after it.
                if (auto t = parseInt(a.back()); t && *t >= 0) {
                    timeout = *t;
                    title = joinArgs(CommandArgs(a.begin(), a.end() - 1));
                }
            }
            // Capturing title by reference is sound because it gets its final value above and the
            // lambda is used only while this step waits.
            auto up = [u, &title] {
                auto c = u->alerts().current();
                return c && c->title == title;
            };
            if (au.waitUntil(up, timeout)) return StepResult::pass();
            // Read again after the timeout, to tell an alert with another title from no alert at
            // all.
            auto c = u->alerts().current();
            return StepResult::fail(c ? "the alert up is " + describeAlert(*c) : std::string("no alert is up"));
        },
        [](const CommandArgs& a) { return atLeast(a, 1); });

    reg.registerCommand(
        "expect alert", "expect alert TITLE",
        [u](Automation&, const CommandArgs& a) {
            const std::string title = joinArgs(a);
            // Looks once at the present state without waiting, unlike "wait-for alert"; the whole
            // title must match.
            auto c = u->alerts().current();
            if (c && c->title == title) return StepResult::pass();
            return StepResult::fail(c ? "the alert up is " + describeAlert(*c) : std::string("no alert is up"));
        },
        [](const CommandArgs& a) { return atLeast(a, 1); });

    reg.registerCommand(
        "pick", "pick COLUMN LABEL",
        [](Automation& au, const CommandArgs& a) {
            PickerWheel* p = openPicker(au.engine());
            if (!p) return StepResult::fail("no picker wheel is shown");
            // Dereferenced without a test because the argument check below has already refused
            // anything that is not a number of at least 1.
            const int column = static_cast<int>(*parseInt(a[0]));
            // The upper bound can be tested only here, since it depends on the wheel that is on
            // screen when the step runs.
            if (column > p->columnCount())
                return StepResult::fail("the picker wheel has " + std::to_string(p->columnCount()) + " columns");
            // Everything after the column belongs to the label, so labels of several words need no
            // quoting by this step.
            const std::string label = joinArgs(a, 1);
            if (!p->selectLabel(column, label))
                return StepResult::fail("column " + a[0] + " has no row " + quoted(label));
            return StepResult::pass();
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            // The count is checked first, as the next line reads a[0].
            if (auto e = atLeast(a, 2)) return e;
            if (auto c = parseInt(a[0]); !c || *c < 1) return "not a column number: " + a[0];
            return std::nullopt;
        });

    reg.registerCommand(
        "expect browser", "expect browser TEXT",
        [u](Automation&, const CommandArgs& a) {
            // A part of the address, as the host and port of a test's server vary.
            const std::string part = joinArgs(a);
            // Any address opened so far may match, not just the latest, though the failure message
            // names only the last one.
            const std::vector<std::string>& opened = u->openedUrls();
            if (std::any_of(opened.begin(), opened.end(),
                            [&](const std::string& url) { return url.find(part) != std::string::npos; }))
                return StepResult::pass();
            return StepResult::fail(opened.empty() ? std::string("the browser was not opened")
                                                   : "the browser last opened " + quoted(opened.back()));
        },
        [](const CommandArgs& a) { return atLeast(a, 1); });

    // The description is made when the section is asked for, so it shows the state at that moment.
    au.addDumpSection("systemUi", [u] { return u->describe(); });
}

} // namespace engine
