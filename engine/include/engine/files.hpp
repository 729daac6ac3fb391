// The documents folder (read-write, atomic writes) and the read-only resource folder.
#pragma once

#include <cstddef>
#include <cstdint>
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

// How much of a file a read may take, and whether it may go through a symbolic link.
struct ReadOptions {
    std::size_t maxBytes = SIZE_MAX; // a larger file reads as nothing
    bool refuseLinks = false;        // a link reads as nothing (O_NOFOLLOW)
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
    //
    // A writable folder (the documents folder) holds only what this app wrote, and it
    // never writes a link: a symbolic link there reads as missing, and the next write of
    // that name replaces the link itself, never the file it points at.
    std::filesystem::path pathOf(std::string_view name) const;
    // A regular file that this process can read, of at most maxBytes.
    bool exists(std::string_view name, std::size_t maxBytes = SIZE_MAX) const;
    // The whole file; nothing when missing, unreadable, not a regular file or larger than
    // maxBytes.
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes = SIZE_MAX) const;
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
// The whole regular file, within the options' limits; nothing otherwise.
std::optional<std::string> readFile(const std::filesystem::path& path, ReadOptions options = {});

// Removes the temporary siblings that atomic writes and downloads leave behind when the
// process dies before their rename (".NAME.tmp-" and twelve hexadecimal digits), and only
// those. Returns how many went. Call before anything of this run writes into the folder.
std::size_t removeStrayTempFiles(const Folder& folder);
// Whether a file name is one of those temporary siblings.
bool isTempFileName(std::string_view fileName);

// The per-user data folder for an app (SDL_GetPrefPath), created when missing; empty
// when the platform gives none.
std::filesystem::path userDataFolder(std::string_view org, std::string_view app);
// The folder holding the running program (SDL_GetBasePath); empty when unknown.
std::filesystem::path programFolder();

// Fault injection for crash tests: called after the temporary file of an atomic write is
// complete and synced, just before it is renamed into place. Pass nullptr to clear.
void setAtomicWriteBeforeRenameHook(std::function<void()> hook);

} // namespace engine
