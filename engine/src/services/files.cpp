// Folders, the name check and atomic whole-file writes (temporary sibling, fsync, rename).
#include "engine/files.hpp"

#include "engine/crypto.hpp"
#include "temp_file.hpp"
#include "worker.hpp"

#include <SDL.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace engine {

namespace {

std::function<void()>& beforeRenameHook() {
    static std::function<void()> hook;
    return hook;
}

// A rename is made durable by syncing its folder. That waits on the disk and atomicity does
// not need it, so it runs on a worker, once for a burst of writes into one folder; the
// worker finishes what is queued when the process ends.
class FolderSyncer {
  public:
    void request(const std::filesystem::path& folder) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_.insert(folder.string()).second) return; // one is queued already
        }
        worker_.post([this, folder] {
            {
                // Taken off first: a rename from here on queues another sync.
                std::lock_guard<std::mutex> lock(mutex_);
                pending_.erase(folder.string());
            }
            const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
        });
    }

  private:
    std::mutex mutex_;
    std::set<std::string> pending_;
    detail::Worker worker_; // last: it goes first, running what is queued
};

FolderSyncer& folderSyncer() {
    static FolderSyncer syncer;
    return syncer;
}

// A relative name that stays inside its folder: components separated by '/', none
// empty, "." or "..", and no '\\' (a separator elsewhere) or NUL.
bool isContainedName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!isSafeName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

} // namespace

bool isSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

// ---- temporary files ----

namespace detail {

std::optional<TempFile> createTempBeside(const std::filesystem::path& target, bool ownerOnly) {
    const auto folder = target.parent_path();
    const std::string base = target.filename().string();
    for (int attempt = 0; attempt < 8; ++attempt) {
        TempFile t;
        t.path = folder / ("." + base + std::string(kTempMark) + crypto::toHex(crypto::randomBytes(kTempRandomBytes)));
        t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (t.fd >= 0) {
            // The umask may be looser than asked for; owner-only is a promise.
            if (ownerOnly && ::fchmod(t.fd, 0600) != 0) {
                discardTemp(t);
                return std::nullopt;
            }
            return t;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool syncAndClose(int fd) {
    bool ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool commitTemp(const std::filesystem::path& temp, const std::filesystem::path& target) {
    if (auto& hook = beforeRenameHook()) hook();
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; until then a crash leaves the old file, whole.
    folderSyncer().request(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
    return true;
}

void discardTemp(TempFile& temp) {
    if (temp.fd >= 0) {
        ::close(temp.fd);
        temp.fd = -1;
    }
    if (!temp.path.empty()) ::unlink(temp.path.c_str());
}

} // namespace detail

void setAtomicWriteBeforeRenameHook(std::function<void()> hook) { beforeRenameHook() = std::move(hook); }

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, bool ownerOnly) {
    if (path.empty() || !path.has_filename()) return false;
    auto temp = detail::createTempBeside(path, ownerOnly);
    if (!temp) return false;
    if (!detail::writeAll(temp->fd, bytes)) {
        detail::discardTemp(*temp);
        return false;
    }
    const int fd = std::exchange(temp->fd, -1);
    if (!detail::syncAndClose(fd)) {
        detail::discardTemp(*temp);
        return false;
    }
    return detail::commitTemp(temp->path, path);
}

std::optional<std::string> readFile(const std::filesystem::path& path, ReadOptions options) {
    // O_NONBLOCK: a FIFO or device in the folder must not stall the frame.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (options.refuseLinks ? O_NOFOLLOW : 0));
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > options.maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same cap.
        if (static_cast<std::size_t>(n) > options.maxBytes - out.size()) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool isTempFileName(std::string_view name) {
    // "." NAME ".tmp-" HEX: NAME is never empty.
    const std::size_t hexDigits = 2 * detail::kTempRandomBytes;
    const std::string_view mark = detail::kTempMark;
    if (name.size() < 1 + 1 + mark.size() + hexDigits || name.front() != '.') return false;
    const std::string_view hex = name.substr(name.size() - hexDigits);
    if (hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    return name.substr(name.size() - hexDigits - mark.size(), mark.size()) == mark;
}

std::size_t removeStrayTempFiles(const Folder& folder) {
    if (!folder.writable() || folder.root().empty()) return 0;
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.root(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTempFileName(name)) continue;
        struct stat st {};
        // Files and links of that name only: a folder so named is not ours.
        if (::lstat(it->path().c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// ---- Folder ----

Folder::Folder(std::filesystem::path root, bool writable) : root_(std::move(root)), writable_(writable) {}

std::filesystem::path Folder::pathOf(std::string_view name) const {
    if (root_.empty() || !isContainedName(name)) return {};
    return root_ / std::filesystem::path(std::string(name));
}

bool Folder::exists(std::string_view name, std::size_t maxBytes) const {
    const auto p = pathOf(name);
    if (p.empty()) return false;
    struct stat st {};
    const int found = writable_ ? ::lstat(p.c_str(), &st) : ::stat(p.c_str(), &st);
    return found == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= maxBytes &&
           ::access(p.c_str(), R_OK) == 0;
}

std::optional<std::string> Folder::read(std::string_view name, std::size_t maxBytes) const {
    const auto p = pathOf(name);
    if (p.empty()) return std::nullopt;
    return readFile(p, ReadOptions{maxBytes, writable_});
}

bool Folder::write(std::string_view name, std::string_view bytes, WriteOptions opts) const {
    if (!writable_) return false;
    const auto p = pathOf(name);
    if (p.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) return false;
    // opts.excludeFromBackup: desktop systems have no per-file backup mark.
    return writeFileAtomic(p, bytes, opts.ownerOnly);
}

bool Folder::remove(std::string_view name) const {
    if (!writable_) return false;
    const auto p = pathOf(name);
    if (p.empty()) return false;
    return ::unlink(p.c_str()) == 0;
}

std::filesystem::path userDataFolder(std::string_view org, std::string_view app) {
    char* pref = SDL_GetPrefPath(std::string(org).c_str(), std::string(app).c_str());
    if (!pref) return {};
    std::filesystem::path p(pref);
    SDL_free(pref);
    return p;
}

std::filesystem::path programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path p(base);
    SDL_free(base);
    return p;
}

} // namespace engine
