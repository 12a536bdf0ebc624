// Checks and writes the emulator's output files; see output_files.h.
#include "emulator/files/output_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "emulator/files/file_system.h"
#include "emulator/files/native_path.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Names tried for the temporary file before giving up: each is new, so
// only files left by other runs of the same process number can be in the way.
constexpr int kTemporaryNameAttempts = 100;

// Part of each temporary name, so that two processes writing the same target choose different
// names.
long ProcessNumber() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

// Finds the first non-empty input that names the same file as `path` and hands it back through
// `input` for the message.
bool NamesAnInput(const std::string& path, const std::vector<std::string>& inputs, std::string& input) {
    for (const std::string& candidate : inputs) {
        if (!candidate.empty() && SameFilePath(path, candidate)) {
            input = candidate;
            return true;
        }
    }
    return false;
}

// The temporary file of one write: removed when it goes out of scope unless
// it was renamed into place, so that every way out of a failed write (an
// exception included) takes it away.
class TemporaryFile {
public:
    // The stream is closed before the file is removed by name. After a successful rename kept_ is
    // set, so nothing is removed. After Write has released the stream, reset does nothing.
    ~TemporaryFile() {
        file_.reset();
        if (!path_.empty() && !kept_) {
            std::error_code ignored;
            fs::remove(NativePath(path_), ignored);
        }
    }

    // Creates a new file beside `target`; false with `problem` set.
    bool Create(const std::string& target, const std::vector<std::string>& inputs,
                std::string& problem) {
        // Shared by every write in the process and never reset, so no name is tried twice. For
        // out.csv in process 4242 the names run out.csv.4242-0.partial, out.csv.4242-1.partial,
        // and so on.
        static unsigned long counter = 0;
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            const std::string candidate = target + "." + std::to_string(ProcessNumber()) + "-" +
                                          std::to_string(counter++) + ".partial";
            std::string input;
            if (NamesAnInput(candidate, inputs, input)) continue;
            std::string openProblem;
            file_ = OpenFile(candidate, FileAccess::CreateNew, openProblem);
            if (file_ != nullptr) {
                path_ = candidate;
                return true;
            }
            // The open failed with nothing at that name, so a taken name was not the cause and
            // another name is not tried.
            if (KindOfPath(candidate) == PathKind::Missing) {
                problem.assign("cannot write ").append(candidate).append(": ").append(openProblem);
                return false;
            }
        }
        problem = "cannot write beside " + target + ": every temporary name tried is taken";
        return false;
    }

    bool Write(const std::string& content, std::string& problem) {
        const bool written = std::fwrite(content.data(), 1, content.size(), file_.get()) ==
                             content.size();
        // The stream is released and closed whatever fwrite did, so the destructor never closes it
        // again. A close that fails, which can happen while buffered data is flushed, also counts
        // as a failed write.
        const bool closed = std::fclose(file_.release()) == 0;
        if (written && closed) return true;
        problem = "cannot write " + path_ + ": check that its folder is writable and has room";
        return false;
    }

    bool RenameTo(const std::string& target, std::string& problem) {
        std::error_code error;
        fs::rename(NativePath(path_), NativePath(target), error);
        if (error) {
            problem = "cannot replace " + target + ": " + error.message();
            return false;
        }
        // Set only after a successful rename, so that on every failure the destructor removes the
        // temporary file.
        kept_ = true;
        return true;
    }

private:
    std::string path_;
    OpenedFile file_;
    bool kept_ = false;
};

}  // namespace

bool SameFilePath(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::path first = NativePath(a);
    const fs::path second = NativePath(b);
    // equivalent is asked only when both paths exist. When it cannot decide, the paths are
    // compared by their spelling instead.
    if (fs::exists(first, error) && fs::exists(second, error)) {
        const bool same = fs::equivalent(first, second, error);
        if (!error) return same;
    }
    // Both are made absolute against the current folder and normalised, so "out/../in.csv" and
    // "in.csv" compare equal.
    const fs::path firstAbsolute = fs::absolute(first, error).lexically_normal();
    const fs::path secondAbsolute = fs::absolute(second, error).lexically_normal();
    return firstAbsolute == secondAbsolute;
}

bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& problem) {
    std::string input;
    if (NamesAnInput(path, inputs, input)) {
        problem = "it is " + input + ", an input of the run: choose another file";
        return false;
    }
    if (KindOfPath(path) == PathKind::Folder) {
        problem = "it is a folder: expected a file name";
        return false;
    }
    const fs::path folder = NativePath(path).parent_path();
    // A bare name such as "out.csv" has an empty parent, so the current folder "." is checked
    // instead.
    if (!FolderExists(folder.empty() ? std::string(".") : Utf8Path(folder))) {
        problem = "its folder does not exist";
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         const std::vector<std::string>& inputs, std::string& problem) {
    TemporaryFile temporary;
    // Each step runs only when the one before it succeeded, and a failing step sets `problem`. On
    // every return that is not a success, the destructor removes the temporary file and `path` is
    // untouched.
    return temporary.Create(path, inputs, problem) && temporary.Write(content, problem) &&
           temporary.RenameTo(path, problem);
}
