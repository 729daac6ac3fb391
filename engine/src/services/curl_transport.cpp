// The libcurl transport: one multi handle pumped by poll(), never blocking the frame.
#include "engine/http.hpp"

#include "temp_file.hpp"
#include "worker.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest req;
    HttpCallback done;
    std::string body;
    Headers replyHeaders;
    std::int64_t received = 0;
    bool overCap = false;
    bool writeFailed = false;
    std::optional<detail::TempFile> temp;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (temp) detail::discardTemp(*temp);
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }
};

bool isSuccess(long status) { return status >= 200 && status < 300; }

// A download's temporary file is made when its body starts, not when it is queued: a run
// that ends with transfers still waiting leaves nothing behind. Only a 2xx body is kept.
bool openDownloadFile(Transfer& t) {
    if (t.temp || !t.req.downloadTo) return true;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) return true;
    t.temp = detail::createTempBeside(*t.req.downloadTo, false);
    return t.temp.has_value();
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    if (t->received + static_cast<std::int64_t>(len) > t->req.limits.maxReplyBytes) {
        t->overCap = true;
        return 0; // aborts the transfer
    }
    t->received += static_cast<std::int64_t>(len);
    if (!openDownloadFile(*t)) {
        t->writeFailed = true;
        return 0;
    }
    if (t->req.downloadTo) {
        if (!t->temp) return len; // not a 2xx reply: its body is not kept
        if (!detail::writeAll(t->temp->fd, std::string_view(data, len))) {
            t->writeFailed = true;
            return 0;
        }
    } else if (t->req.keepBody) {
        t->body.append(data, len);
    }
    return len;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    const std::string_view line(data, len);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new reply (after a redirect or an interim 1xx): only the last one's headers count.
        t->replyHeaders.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        t->replyHeaders.emplace_back(std::string(trim(line.substr(0, colon))),
                                     std::string(trim(line.substr(colon + 1))));
    }
    return len;
}

// A reply this small decodes in well under a millisecond; handing it to the worker would
// hold its completion back a frame.
constexpr std::size_t kDecodeOnWorkerBytes = 32 * 1024;

// The end of a transfer as the frame thread delivers it. `job`, when set, is work on the
// worker that fills in `response`; the completion (and every one after it) waits for it.
struct Completion {
    HttpCallback done;
    std::shared_ptr<HttpResponse> response;
    std::shared_ptr<const detail::Worker::Job> job;
};

// Stores a finished download: sync, then rename over the target for a 2xx reply; the
// temporary file goes otherwise. Runs on the worker.
void storeDownload(detail::TempFile temp, const std::filesystem::path& target, HttpResponse& r) {
    const bool synced = detail::syncAndClose(std::exchange(temp.fd, -1));
    if (r.status < 200 || r.status >= 300) {
        detail::discardTemp(temp); // the old file stays
        return;
    }
    if (!synced) {
        detail::discardTemp(temp);
        r = transportFailure("could not write the download file");
        return;
    }
    if (!detail::commitTemp(temp.path, target)) {
        r = transportFailure("could not store the download file");
        return;
    }
    r.file = target;
}

bool hasHeader(const Headers& h, std::string_view name) {
    for (const auto& [k, v] : h) {
        if (iequals(k, name)) return true;
    }
    return false;
}

class CurlTransport final : public Transport {
  public:
    CurlTransport() : multi_(curl_multi_init()) {}

    ~CurlTransport() override {
        for (auto& [easy, t] : transfers_)
            curl_multi_remove_handle(multi_, easy);
        transfers_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    void start(HttpRequest request, HttpCallback done) override {
        auto t = std::make_unique<Transfer>();
        t->req = std::move(request);
        t->done = std::move(done);
        if (auto why = configure(*t)) {
            fail(std::move(t->done), std::move(*why));
            return;
        }
        if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
            fail(std::move(t->done), "could not start the transfer");
            return;
        }
        CURL* easy = t->easy;
        transfers_.emplace(easy, std::move(t));
        unperformed_ = true;
    }

    void poll() override {
        for (auto& f : failed_)
            ready_.push_back(std::move(f));
        failed_.clear();
        perform();
        // In the order the transfers ended; work on the worker holds back what follows
        // it. Should a callback throw, the completions after it stay for the next poll.
        while (!ready_.empty() && (!ready_.front().job || ready_.front().job->done())) {
            Completion c = std::move(ready_.front());
            ready_.pop_front();
            if (c.done) c.done(*c.response);
        }
        // Transfers those callbacks started begin now, not a frame later; they complete
        // on a later poll.
        if (unperformed_) perform();
    }

