// The app's automation commands: the network switch, answer modes of the local backend,
// and expectations on the shared state record, the API client's flags and the documents.
#pragma once

#include "engine/automation.hpp"

#include <nlohmann/json.hpp>

namespace engine {
class Http;
class TcpProbe;
} // namespace engine

namespace plinkora {

struct SharedState;
struct Settings;
class ApiClient;
class FileStore;

// What the commands read and switch. Every reference must outlive the registry's use.
class Sounds;

struct AppCommandDeps {
    const SharedState& state;
    const ApiClient& api;
    const FileStore& files;
    engine::Http& http;
    engine::TcpProbe* tcpProbe; // may be null: only requests then go offline
    const Settings& settings;   // KEY.API: the local backend's base address
    // Real time a `backend` line waits for the backend to confirm (the reply comes from
    // another process, whatever the virtual clock says).
    long controlTimeoutMs = 5000;
    // The sound switches, which `expect state` also reads (`isMusic`, `isEffects`); may be null.
    const Sounds* sounds = nullptr;
};

// Registers:
//   net offline | net online          every new request (and connection probe) of the app
//                                     fails as a transport failure / goes through again
//   backend ACTION MODE               the local backend answers ACTION's next request with
//                                     MODE: ok, html, invalid-token, ban, stall, drop, or
//                                     reply TEXT; ACTION is a backend action (any case) or
//                                     probe. The line ends once the backend confirmed it.
//   expect state FIELD VALUE          a field of the record (dotted name) or an API client
//                                     flag, as text; `absent` when it has no value
//   expect document NAME              the document NAME (stored as NAME.txt) or the file
//   expect no-document NAME           of that exact name is in / not in the documents
void registerAppCommands(engine::CommandRegistry& registry, AppCommandDeps deps);

// The API client's flags by name, as `expect state` reads them (absent ones left out).
nlohmann::json apiFlagsJson(const ApiClient& api);

// Adds the dump sections "state" (the record, every secret redacted) and "api" (the API
// client's flags).
void addAppDumpSections(engine::Automation& automation, const AppCommandDeps& deps);

} // namespace plinkora
