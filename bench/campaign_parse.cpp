// Parsing a campaign document of 100 campaigns into the campaign store. The baseline is
// decoding the same text into JSON alone with the library's parser, so the ratios show
// what the app's nesting-limited decode and building the store add. The reply's text is
// decoded on a worker; what is left to the frame thread is building the store from the
// decoded document, timed on its own.
#include "app/core/campaign_store.hpp"
#include "engine/json_util.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The local backend's document with its campaigns repeated, each under its own id, up
// to 100.
const std::string& document() {
    static const std::string text = [] {
        std::ifstream in(std::filesystem::path(PLK_SOURCE_DIR) / "tools/devbackend/fixtures/campaigns/campaigns.json");
        std::stringstream ss;
        ss << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(ss.str());
        const nlohmann::json source = doc["Campaigns"];
        doc["Campaigns"] = nlohmann::json::array();
        for (int i = 0; i < 100; ++i) {
            nlohmann::json c = source[static_cast<std::size_t>(i) % source.size()];
            c["Campaign"]["Campaign_id"] = 1000 + i;
            doc["Campaigns"].push_back(std::move(c));
        }
        return doc.dump();
    }();
    return text;
}

void decodeOnly(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void decodeWithDepthLimit(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto doc = engine::decodeJson(text);
        if (!doc) state.SkipWithError("document not decoded");
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void parseIntoStore(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto store = plinkora::parseCampaignDocument(text);
        if (!store || store->total_campaigns != 100) state.SkipWithError("document not taken");
        benchmark::DoNotOptimize(store);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void buildFromDecoded(benchmark::State& state) {
    const nlohmann::json doc = nlohmann::json::parse(document(), nullptr, false);
    for (auto _ : state) {
        auto store = plinkora::buildCampaignStore(doc);
        if (!store || store->total_campaigns != 100) state.SkipWithError("document not taken");
        benchmark::DoNotOptimize(store);
    }
    state.counters["bytes"] = static_cast<double>(document().size());
}

BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(decodeWithDepthLimit)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(parseIntoStore)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(buildFromDecoded)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Keeps the medians to print the ratio after the run.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& medians() const { return medians_; }

  private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& m = reporter.medians();
    std::printf("document: 100 campaigns, %zu bytes\n", document().size());
    if (m.count("decodeOnly") && m.count("decodeWithDepthLimit")) {
        std::printf("median decode with the nesting limit: %.3f ms; library decode (baseline): %.3f ms; ratio %.2f\n",
                    m.at("decodeWithDepthLimit"), m.at("decodeOnly"),
                    m.at("decodeWithDepthLimit") / m.at("decodeOnly"));
    }
    if (m.count("decodeOnly") && m.count("parseIntoStore")) {
        std::printf("median parse into store: %.3f ms; decode only (baseline): %.3f ms; ratio %.2f\n",
                    m.at("parseIntoStore"), m.at("decodeOnly"), m.at("parseIntoStore") / m.at("decodeOnly"));
    }
    if (m.count("buildFromDecoded") && m.count("parseIntoStore")) {
        std::printf("on the frame thread: %.3f ms to build the store from the decoded document (the decode runs on "
                    "the worker), against %.3f ms to decode and build there; ratio %.2f\n",
                    m.at("buildFromDecoded"), m.at("parseIntoStore"),
                    m.at("buildFromDecoded") / m.at("parseIntoStore"));
    }
    return 0;
}