    void advance() override {
        unperformed_ = false;
        int running = 0;
        if (!transfers_.empty()) curl_multi_perform(multi_, &running); // what ends is read at the next poll
    }

    std::size_t pending() const override { return transfers_.size() + ready_.size() + failed_.size(); }

    std::size_t unanswered() override {
        perform();
        return transfers_.size() +
               static_cast<std::size_t>(std::count_if(ready_.begin(), ready_.end(),
                                                      [](const Completion& c) { return c.job && !c.job->done(); }));
    }

  private:
    // Advances every transfer without blocking and queues the ones that ended.
    void perform() {
        unperformed_ = false;
        if (transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode rc = msg->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = transfers_.find(easy);
            if (it == transfers_.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            ready_.push_back(finish(*t, rc));
        }
    }

    // A transfer that could not start still completes from a later poll.
    void fail(HttpCallback done, std::string why) {
        failed_.push_back(
            Completion{std::move(done), std::make_shared<HttpResponse>(transportFailure(std::move(why))), nullptr});
    }

    // Sets every option; returns why the transfer cannot start, if it cannot.
    static std::optional<std::string> configure(Transfer& t) {
        t.easy = curl_easy_init();
        if (!t.easy) return "could not create a transfer";
        CURL* e = t.easy;
        const HttpRequest& req = t.req;

        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // HTTP/1.1 keeps the request's header lines exactly as given (HTTP/2 would
        // lower-case names and drop connection headers).
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, req.limits.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, req.limits.totalTimeoutMs);
        if (req.limits.maxRedirects > 0) {
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, req.limits.maxRedirects);
        }
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.limits.maxReplyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

        const bool sendsBody =
            req.method != "GET" && req.method != "HEAD" &&
            (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || !req.body.empty());
        if (req.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (req.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (req.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
            if (sendsBody) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
            }
        }

        // Exactly the caller's headers: an entry "Name:" removes a header curl would add
        // itself, and "Name;" sends one with an empty value. Content-Length from the
        // caller replaces curl's own; Host is curl's.
        curl_slist* list = nullptr;
        auto add = [&list](const std::string& line) {
            if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
        };
        for (const auto& [name, value] : req.headers) {
            if (iequals(name, "Accept-Encoding")) {
                // curl then asks for exactly this and decodes what comes back.
                curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, value.c_str());
            }
            add(value.empty() ? name + ";" : name + ": " + value);
        }
        if (!hasHeader(req.headers, "Accept")) add("Accept:");
        if (!hasHeader(req.headers, "Expect")) add("Expect:");
        if (sendsBody && !hasHeader(req.headers, "Content-Type")) add("Content-Type:");
        t.headerList = list;
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
        return std::nullopt;
    }

    Completion finish(Transfer& t, CURLcode rc) {
        Completion c{std::move(t.done), std::make_shared<HttpResponse>(), nullptr};
        HttpResponse& r = *c.response;
        if (rc != CURLE_OK) {
            if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED)
                r = transportFailure("reply over the size cap");
            else if (t.writeFailed)
                r = transportFailure("could not write the download file");
            else
                r = transportFailure(t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(rc));
            return c; // the transfer's temporary file goes with it
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        r.headers = std::move(t.replyHeaders);
        if (!t.req.downloadTo) {
            r.response = std::move(t.body);
            if (t.req.decodeJson) {
                if (r.response.size() < kDecodeOnWorkerBytes)
                    r.json = decodeJsonReply(r.response);
                else
                    c.job =
                        worker_.post([response = c.response] { response->json = decodeJsonReply(response->response); });
            }
            return c;
        }
        if (!isSuccess(status)) return c; // nothing was kept: the old file stays
        // A 2xx reply with an empty body is stored as an empty file.
        if (!openDownloadFile(t)) {
            r = transportFailure("could not create the download file");
            return c;
        }
        // Syncing and renaming wait on the disk: off the frame thread.
        c.job = worker_.post([temp = std::exchange(*t.temp, detail::TempFile{}), target = *t.req.downloadTo,
                              response = c.response]() mutable { storeDownload(std::move(temp), target, *response); });
        t.temp.reset();
        return c;
    }

    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::deque<Completion> ready_;
    std::vector<Completion> failed_;
    bool unperformed_ = false; // a transfer was started since the last perform
    // Last, so it is the first to go: its queued jobs run before the rest is torn down.
    detail::Worker worker_;
};

} // namespace

std::unique_ptr<Transport> makeCurlTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<CurlTransport>();
}

} // namespace engine
