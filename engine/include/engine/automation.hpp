// The automation mode: a script of one command a line, played against the headless
// engine on its virtual clock. Any module adds commands through the registry, which is
// header-only so that libraries below the runner can register theirs.
#pragma once

#include "engine/display_object.hpp"
#include "engine/group.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Engine;
class SceneManager;

// Words of a line after the command's name. "Quoted text" is one word; \" and \\ escape.
using CommandArgs = std::vector<std::string>;

struct StepResult {
    bool ok = true;
    std::string message; // why it failed, shown with the line
    static StepResult pass() { return {}; }
    static StepResult fail(std::string why) { return {false, std::move(why)}; }
};

class Automation;

// Checks the arguments when the script is read; returns the reason a line cannot run.
using CommandCheck = std::function<std::optional<std::string>(const CommandArgs&)>;
using CommandRun = std::function<StepResult(Automation&, const CommandArgs&)>;

struct CommandDef {
    std::string usage;  // "tap TEXT | tap X Y", shown with a parse error
    CommandCheck check; // optional
    CommandRun run;
};

// Commands by name: one word ("tap") or two ("wait-for alert"). A line is matched by its
// first two words first, then by its first word.
class CommandRegistry {
  public:
    void registerCommand(std::string name, CommandDef def) { commands_[std::move(name)] = std::move(def); }
    void registerCommand(std::string name, std::string usage, CommandRun run, CommandCheck check = {}) {
        registerCommand(std::move(name), CommandDef{std::move(usage), std::move(check), std::move(run)});
    }
    // The command a line's words name, and how many words its name took (1 or 2).
    const CommandDef* find(const std::vector<std::string>& words, std::size_t& nameWords) const {
        if (words.size() >= 2) {
            if (auto it = commands_.find(words[0] + " " + words[1]); it != commands_.end()) {
                nameWords = 2;
                return &it->second;
            }
        }
        if (!words.empty()) {
            if (auto it = commands_.find(words[0]); it != commands_.end()) {
                nameWords = 1;
                return &it->second;
            }
        }
        return nullptr;
    }
    bool has(const std::string& name) const { return commands_.count(name) != 0; }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& kv : commands_)
            n.push_back(kv.first);
        return n;
    }

  private:
    std::map<std::string, CommandDef> commands_;
};

// What a command can use while it runs.
class Automation {
  public:
    virtual ~Automation() = default;
    virtual Engine& engine() = 0;
    virtual SceneManager& scenes() = 0;
    virtual CommandRegistry& commands() = 0;
    // Runs whole frames until `done` holds (looked at before the first frame and after
    // each) or `timeoutMs` of virtual time have passed; true when it held.
    virtual bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) = 0;
    // A file name of the script (screenshot, dump) made absolute against the work folder.
    virtual std::filesystem::path resolvePath(const std::string& name) const = 0;
    // Adds a member to every dump (the app's state record, with its secrets redacted).
    virtual void addDumpSection(std::string key, std::function<nlohmann::json()> section) = 0;
    // The display tree, the current scene and overlay, and every dump section.
    virtual nlohmann::json dump() const = 0;
    // Time-out of a wait-for that names none.
    virtual std::int64_t defaultTimeoutMs() const = 0;
    // Prints one line of the run's report.
    virtual void report(const std::string& line) = 0;
};

// Helpers for commands (inline, so that any library may use them).
namespace automation {

// Splits a line into words (blanks separate, "quotes" group, \" and \\ escape inside
// quotes). False with a reason when a quote is left open.
inline bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string cur;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(cur));
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unclosed quote";
        return false;
    }
    if (inWord) words.push_back(std::move(cur));
    return true;
}

// Every argument from `from` joined by one blank: free text such as `tap VOLVER A JUGAR`.
inline std::string joinArgs(const CommandArgs& args, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (i > from) out += ' ';
        out += args[i];
    }
    return out;
}

// A whole number (optionally signed) or nothing.
inline std::optional<std::int64_t> parseInt(std::string_view s) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// A decimal number or nothing.
inline std::optional<float> parseNumber(std::string_view s) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whether the object and every ancestor are visible with an alpha above zero.
inline bool shownOnScreen(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent()) {
        if (!p->visible() || p->alpha() <= 0) return false;
    }
    return !o.detachedFromStage();
}

} // namespace automation
} // namespace engine
