// Temporary siblings for atomic replacement of a file: shared by document writes and
// downloads so both leave either the old file or the whole new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine::detail {

// A temporary sibling is named "." NAME kTempMark and kTempRandomBytes in hexadecimal.
inline constexpr std::string_view kTempMark = ".tmp-";
inline constexpr std::size_t kTempRandomBytes = 6;

struct TempFile {
    int fd = -1;
    std::filesystem::path path;
};

// Creates a new hidden file beside target (same folder, so the rename is atomic).
std::optional<TempFile> createTempBeside(const std::filesystem::path& target, bool ownerOnly);
// Writes all bytes, retrying short writes.
bool writeAll(int fd, std::string_view bytes);
// fsync and close; the descriptor is closed whatever happens.
bool syncAndClose(int fd);
// Renames the temporary file over target, then has the folder synced on a worker (the
// rename is atomic at once, durable shortly after); removes the temporary file when the
// rename fails.
bool commitTemp(const std::filesystem::path& temp, const std::filesystem::path& target);
// Closes (when open) and removes a temporary file that will not be committed.
void discardTemp(TempFile& temp);

} // namespace engine::detail
