// The documents folder (read-write, atomic writes) and the read-only resource folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True for a single path component built from outside data: refuses an empty name,
// ".", "..", any '/' or '\\', and NUL ("a..b" is an ordinary name).
bool isSafeName(std::string_view name);

struct WriteOptions {
    bool ownerOnly = false;         // mode 0600
    bool excludeFromBackup = false; // a mark on phones; a no-op on the desktop
};

class Folder {
  public:
    Folder() = default;
    explicit Folder(std::filesystem::path root, bool writable);

    const std::filesystem::path& root() const { return root_; }
    bool writable() const { return writable_; }

    // Every call takes a name relative to the folder (sub-folders with '/' allowed for
    // the app's own resource paths); names from outside data must pass isSafeName first.
    // A name that could leave the folder (absolute, a "." or ".." component, an empty
    // component, '\\' or NUL) is refused before the file system is touched: pathOf gives
    // an empty path, the others fail.
    std::filesystem::path pathOf(std::string_view name) const;
    // A regular file that this process can read.
    bool exists(std::string_view name) const;
    // The whole file; nothing when missing, unreadable or not a regular file.
    std::optional<std::string> read(std::string_view name) const;
    // Temporary file, flush, rename: a crash never leaves half a document. Creates the
    // folder (and a sub-folder of the name) when missing. False on a read-only folder.
    bool write(std::string_view name, std::string_view bytes, WriteOptions opts = {}) const;
    // True when the file was there and is now gone.
    bool remove(std::string_view name) const;

  private:
    std::filesystem::path root_;
    bool writable_ = false;
};

// Writes bytes to path atomically (temporary sibling, fsync, rename). With ownerOnly the
// file is created with mode 0600.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool ownerOnly = false);
std::optional<std::string> readFile(const std::filesystem::path& path);

// The per-user data folder for an app (SDL_GetPrefPath), created when missing; empty
// when the platform gives none.
std::filesystem::path userDataFolder(std::string_view org, std::string_view app);
// The folder holding the running program (SDL_GetBasePath); empty when unknown.
std::filesystem::path programFolder();

// Fault injection for crash tests: called after the temporary file of an atomic write is
// complete and synced, just before it is renamed into place. Pass nullptr to clear.
void setAtomicWriteBeforeRenameHook(std::function<void()> hook);

} // namespace engine
