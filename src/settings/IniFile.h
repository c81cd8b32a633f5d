#pragma once

// The text of an INI file, read and changed the way the Windows profile-file
// functions do it: "[section]" lines open sections, "key=value" lines hold
// values, section and key names match without regard to (ASCII) case, values
// are trimmed of blanks.
//
// Written here rather than taken from a library: Debian's libsimpleini-dev
// needs SI_CONVERT_ICU and links ICU for what is ASCII case folding, and it
// saves the file from its own parsed model (normalising spacing and keeping
// only the comments it attaches to keys). We need every line the program does
// not know to survive byte for byte, a new key placed at the end of its
// section, and the write done through a temporary file; a line-based editor of
// a few dozen lines does exactly that.

#include <optional>
#include <string>
#include <string_view>

namespace veltrix::settings {

/// The value of `key` in `section`, trimmed of blanks; nullopt when the
/// section or the key is absent. When a name appears more than once, the
/// first occurrence counts. Any bytes are accepted: a garbled or binary text
/// simply holds no such key.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

/// Whether `section`, `key` and `value` can be stored without breaking the
/// file's structure and read back as stored (no line breaks, no "]" in the
/// section, no "=" in the key, no empty names, no blanks around names).
bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value);

/// `text` with `key` in `section` set to `value`. An existing key's line that
/// already holds the value (after trimming) stays byte for byte; otherwise it
/// keeps everything up to its "=" (and the blanks after it, unless the value
/// begins with blanks of its own) and gets the new value; a new key goes after the
/// last non-blank line of the section; a new section is appended to the end.
/// Every other line stays byte for byte. New lines end like the text's first
/// line ("\r\n" or "\n"). The entry must be storable (IsStorableEntry).
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace veltrix::settings
