// A user's text file (panel.cfg, XML gauge, add-on.xml, scenario) as UTF-8,
// decoded once, when it is read, whatever its editor saved it as: UTF-16
// with a byte order mark (as P3D packages ship panel.cfg), UTF-8 with or
// without one, or else Windows-1252. Also UTF-8 to UTF-16 and back, for the
// wide calls of Windows.
#pragma once

#include <string>
#include <string_view>

enum class TextEncoding { Utf8, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// "UTF-8", "UTF-16 LE", "Windows-1252", ...
const char* TextEncodingName(TextEncoding encoding);

// `bytes` as UTF-8 in `text`, the byte order mark dropped; line ends are kept
// as they are, so that line N of the text is line N of the file. False with
// `problem` saying why when the bytes cannot be text of any of those
// encodings (UTF-16 cut short or holding a lone surrogate, UTF-16 without a
// byte order mark); never an empty text in place of one that cannot be read.
bool DecodeUserText(std::string_view bytes, std::string& text, std::string& problem,
                    TextEncoding* encoding = nullptr);

// UTF-8 as UTF-16 code units; a byte that is not part of well-formed UTF-8
// becomes U+FFFD, so that no input can make the conversion fail.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
