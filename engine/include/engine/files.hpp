// The documents folder (read-write, atomic writes) and the read-only resource folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True for a single path component built from outside data: refuses an empty name,
// ".", "..", any '/' or '\\', and NUL ("a..b" is an ordinary name).
bool isSafeName(std::string_view name);

struct WriteOptions {
    bool ownerOnly = false;        // mode 0600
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
    std::filesystem::path pathOf(std::string_view name) const;
    bool exists(std::string_view name) const;
    std::optional<std::string> read(std::string_view name) const;
    // Temporary file, flush, rename: a crash never leaves half a document.
    bool write(std::string_view name, std::string_view bytes, WriteOptions opts = {}) const;
    bool remove(std::string_view name) const;

private:
    std::filesystem::path root_;
    bool writable_ = false;
};

// Writes bytes to path atomically (temporary sibling, fsync, rename).
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool ownerOnly = false);
std::optional<std::string> readFile(const std::filesystem::path& path);

} // namespace engine
