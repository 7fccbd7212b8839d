// Where texts change their encoding: the one place that knows each conversion.
//
// The rule. Inside Torvane a name is UTF-8 in a Text: every path, file and folder name, a box that holds one
// (程序目录, 视频目录, 保存目录, 视频名称, m3u8名称, the link window's boxes), a command line, a link, what ffmpeg
// and git print, a remembered setting. UTF-8 holds every character Windows allows in a name, and its multi-byte
// characters hold no ASCII byte, so pure code finds "\", ".", quotes and "%" in it byte by byte and never cuts a
// character. The program's own words (its string literals: captions, notices, questions) are in code page 936,
// as they always were; where pure code composes its words with names into one text (the batch list's cells),
// it writes them as u8 literals, and the text is UTF-8 throughout. Neither is given to Windows as it is: every Win32 call that takes or gives a name takes
// UTF-16, through Wide()/WidePath() on the way in and Utf8() on the way out; the program's own words reach the
// screen through Own(). Only the files that keep 936 for older copies of Torvane (pz.ini) and the output of
// programs that print in a code page (cmd.exe) are read or written in 936, each in its own file.
#pragma once

#include <windows.h>

#include <string>

#include "common/text.h"

namespace torvane {

// A name as Windows takes it.
std::wstring Wide(std::string_view utf8);
// A path as the file functions take it: a full path too long for MAX_PATH in the "\\?\" form (LongPathForm).
std::wstring WidePath(std::string_view utf8);
// A name as Windows gave it.
Text Utf8(std::wstring_view wide);
Text Utf8(const wchar_t* wide);
// The program's own words (code page 936) as the screen takes them.
std::wstring Own(std::string_view acp);
// The program's own words inside a UTF-8 text (a line of the run box or the log, a name made of them).
Text OwnUtf8(std::string_view acp);
// The name in code page 936 when it can be written there whole; none when a character has no place in it.
std::optional<Text> AnsiIfWhole(std::string_view utf8);

// Text in a code page (CP_ACP, CP_OEMCP's number, CP_UTF8) as UTF-16, and back; what cannot be converted
// becomes the code page's default character. For the console view, which decodes what programs print.
std::u16string ToUtf16(std::string_view text, UINT codePage);
Text FromUtf16(std::u16string_view text, UINT codePage);
// Text in code page `from` in code page `to`.
Text Recode(std::string_view text, UINT from, UINT to);

}  // namespace torvane
