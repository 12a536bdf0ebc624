// Where an item of a user's file was read: the file's path as given and the
// 1-based line. Findings start with "FILE:LINE: ".
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// A file's path, shared by every item read from that file: copied as a
// pointer, not as its characters, since a large aircraft's model holds
// millions of items that each say where they were read. Reads as the
// std::string it holds.
class SharedPath {
public:
    SharedPath() = default;
    SharedPath(std::string path) : text_(std::make_shared<const std::string>(std::move(path))) {}
    SharedPath(const char* path) : SharedPath(std::string(path)) {}

    const std::string& str() const { return text_ ? *text_ : Empty(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

inline bool operator==(const SharedPath& a, const SharedPath& b) { return a.str() == b.str(); }
inline bool operator!=(const SharedPath& a, const SharedPath& b) { return !(a == b); }
inline bool operator==(const SharedPath& a, const std::string& b) { return a.str() == b; }
inline bool operator!=(const SharedPath& a, const std::string& b) { return a.str() != b; }
inline bool operator==(const std::string& a, const SharedPath& b) { return a == b.str(); }
inline bool operator!=(const std::string& a, const SharedPath& b) { return a != b.str(); }
inline bool operator==(const SharedPath& a, const char* b) { return a.str() == b; }
inline bool operator!=(const SharedPath& a, const char* b) { return a.str() != b; }
inline bool operator<(const SharedPath& a, const SharedPath& b) { return a.str() < b.str(); }
inline std::string operator+(const SharedPath& a, const char* b) { return a.str() + b; }
inline std::string operator+(const SharedPath& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const std::string& a, const SharedPath& b) { return a + b.str(); }
inline std::string operator+(const char* a, const SharedPath& b) { return a + b.str(); }
inline std::ostream& operator<<(std::ostream& out, const SharedPath& path) { return out << path.str(); }

struct SourceLocation {
    SharedPath file;
    int line = 0;

    SourceLocation() = default;
    SourceLocation(SharedPath fileName, int lineNumber) : file(std::move(fileName)), line(lineNumber) {}
    SourceLocation(std::string fileName, int lineNumber) : file(std::move(fileName)), line(lineNumber) {}
    SourceLocation(const char* fileName, int lineNumber) : file(fileName), line(lineNumber) {}
};

// Something a reader could not take as written, with its place.
struct ReadProblem {
    SourceLocation where;
    std::string message;

    ReadProblem() = default;
    ReadProblem(SourceLocation place, std::string text)
        : where(std::move(place)), message(std::move(text)) {}
};

// "FILE:LINE" (or just FILE when the line is unknown).
std::string FormatLocation(const SourceLocation& where);
