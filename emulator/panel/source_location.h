// Where an item of a user's file was read: the file's path as given and the
// 1-based line. Findings start with "FILE:LINE: ".
#pragma once

#include <string>
#include <utility>

struct SourceLocation {
    std::string file;
    int line = 0;

    SourceLocation() = default;
    SourceLocation(std::string fileName, int lineNumber) : file(std::move(fileName)), line(lineNumber) {}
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
