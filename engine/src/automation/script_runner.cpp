// The script runner: reads a script whole, then plays it line by line on the virtual
// clock; a listener failure logged while a line runs fails that line.
#include "engine/script_runner.hpp"

#include "engine/engine.hpp"
#include "engine/interrupt.hpp"
#include "engine/log.hpp"
#include "engine/scenes.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

// Plays a script in two passes: the first turns the text into commands and reports the lines it
// cannot parse, the second runs the commands in order, and only when the first found no error.
// Commands get this runner and let app time pass through waitUntil, which plays engine frames. A
// log sink added in the constructor collects listener failures; runText clears that list before a
// line and reads it after, so a command that returned ok can still fail. Both entry points end in
// finish, which logs the frame costs and reports the totals.
std::string ScriptSummary::closingLine() const {
    return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
}

namespace {
// Lines the engine and the scene manager print when a listener or handler threw.
bool isListenerFailure(std::string_view l) {
    // " failed" may stand anywhere, but the prefix must open the line: "[engine] frame hook
    // failed: x" counts, "[stats] x failed" does not.
    const bool failed = l.find(" failed") != std::string_view::npos;
    return failed && (l.rfind("[engine] ", 0) == 0 || l.rfind("[scenes] ", 0) == 0);
}

// Dropping '\r' as well lets scripts with CRLF line ends parse like the others.
std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}
} // namespace

ScriptRunner::ScriptRunner(Engine& engine, SceneManager& scenes, ScriptOptions options)
    : engine_(engine), scenes_(scenes), options_(std::move(options)) {
    registerBuiltinCommands(commands_);
    // The sink captures this, so the destructor must remove it by its id. Lines are copied, as the
    // view lasts only for the call.
    sink_ = addLogSink([this](std::string_view l) {
        if (isListenerFailure(l)) listenerFailures_.emplace_back(l);
    });
}

ScriptRunner::~ScriptRunner() { removeLogSink(sink_); }

// With an output function set, reports go there alone and do not reach the log or its sinks.
void ScriptRunner::report(const std::string& line) {
    if (options_.out)
        options_.out(line);
    else
        logLine(line);
}

bool ScriptRunner::waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    const std::int64_t end = engine_.clock().now() + std::max<std::int64_t>(timeoutMs, 0);
    while (true) {
        // Tested before the deadline, so a timeout of 0 still checks once and a condition met by
        // the last frame counts.
        if (done()) return true;
        if (engine_.clock().now() >= end || interruptSignal()) return false;
        engine_.frame();
    }
}

std::filesystem::path ScriptRunner::resolvePath(const std::string& name) const {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p;
    return (options_.workDir.empty() ? std::filesystem::current_path() : options_.workDir) / p;
}

// Sections run in the order added, after the built-in keys are set; a repeated key replaces the
// earlier value.
void ScriptRunner::addDumpSection(std::string key, std::function<nlohmann::json()> section) {
    dumpSections_.emplace_back(std::move(key), std::move(section));
}

nlohmann::json ScriptRunner::dump() const {
    nlohmann::json j;
    j["scene"] = scenes_.currentSceneId();
    j["overlay"] = scenes_.overlayId();
    j["tree"] = automation::dumpNode(engine_.stage());
    if (const FrameStats* stats = engine_.frameStats(); stats && !stats->empty()) {
        const FrameCostSummary f = stats->summary();
        const auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
        j["stats"] = {{"frames", {{"first", f.firstFrame}, {"last", f.lastFrame}}},
                      {"updateMs", {{"median", ms(f.updateMedianMs)}, {"worst", ms(f.updateWorstMs)}}},
                      {"renderMs", {{"median", ms(f.renderMedianMs)}, {"worst", ms(f.renderWorstMs)}}},
                      {"residentBytes", f.residentBytes},
                      {"peakResidentBytes", peakResidentMemoryBytes()}};
        nlohmann::json scenes = nlohmann::json::array();
        for (const SceneCost& c : stats->byScene())
            scenes.push_back({{"scene", c.scene},
                              {"frames", c.frames},
                              {"updateMs", {{"median", ms(c.updateMedianMs)}, {"worst", ms(c.updateWorstMs)}}},
                              {"renderMs", {{"median", ms(c.renderMedianMs)}, {"worst", ms(c.renderWorstMs)}}}});
        // Must follow the assignment of j["stats"], which replaces the whole object.
        j["stats"]["scenes"] = std::move(scenes);
    }
    for (const auto& [key, fn] : dumpSections_) {
        try {
            j[key] = fn ? fn() : nlohmann::json();
        } catch (const std::exception& e) {
            // One failing section becomes a text, and the rest of the dump is still written.
            j[key] = std::string("unavailable: ") + e.what();
        }
    }
    return j;
}

ScriptSummary ScriptRunner::finish(ScriptSummary s) {
    engine_.logFrameStatsByScene();
    report(s.closingLine());
    return s;
}

ScriptSummary ScriptRunner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        report("cannot read script " + file.string());
        // An unreadable file counts as one failed line: "0 passed, 1 failed".
        return finish(ScriptSummary{0, 1});
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return runText(ss.str());
}

ScriptSummary ScriptRunner::runText(std::string_view script) {
    std::vector<Line> lines;
    ScriptSummary summary;
    int number = 0;
    std::size_t pos = 0;
    // For "a\n", of size 2, the second round starts at 2 and finds an empty line; a last line
    // without '\n' sets pos to size + 1, which ends the loop.
    while (pos <= script.size()) {
        const auto nl = script.find('\n', pos);
        std::string_view raw = script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        // Blank and comment lines are counted too, so reports match the file's own numbering.
        ++number;
        std::string text = trim(raw);
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> words;
        std::string error;
        Line line;
        line.number = number;
        line.text = text;
        std::size_t nameWords = 0;
        if (!automation::splitWords(text, words, error)) {
            // error set
        } else if (!(line.def = commands_.find(words, nameWords))) {
            error = "unknown command";
        } else {
            // The command's name may take several words: with nameWords 2, "a b c" leaves the one
            // argument "c".
            line.args.assign(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end());
            if (line.def->check) {
                if (auto why = line.def->check(line.args)) error = *why + " (usage: " + line.def->usage + ")";
            }
        }
        if (!error.empty()) {
            report("line " + std::to_string(number) + ": cannot parse \"" + text + "\": " + error);
            ++summary.failed;
            // Parsing goes on after an error, so one run reports all the bad lines.
            continue;
        }
        lines.push_back(std::move(line));
    }
    if (summary.failed > 0) return finish(summary);

    for (const auto& line : lines) {
        listenerFailures_.clear();
        StepResult r;
        try {
            r = line.def->run ? line.def->run(*this, line.args) : StepResult::fail("command has no action");
        } catch (const std::exception& e) {
            r = StepResult::fail(std::string("command threw: ") + e.what());
        }
        // The command's own failure message wins; otherwise the first listener failure is named.
        if (r.ok && !listenerFailures_.empty()) r = StepResult::fail("a listener failed: " + listenerFailures_.front());
        // A run ended from outside stops here: the line cut short counts as the failure.
        if (const int signal = interruptSignal()) {
            ++summary.failed;
            report("line " + std::to_string(line.number) + ": " + line.text + ": interrupted by " + signalName(signal));
            // The lines after this one count neither as passed nor as failed.
            break;
        }
        if (r.ok) {
            ++summary.passed;
        } else {
            ++summary.failed;
            report("line " + std::to_string(line.number) + ": " + line.text + ": " + r.message);
        }
    }
    return finish(summary);
}

} // namespace engine
