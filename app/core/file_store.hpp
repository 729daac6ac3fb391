// The local file store: the small documents the app keeps between runs in its documents
// folder ("<name>.txt", JSON or plain text), and reads of the read-only resource folder.
#pragma once

#include "engine/files.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

// Document names of the catalogue (the file is the name followed by ".txt").
namespace doc {
inline constexpr std::string_view userdata = "userdata";
inline constexpr std::string_view userdata_2 = "userdata_2";
inline constexpr std::string_view user = "user";
inline constexpr std::string_view token = "token";
inline constexpr std::string_view userdataSign = "userdataSign";
inline constexpr std::string_view sessionToken = "sessionToken";
inline constexpr std::string_view sessionExpiry = "sessionExpiry";
inline constexpr std::string_view lastDay = "lastDay";
inline constexpr std::string_view lastMonth = "lastMonth";
inline constexpr std::string_view lastYear = "lastYear";
inline constexpr std::string_view jsonSkin = "jsonSkin";
inline constexpr std::string_view tutorialPrefix = "tutorial_"; // followed by a campaign id
} // namespace doc

// Files kept under their own full names.
namespace file {
inline constexpr std::string_view mixpanel = "mixpanel.txt"; // excluded from cloud backup
inline constexpr std::string_view twitter = "twitter.dat";   // owner-only
} // namespace file

// The most a read takes: a larger file reads as absent, so no stored file can stretch a
// start-up or a frame. The campaign document is as large as a reply may be.
inline constexpr std::size_t kDocumentCap = 1024 * 1024;              // every other document
inline constexpr std::size_t kCampaignDocumentCap = 16 * 1024 * 1024; // jsonSkin.txt
inline constexpr std::size_t kPictureCap = 16 * 1024 * 1024;          // pictures and other files

// The document name of the tutorial switch for a campaign id.
std::string tutorialDocument(std::string_view campaignId);

// Every operation is synchronous and reads the disk afresh (nothing is cached). Every name
// passes the engine's name check: a refused name reads as absent and writes nothing.
// Writes are atomic; the session documents (token, user, sessionToken, userdataSign and
// twitter.dat) are written owner-only. A file that is a link, or larger than its cap,
// reads as absent and does not exist; the next write replaces it. JSON reads refuse text
// nested deeper than the engine's limit, as any text that is not JSON.
class FileStore {
  public:
    FileStore() = default;
    FileStore(engine::Folder documents, engine::Folder resources);

    const engine::Folder& documents() const { return documents_; }
    const engine::Folder& resources() const { return resources_; }

    // Writes the text as the whole document `name`.txt, byte for byte. False when the name
    // is refused or the write failed (the old content is then kept).
    bool saveData(std::string_view text, std::string_view name) const;
    // A number is written as its decimal text.
    bool saveNumber(long long number, std::string_view name) const;

    // The member `key` of the JSON object held by `name`.txt, or absent.
    std::optional<nlohmann::json> openData(std::string_view key, std::string_view name) const;
    // The whole text of `name`.txt, or absent.
    std::optional<std::string> openData2(std::string_view name) const;
    // The whole decoded JSON of `name`.txt, or absent (missing or not JSON).
    std::optional<nlohmann::json> openDocumentJson(std::string_view name) const;
    // The member `key` of the resource `path`.json (path may hold folders of the app's own
    // resource layout, such as "script/config/worldCities").
    std::optional<nlohmann::json> openDataIn(std::string_view key, std::string_view path) const;

    // A nested lookup in the JSON document `name`.txt: each step is a member name, or at a
    // list an index counted from 1 (decimal text). The value at the end of the path, or
    // absent when any step is missing.
    std::optional<nlohmann::json> openDataColor(std::string_view name, const std::vector<std::string>& path) const;
    // The number of elements of the list at the end of the path; absent when the path is
    // missing or does not end at a list.
    std::optional<std::size_t> openDataColorCount(std::string_view name, const std::vector<std::string>& path) const;

    // True when the file of this complete name (with its extension) opens for reading in
    // the documents folder.
    bool doesFileExist(std::string_view fileName) const;
    // Deletes `name`.txt; false when it was not there or the name is refused.
    bool removeData(std::string_view name) const;

    // Files kept under their complete names (mixpanel.txt, twitter.dat, pictures).
    bool saveFile(std::string_view fileName, std::string_view bytes) const;
    std::optional<std::string> openFile(std::string_view fileName) const;

    // Whether a document or file name is written owner-only.
    static bool isSessionFile(std::string_view fileName);
    // The read cap of a complete file name.
    static std::size_t readCap(std::string_view fileName);

  private:
    engine::Folder documents_;
    engine::Folder resources_;
};

} // namespace plinkora
