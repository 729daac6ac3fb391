// A fresh folder of its own under the system's temporary folder, removed with its content
// when the helper goes. Named after the process and the running test, so parallel runs of
// tests never share one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace engine::testing {

class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "plk-test") : path_(uniquePath(prefix)) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }
    std::string string() const { return path_.string(); }

  private:
    static std::filesystem::path uniquePath(std::string_view prefix) {
        static std::atomic<unsigned> serial{0};
        std::string name = std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string("-") + info->test_suite_name() + "." + info->name();
        for (char& c : name)
            if (c == '/' || c == '\\') c = '_'; // parameterised tests' names
        return std::filesystem::temp_directory_path() / name;
    }
    std::filesystem::path path_;
};

} // namespace engine::testing
