/*
 * Makes a uniquely named directory under the system's temporary directory on construction and
 * deletes it with its contents on destruction. Failure leaves the path empty instead of throwing,
 * so callers check Made() before they build names with File().
 */
#pragma once
// A fresh directory for one test's files, removed with everything in it, on
// either system.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace nimla::station::testing {

class ScratchDir {
public:
    ScratchDir()
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        // An error ends the loop at once, while a name already taken returns false without an
        // error and leads to another random number, up to 100 tries.
        for (int attempt = 0; attempt < 100 && path_.empty() && !error; ++attempt) {
            const std::filesystem::path candidate = base / ("nimla-login-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error))
                path_ = candidate.string();
        }
    }
    ~ScratchDir()
    {
        std::error_code error;
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const
    {
        return path_ + static_cast<char>(std::filesystem::path::preferred_separator) + name;
    }

private:
    std::string path_;
};

}  // namespace nimla::station::testing
