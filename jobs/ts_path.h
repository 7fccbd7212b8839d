// What the choice of an MP4 file yields: the TS path beside it and the pieces of its file name. Pure; names are
// UTF-8 (common/encoding.h).
#pragma once

#include "common/text.h"

namespace torvane {

// Offset of the file-name part: just after the last '\', '/' or ':' that is not the path's last byte (the rule
// of PathFindFileNameA).
size_t FileNameStart(std::string_view path);

// Replaces every "mp4" (lower case) of the file-name part by "ts"; the folder part is kept
// byte for byte. A file name without a lower-case "mp4" whose extension is "mp4" in another letter case gets the
// extension "ts" instead, so that the TS file never is the MP4 file itself.
Text DeriveTsPath(std::string_view mp4Path);

// The name ffmpeg writes a TS under while it runs: the TS path and ".part". Only a run that ended well and passed
// its checks gives the file the TS path, so a file under that name is always whole; a crash, a full disk or 停止
// leaves at most this one, which "2.切片" never takes.
Text TsPartPath(std::string_view tsPath);

// The file-name part of a path split at ".". An empty name gives no piece; a trailing empty piece is dropped.
TextList SplitTsFileName(std::string_view tsPath);

// Whether two paths name the same file as far as the text tells: equal but for the letter case of ASCII letters
// (other characters compare byte for byte).
bool SamePathText(std::string_view a, std::string_view b);

// A filter text "desc|pattern" of the program's own (code page 936) in the form the Open dialog takes: trailing
// white space trimmed, "||" appended unless present, every "|" (at a character start) turned into a NUL.
Text BuildOpenFilter(std::string_view filter);

}  // namespace torvane
