/*
 * Holds the ten format categories as a constant table, turns them into upper-cased wildcard lists,
 * and matches file names against those lists with a case-insensitive '*' matcher. The dialog and
 * the command line reach the table through CategoryAt and FindCategory. A scan calls PatternsOf
 * once for the chosen index, then MatchesAnyPattern for each file name; that call expects the
 * patterns to be upper-cased already. A separate set of ';'-wrapped extension lists serves
 * GetFileTypeName and the photo checks, and InList matches against them whole-word.
 */
#include "formats/FormatCategories.h"

#include <algorithm>
#include <cctype>

#include "paths/PathHelpers.h"

namespace veltrix::formats {
namespace {

// Each entry's index equals its position in the array, which lets CategoryAt index the array
// directly. The pattern lists are kept exactly as stored, stray blanks included, such as the one
// before the first music pattern; PatternsOf trims them.
constexpr std::array<FormatCategory, kCategoryCount> kCategories{{
    {0, "optAllFiles", "All Files ( *.* )", "*.*", "all"},
    {1, "optPDF", "Adobe Acrobat Files ( *.PDF )", "*.PDF", "pdf"},
    {2, "optPhoto",
     "Photo Images ( *.BMP; *.GIF; *.ICO; *.JNG; *.JPG; *.JPEG; *.JPE; *.JP2; *.JPC; *.J2K; *.PNG; "
     "*.TIF; *.TIFF; *.EPS; *.CLP; *.CRW; *.CR2; *.DCX; *.EXR; *.KDC; *.PCX; *.PSD; *.RAW; *.SFW; "
     "*.WMF; *.WEBP; *.HEIC; *.HEIF; *.AVIF; *.DNG; *.NEF; *.ARW; *.ORF; *.RW2 )",
     "*.BMP;*.GIF;*.ICO;*.JNG;*.JPG;*.JPEG;*.JPE;*.JP2;*.JPC;*.J2K;*.PNG;*.TIF;*.TIFF;*.EPS;*.CLP;"
     "*.CRW;*.CR2;*.DCX;*.EXR;*.KDC;*.PCX;*.PSD;*.RAW;*.SFW;*.WMF;*.WEBP;*.HEIC;*.HEIF;*.AVIF;*.DNG;"
     "*.NEF;*.ARW;*.ORF;*.RW2",
     "photo"},
    {3, "optArchive",
     "Archive Files ( *.7Z; *.ACE; *.ALZ; *.ARC; *.ARJ; *.BZ2; *.BZ2; *.CAB; *.JAR; *.LZH; *.PAK; "
     "*.RAR; *.AT3; *.TGZ; *.TAR; *.GZ; *.UHA; *.ZIP; *.XZ; *.ZST; *.TXZ )",
     "*.7Z;*.ACE;*.ALZ;*.ARC;*.ARJ;*.BZ2;*.BZ2;*.CAB;*.JAR;*.LZH;*.PAK;*.RAR;*.AT3;*.TGZ;*.TAR;*.GZ;"
     "*.UHA;*.ZIP;*.XZ;*.ZST;*.TXZ",
     "archive"},
    {4, "optOffice",
     "MS Office Files ( *.MDB; *.ADP; *.MDA; *.MDE; *.ADE; *.XL; *.XLA; *.XLS; *.XLT; *.XLM; *.XLC; "
     "*.XLW; *.PPS; *.PPT; *.DOC; *.WRI; *.CSV; *.DOCX; *.DOCM; *.DOTX; *.XLSX; *.XLSM; *.XLSB; "
     "*.PPTX; *.PPSX )",
     "*.MDB;*.ADP;*.MDA;*.MDE;*.ADE;*.XL;*.XLA;*.XLS;*.XLT;*.XLM;*.XLC;*.XLW;*.PPS;*.PPT;*.DOC;*.WRI;"
     "*.CSV;*.DOCX;*.DOCM;*.DOTX;*.XLSX;*.XLSM;*.XLSB;*.PPTX;*.PPSX",
     "office"},
    {5, "optMusic",
     "Music Files ( *.M4A; *.M4P; *.MP2; *.AAC; *.AIFF; *.APE; *.AU; *.FLAC; *.MID; *.MP3; *.OGG; "
     "*.WAV; *.WMA; *.MP3PRO; *.RM; *.RA; *.OPUS; *.WV )",
     " *.M4A;*.M4P;*.MP2;*.AAC;*.AIFF;*.APE;*.AU;*.FLAC;*.MID;*.MP3;*.OGG;*.WAV;*.WMA;*.MP3PRO;*.RM;"
     "*.RA;*.OPUS;*.WV",
     "music"},
    {6, "optOpenOffice", "Open Office Files ( *.ODT; *.ODS; *.ODG; *.ODP; *.ODM; *.ODF )",
     "*.ODT;*.ODS;*.ODG;*.ODP;*.ODM;*.ODF", "openoffice"},
    {7, "optText", "Text Files ( *.TXT; *.RTF; *.MD; *.LOG )", "*.TXT;*.RTF;*.MD;*.LOG", "text"},
    {8, "optVideo",
     "Video Files ( *.3GP; *.MP4; *.SWF; *.FLA; *.FLV; *.MKV; *.MPEG; *.MPG; *.M1V; *.MP2; *.MPA; "
     "*.MPE; *.MOV; *.AVI; *.WMV; *.DIVX; *.WEBM; *.M4V )",
     "*.3GP;*.MP4;*.SWF;*.FLA;*.FLV;*.MKV;*.MPEG;*.MPG;*.M1V;*.MP2;*.MPA;*.MPE;*.MOV;*.AVI;*.WMV;"
     "*.DIVX;*.WEBM;*.M4V",
     "video"},
    {9, "optWeb", "Web Files ( *.ASP; *.CSS; *.HTML; *.HTM; *.PHP; *.XHTML; *.JS )",
     "*.ASP;*.CSS;*.HTML;*.HTM;*.PHP;*.XHTML;*.JS", "web"},
}};

// One row of the type-name lookup: a file whose upper-cased extension is a whole entry of
// `extensions` gets `name`.
struct TypeName {
  std::string_view extensions;  // ";"-separated, with a leading and trailing ";"
  std::string_view name;
};

// Tested in this order; MP2 is taken by music before video.
constexpr std::array<TypeName, 8> kTypeNames{{
    {";PDF;", "Adobe Acrobat Files"},
    {";7Z;ACE;ALZ;ARC;ARJ;BZ2;CAB;JAR;LZH;PAK;RAR;AT3;TGZ;TAR;GZ;UHA;ZIP;XZ;ZST;TXZ;", "Archive Files"},
    {";MDB;ADP;MDA;MDE;ADE;XL;XLA;XLS;XLT;XLM;XLC;XLW;PPS;PPT;DOC;WRI;CSV;DOCX;DOCM;DOTX;XLSX;XLSM;XLSB;PPTX;PPSX;",
     "MS Office Files"},
    {";M4A;M4P;MP2;AAC;AIFF;APE;AU;FLAC;MID;MP3;OGG;WAV;WMA;MP3PRO;RM;RA;OPUS;WV;", "Music Files"},
    {";ODT;ODS;ODG;ODP;ODM;ODF;", "Open Office Files"},
    {";TXT;RTF;MD;LOG;", "Text Files"},
    {";3GP;MP4;SWF;FLA;FLV;MKV;MPEG;MPG;M1V;MPA;MPE;MOV;AVI;WMV;DIVX;WEBM;M4V;", "Video Files"},
    {";ASP;CSS;HTML;HTM;PHP;XHTML;JS;", "Web Files"},
}};

// Photo formats the preview may not be able to decode on every system; the
// preview asks the image library which of them it reads.
constexpr std::string_view kLaterPhotoExtensions = ";WEBP;HEIC;HEIF;AVIF;DNG;NEF;ARW;ORF;RW2;";

// The photo extensions outside kLaterPhotoExtensions, in the same ';'-wrapped form so that InList
// can test them.
constexpr std::string_view kPhotoExtensions =
    ";BMP;GIF;ICO;JNG;JPG;JPEG;JPE;JP2;JPC;J2K;PNG;TIF;TIFF;EPS;CLP;CRW;CR2;DCX;EXR;KDC;PCX;PSD;RAW;"
    "SFW;WMF;";

// Upper-cases each byte with std::toupper, casting through unsigned char first because a negative
// char value is not valid input to toupper.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Wraps the word in ';' before searching, so "MP3" matches only the whole entry and not the front
// of "MP3PRO". An empty word, or one holding ';', gives false, so a search can never match across
// two entries.
bool InList(std::string_view list, std::string_view upperWord) {
  if (upperWord.empty() || upperWord.find(';') != std::string_view::npos) return false;
  std::string needle;
  needle.reserve(upperWord.size() + 2);
  needle.append(";").append(upperWord).append(";");
  return list.find(needle) != std::string_view::npos;
}

char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Iterative "*" matcher with single backtracking point: linear in practice.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // `pattern` must already be upper-case; only the name bytes are upper-cased as they are
  // compared. Only '*' is special, so '?' must equal the name byte literally. Example: "photo.jpg"
  // against "*.JPG" records the star, fails 'P' against '.', and retries one name byte later each
  // time until '.' lines up at name position 5; the rest then matches and p reaches the end.
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == UpperChar(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // After a mismatch that follows a star, that star swallows one more name byte and the
      // pattern is retried just after it. Only the latest star is remembered, which is enough when
      // '*' is the only wildcard.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

const std::array<FormatCategory, kCategoryCount>& Categories() { return kCategories; }

const FormatCategory* CategoryAt(int index) {
  if (index < 0 || index >= kCategoryCount) return nullptr;
  return &kCategories[static_cast<std::size_t>(index)];
}

// Compares the upper-cased input with each upper-cased short name and with the index written in
// decimal, so "Music", "MUSIC" and "5" all find category 5. Nothing is trimmed and leading zeros
// are not accepted, so " 5" and "05" give nullptr.
const FormatCategory* FindCategory(std::string_view nameOrDigit) {
  const std::string wanted = Upper(nameOrDigit);
  for (const FormatCategory& category : kCategories) {
    if (wanted == Upper(category.shortName) || wanted == std::to_string(category.index)) {
      return &category;
    }
  }
  return nullptr;
}

std::vector<std::string> PatternsOf(int index) {
  std::vector<std::string> patterns;
  const FormatCategory* category = CategoryAt(index);
  if (category == nullptr) return patterns;
  // Walks the stored list piece by piece: each round takes the text before the next ';' and keeps
  // the rest, and a last piece without ';' ends the loop. Example: " *.M4A;*.M4P" gives "*.M4A"
  // after trimming, then "*.M4P".
  std::string_view rest = category->patternList;
  while (!rest.empty()) {
    const auto semicolon = rest.find(';');
    std::string_view piece = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    // Empty pieces, such as those from ";;" or a trailing ';', are dropped, so no empty pattern is
    // stored.
    if (!piece.empty()) patterns.push_back(Upper(piece));
  }
  return patterns;
}

bool MatchesPattern(std::string_view name, std::string_view upperPattern) {
  // Short-circuits the all-files patterns, because WildcardMatch would demand a literal '.' for
  // "*.*" and a name like "README" would then miss.
  if (upperPattern == "*.*" || upperPattern == "*") return true;
  return WildcardMatch(name, upperPattern);
}

bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& upperPatterns) {
  // Stops at the first pattern that matches.
  return std::any_of(upperPatterns.begin(), upperPatterns.end(),
                     [&](const std::string& pattern) { return MatchesPattern(name, pattern); });
}

std::string GetFileTypeName(std::string_view fullPath) {
  // The extension comes from the last dot of the whole path and is upper-cased, so
  // "/music/Track.mp3" tests "MP3" and returns "Music Files".
  const std::string extension = Upper(paths::GetExtension(fullPath));
  for (const TypeName& type : kTypeNames) {
    if (InList(type.extensions, extension)) return std::string(type.name);
  }
  // Only the newer photo formats get "Photo Images" here; any other extension, such as "XYZ",
  // falls through to "XYZ Files".
  if (InList(kLaterPhotoExtensions, extension)) return "Photo Images";
  return extension + " Files";
}

bool IsPhotoExtension(std::string_view upperExtension) {
  return InList(kPhotoExtensions, upperExtension);
}

bool IsLaterPhotoExtension(std::string_view upperExtension) {
  return InList(kLaterPhotoExtensions, upperExtension);
}

}  // namespace veltrix::formats
