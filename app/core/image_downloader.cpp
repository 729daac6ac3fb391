// Campaign picture batches: one download started per frame, every entry counted as ended
// whatever happens to it, so a batch always ends and says whether a picture is missing.
#include "app/core/image_downloader.hpp"

#include "app/core/shared_state.hpp"
#include "engine/log.hpp"

#include <cctype>

namespace plinkora {
namespace {

// Names and addresses come from the campaign document: a control byte in them must not
// split the line.
void logDl(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    engine::logLine("[DownloadIm]-----> " + text);
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool isFetchableAddress(std::string_view address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

ImageDownloader::ImageDownloader(engine::Http& http, engine::Folder documents, SharedState& state,
                                 engine::HttpLimits limits)
    : http_(http), documents_(std::move(documents)), state_(state), limits_(limits) {}

// True for an empty batch. A name that fails the check counts as missing, since step never stores
// such a picture.
bool ImageDownloader::allPresent() const {
    for (const auto& [name, address] : entries_)
        if (!engine::isSafeName(name) || !documents_.exists(name)) return false;
    return true;
}

void ImageDownloader::loadImages(const ImageMap& imageMap, std::string_view /*tag*/) {
    // The entries are copied, so the caller's map need not outlive this call.
    entries_.assign(imageMap.begin(), imageMap.end());
    next_ = 0;
    ended_ = 0;
    // Downloads of an earlier batch may still be running; the new number keeps their replies from
    // being counted in this one.
    ++batch_;
    active_ = false;
    // An unset switch becomes false here, which makes reading its value below valid.
    if (!state_.isNewImages) state_.isNewImages = false;
    logDl("loadImages: " + std::to_string(entries_.size()) + " pictures");

    // When nothing is new and every file is on disk, the batch ends at once with both result flags
    // set and step has nothing to do. New pictures skip this, because files under the same names
    // may be outdated.
    if (!*state_.isNewImages && allPresent()) {
        logDl("every picture is stored");
        state_.isDownloadImages = true;
        state_.isImage = true;
        return;
    }
    // An empty batch has to end here: batchOver is otherwise reached by counting an entry, and
    // there is none to count.
    if (entries_.empty()) {
        batchOver();
        return;
    }
    active_ = true;
}

void ImageDownloader::step() {
    // Once each entry has been started this does nothing, although the batch stays active until
    // the last reply is counted.
    if (!active_ || next_ >= entries_.size()) return;
    const auto& [name, address] = entries_[next_++];
    if (!engine::isSafeName(name)) {
        logDl("refused picture name: " + name);
        entryEnded();
        return;
    }
    if (!isFetchableAddress(address)) {
        logDl("not fetched: " + name + " (address \"" + engine::addressForLog(address) + "\")");
        entryEnded();
        return;
    }
    logDl("download " + name + " from " + engine::addressForLog(address));
    // The batch number and the name are copied into the callback, because loadImages may change
    // `batch_` and replace `entries_` before the reply arrives.
    const std::uint64_t batch = batch_;
    http_.download(address, documents_, name, limits_, scope_,
                   [this, batch, name = name](const engine::HttpResponse& r) {
                       if (r.isError)
                           logDl(name + " failed: " + r.errorText);
                       else if (!r.file)
                           logDl(name + " not stored: status " + std::to_string(r.status));
                       else
                           logDl(name + " stored");
                       // An older batch's file is stored all the same; only its count is dropped.
                       if (batch != batch_ || !active_) return;
                       entryEnded();
                   });
}

void ImageDownloader::entryEnded() {
    // Refused, failed and stored entries count alike: with one of each in a batch of three, the
    // third call ends it. An entry must be counted exactly once, or the batch would end early or
    // not at all.
    if (++ended_ == entries_.size()) batchOver();
}

void ImageDownloader::batchOver() {
    active_ = false;
    // Cleared so that the next loadImages may accept stored files without fetching them again.
    state_.isNewImages = false;
    ended_ = 0;
    // The result comes from the disk, not from the replies, so a failed download whose file was
    // already there still counts as present. `isDownloadImages` says that the batch ended,
    // `isImage` whether it is complete.
    const bool present = allPresent();
    state_.isDownloadImages = true;
    state_.isImage = present;
    logDl(std::string("done: ") + (present ? "every picture is present" : "a picture is missing"));
}

} // namespace plinkora
