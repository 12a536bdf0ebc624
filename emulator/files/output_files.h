// The files the emulator writes (--csv, --svg): checked before the run, so
// that a wrong path fails early and can never name one of the run's inputs,
// and written only at the end, through a temporary file beside the target
// that is renamed into place, so that a failed run leaves an existing file
// as it was. Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

// An output path the run can use: its folder exists, it is not a folder, and
// it is none of `inputs` (the files the run reads), however spelt. Otherwise
// false with `problem` set.
bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& problem);

// Whether two paths name the same file: the same file on disk when both
// exist, otherwise the same absolute path once normalised.
bool SameFilePath(const std::string& a, const std::string& b);

// Writes `content` to `path` through a temporary file in the same folder,
// renamed into place. The temporary file's name is new (created only where
// no file has it, and unique to this process: PATH.<process>-<n>.partial)
// and none of `inputs`, checked as the output itself is. On any failure it
// is removed and `problem` says why; `path` is then left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         const std::vector<std::string>& inputs, std::string& problem);
