// The campaign picture downloader: makes every picture of an image map present in the
// documents folder, starting one download per frame, and signals the end through the
// shared state record (`isDownloadImages`, `isImage`). It never calls back into a screen.
#pragma once

#include "app/core/campaign_store.hpp"
#include "engine/files.hpp"
#include "engine/http.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plinkora {

struct SharedState;

class ImageDownloader {
  public:
    // `limits` are the picture-download limits of the settings (time-out 60 s by default).
    ImageDownloader(engine::Http& http, engine::Folder documents, SharedState& state, engine::HttpLimits limits);
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // Makes every picture of `imageMap` present. With `isNewImages` false and every picture
    // stored, both flags are raised at once; otherwise a batch starts, one entry per step().
    // A call while a batch runs replaces it: the older batch's downloads still store their
    // files but no longer count. `tag` has no effect.
    void loadImages(const ImageMap& imageMap, std::string_view tag = "");
    // Once per frame: starts the next entry's download.
    void step();

    // A batch has entries left to start or downloads it still counts.
    bool busy() const { return active_; }

  private:
    void entryEnded();
    void batchOver();
    bool allPresent() const;

    engine::Http& http_;
    engine::Folder documents_;
    SharedState& state_;
    engine::HttpLimits limits_;
    engine::Scope scope_; // completions after the downloader is gone are dropped

    std::vector<std::pair<std::string, std::string>> entries_; // name, address
    std::size_t next_ = 0;
    std::size_t ended_ = 0;
    std::uint64_t batch_ = 0; // completions of an older batch are not counted
    bool active_ = false;
};

// Only these addresses are fetched; anything else counts as a picture not fetched.
bool isFetchableAddress(std::string_view address);

} // namespace plinkora
