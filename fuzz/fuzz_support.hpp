// What the fuzz targets share: a documents folder in memory-backed storage where there is
// one (writes are atomic and synced, which a disk would make slow), the local settings,
// and a console kept quiet.
#pragma once

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"

#include "engine/log.hpp"

#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace plinkora::fuzz {

// A fresh folder for this process, removed at exit. libFuzzer may end without running exit
// handlers, so the folders of fuzzers that are gone are removed first.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("plk-fuzz-", 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + 9, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(e.path(), ec);
        }
        auto p = base / ("plk-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p, ec);
        std::filesystem::create_directories(p / "docs", ec);
        std::filesystem::create_directories(p / "res", ec);
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(scratchFolder(), e);
        });
        return p;
    }();
    return folder;
}

inline FileStore scratchStore() {
    return FileStore(engine::Folder(scratchFolder() / "docs", true), engine::Folder(scratchFolder() / "res", false));
}

// Empties the documents folder between inputs, so each input runs from the same state.
inline void clearDocuments() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratchFolder() / "docs", ec))
        std::filesystem::remove_all(e.path(), ec);
}

// The shipped settings: the local backend's addresses and credentials.
inline const Settings& localSettings() {
    static const Settings settings = [] {
        SettingsResult r = loadSettingsFile(PLK_SOURCE_DIR "/assets/settings.json");
        if (!r) std::abort();
        return *r.settings;
    }();
    return settings;
}

// Called first by every target: no console output, and no window system.
inline void quietStart() {
    static const bool done = [] {
        engine::setLogToStdout(false);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }();
    (void)done;
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace plinkora::fuzz
