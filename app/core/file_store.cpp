// The local file store on the engine's documents and resource folders.
#include "app/core/file_store.hpp"

#include "engine/json_util.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace plinkora {

namespace {

constexpr std::string_view kExtension = ".txt";

// Session documents keep tokens, the password digest or the whole log-in reply.
constexpr std::array<std::string_view, 5> kSessionFiles = {"token.txt", "user.txt", "sessionToken.txt",
                                                           "userdataSign.txt", "twitter.dat"};

// The check is made on the name with its extension, because that is the name which reaches the
// disk. The document functions all build their file name here, so a refused name stops before any
// file access.
std::optional<std::string> documentFile(std::string_view name) {
    std::string fileName(name);
    fileName += kExtension;
    if (!engine::isSafeName(fileName)) return std::nullopt;
    return fileName;
}

bool endsWith(std::string_view s, std::string_view end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::optional<nlohmann::json> decode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return engine::decodeJson(*text);
}

// The member taken out of a decoded document that is not kept, so nothing is copied.
std::optional<nlohmann::json> member(std::optional<nlohmann::json>&& value, std::string_view key) {
    if (!value || !value->is_object()) return std::nullopt;
    const auto it = value->find(key);
    // A member that is present but null reads as absent, so callers have one case to handle.
    if (it == value->end() || it->is_null()) return std::nullopt;
    return std::move(*it);
}

// Returns a pointer into `root`, valid only while `root` lives, or null at the first step that
// cannot be followed. An empty path gives the root itself. The kind of node decides how a step is
// read: "1" is a member name in an object and a place in a list.
nlohmann::json* walk(nlohmann::json& root, const std::vector<std::string>& path) {
    nlohmann::json* node = &root;
    for (const std::string& step : path) {
        if (node->is_object()) {
            const auto it = node->find(step);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            std::size_t n = 0;
            const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), n);
            // The whole step has to be a number within the list. With three elements "3" gives
            // index 2, while "0", "4", "2x" and an empty step are refused.
            if (ec != std::errc() || end != step.data() + step.size() || n < 1 || n > node->size()) return nullptr;
            node = &(*node)[n - 1]; // places are counted from 1
        } else {
            return nullptr;
        }
    }
    return node;
}

} // namespace

std::string tutorialDocument(std::string_view campaignId) {
    return std::string(doc::tutorialPrefix) + std::string(campaignId);
}

FileStore::FileStore(engine::Folder documents, engine::Folder resources)
    : documents_(std::move(documents)), resources_(std::move(resources)) {}

std::size_t FileStore::readCap(std::string_view fileName) {
    // Tested before the general ending, since the campaign document also ends in ".txt" and would
    // otherwise get the 1 MiB cap.
    if (fileName == std::string(doc::jsonSkin) + std::string(kExtension)) return kCampaignDocumentCap;
    if (endsWith(fileName, kExtension) || fileName == file::twitter) return kDocumentCap;
    return kPictureCap;
}

bool FileStore::isSessionFile(std::string_view fileName) {
    // Names are compared whole, extension included: "token.txt" matches, "token" does not.
    for (std::string_view f : kSessionFiles)
        if (f == fileName) return true;
    return false;
}

bool FileStore::saveFile(std::string_view fileName, std::string_view bytes) const {
    if (!engine::isSafeName(fileName)) return false;
    engine::WriteOptions opts;
    // The protection follows from the file name alone, and saveData and saveNumber write through
    // here too, so no caller has to ask for it.
    opts.ownerOnly = isSessionFile(fileName);
    opts.excludeFromBackup = fileName == file::mixpanel;
    return documents_.write(fileName, bytes, opts);
}

std::optional<std::string> FileStore::openFile(std::string_view fileName) const {
    if (!engine::isSafeName(fileName)) return std::nullopt;
    // The cap is chosen by name before reading, which bounds the memory a read may take.
    return documents_.read(fileName, readCap(fileName));
}

bool FileStore::saveData(std::string_view text, std::string_view name) const {
    const std::optional<std::string> fileName = documentFile(name);
    return fileName && saveFile(*fileName, text);
}

bool FileStore::saveNumber(long long number, std::string_view name) const {
    return saveData(std::to_string(number), name);
}

std::optional<std::string> FileStore::openData2(std::string_view name) const {
    const std::optional<std::string> fileName = documentFile(name);
    if (!fileName) return std::nullopt;
    return openFile(*fileName);
}

std::optional<nlohmann::json> FileStore::openDocumentJson(std::string_view name) const {
    return decode(openData2(name));
}

std::optional<nlohmann::json> FileStore::openData(std::string_view key, std::string_view name) const {
    return member(openDocumentJson(name), key);
}

std::optional<nlohmann::json> FileStore::openDataIn(std::string_view key, std::string_view path) const {
    // Resource paths are the app's own, folders included; only refuse climbing out.
    const std::string fileName = std::string(path) + ".json";
    // Two dots are refused anywhere, even inside a name such as "a..b". A zero byte is refused
    // because system calls end a path there, so the file opened could differ from the name
    // checked.
    if (fileName.empty() || fileName.front() == '/' || fileName.find("..") != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return std::nullopt;
    return member(decode(resources_.read(fileName, kCampaignDocumentCap)), key);
}

std::optional<nlohmann::json> FileStore::openDataColor(std::string_view name,
                                                       const std::vector<std::string>& path) const {
    std::optional<nlohmann::json> root = openDocumentJson(name);
    if (!root) return std::nullopt;
    // The node lies inside `root`, a local copy of the document, so the value is moved out before
    // `root` goes away.
    nlohmann::json* node = walk(*root, path);
    if (!node || node->is_null()) return std::nullopt;
    return std::move(*node); // the document is not kept
}

std::optional<std::size_t> FileStore::openDataColorCount(std::string_view name,
                                                         const std::vector<std::string>& path) const {
    std::optional<nlohmann::json> root = openDocumentJson(name);
    if (!root) return std::nullopt;
    const nlohmann::json* node = walk(*root, path);
    // An empty list gives 0, whereas a missing path or a value of another kind gives nothing, so
    // callers can tell the two apart.
    if (!node || !node->is_array()) return std::nullopt;
    return node->size();
}

bool FileStore::doesFileExist(std::string_view fileName) const {
    // What a read would not take is not there either: a link, or a file over its cap.
    return engine::isSafeName(fileName) && documents_.exists(fileName, readCap(fileName));
}

bool FileStore::removeData(std::string_view name) const {
    const std::optional<std::string> fileName = documentFile(name);
    return fileName && documents_.remove(*fileName);
}

} // namespace plinkora
