// Checks and writes the emulator's output files; see output_files.h.
#include "emulator/files/output_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8) { return fs::u8path(utf8); }

}  // namespace

bool SameFilePath(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::path first = PathOf(a);
    const fs::path second = PathOf(b);
    if (fs::exists(first, error) && fs::exists(second, error)) {
        const bool same = fs::equivalent(first, second, error);
        if (!error) return same;
    }
    const fs::path firstAbsolute = fs::absolute(first, error).lexically_normal();
    const fs::path secondAbsolute = fs::absolute(second, error).lexically_normal();
    return firstAbsolute == secondAbsolute;
}

bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& problem) {
    for (const std::string& input : inputs) {
        if (!input.empty() && SameFilePath(path, input)) {
            problem = "it is " + input + ", an input of the run: choose another file";
            return false;
        }
    }
    std::error_code error;
    const fs::path target = PathOf(path);
    if (fs::is_directory(target, error)) {
        problem = "it is a folder: expected a file name";
        return false;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, error)) {
        problem = "its folder does not exist";
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& problem) {
    const fs::path target = PathOf(path);
    fs::path partial = target;
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        file.close();
        if (!file) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            problem = "cannot write " + partial.u8string() + ": check that its folder is writable";
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        problem = "cannot replace " + path + ": " + error.message();
        return false;
    }
    return true;
}
