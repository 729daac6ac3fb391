// Plays an automation script against an engine and its scene manager, counting each
// line as passed or failed and closing with "N passed, N failed".
#pragma once

#include "engine/automation.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptSummary {
    int passed = 0;
    int failed = 0;
    // Non-zero on any failure.
    int exitCode() const { return failed > 0 ? 1 : 0; }
    std::string closingLine() const;
};

struct ScriptOptions {
    std::filesystem::path workDir;               // relative file names land here; empty = current folder
    std::function<void(const std::string&)> out; // report lines; default: the console log
    std::int64_t defaultTimeoutMs = 10000;       // wait-for without a time-out
};

class ScriptRunner final : public Automation {
  public:
    // Registers the built-in commands; other modules add theirs through commands().
    ScriptRunner(Engine& engine, SceneManager& scenes, ScriptOptions options = {});
    ~ScriptRunner() override;

    // Reads the whole script first: any line that cannot be parsed fails with its number
    // and nothing runs. Otherwise runs every line, prints one line per failure and the
    // closing line.
    ScriptSummary runText(std::string_view script);
    // As runText; an unreadable file is one failure.
    ScriptSummary runFile(const std::filesystem::path& file);

    Engine& engine() override { return engine_; }
    SceneManager& scenes() override { return scenes_; }
    CommandRegistry& commands() override { return commands_; }
    bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) override;
    std::filesystem::path resolvePath(const std::string& name) const override;
    void addDumpSection(std::string key, std::function<nlohmann::json()> section) override;
    void report(const std::string& line) override;

    nlohmann::json dump() const override;
    std::int64_t defaultTimeoutMs() const override { return options_.defaultTimeoutMs; }

  private:
    struct Line {
        int number = 0;
        std::string text;
        const CommandDef* def = nullptr;
        CommandArgs args;
    };
    ScriptSummary finish(ScriptSummary s);

    Engine& engine_;
    SceneManager& scenes_;
    ScriptOptions options_;
    CommandRegistry commands_;
    std::vector<std::pair<std::string, std::function<nlohmann::json()>>> dumpSections_;
    std::vector<std::string> listenerFailures_;
    int sink_ = 0;
};

// The built-in command set (wait, wait-for, tap, touch, drag, key, app, expect,
// screenshot, dump, log).
void registerBuiltinCommands(CommandRegistry& registry);

namespace automation {
// The topmost object, shown or touchable while invisible, whose own text or name is
// `text`; null when there is none.
DisplayObject* findTappable(Engine& engine, const std::string& text);
// Whether a shown object's text is `text`.
bool textShown(Engine& engine, const std::string& text);
// One node of the dump: kind, name, text, bounds, alpha, visibility, children.
nlohmann::json dumpNode(const DisplayObject& o);
} // namespace automation

} // namespace engine
