// Every file access of the program goes through here. Names are Shift-JIS with "\" separators,
// as the data and the code write them; the disk wants UTF-8 with "/".
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

bool IsSjisLeadByte(unsigned char b);
bool IsSjisTrailByte(unsigned char b);

// "\" to "/", leaving the second byte of a double-byte character alone.
std::string NormalizeSeparators(std::string_view sjisPath);
// The UTF-8 path on disk: separators normalised, converted, and each component that does
// not exist as written looked up case-insensitively in its folder.
std::string HostPath(std::string_view sjisPath);

// fopen through HostPath; the text-mode letter "t" of a mode is accepted and ignored. Only a
// regular file opens (checked on the open handle, which never blocks on open): a folder, pipe,
// device or socket under the name is refused and named to the refusal reporter.
FILE* OpenFile(std::string_view sjisPath, const char* mode);
// open(2) of a host path that succeeds only for a regular file, never blocking on open; on a
// refusal *refusal says what the name is instead (null when the open itself failed).
int OpenRegularFile(const std::string& hostPath, int flags, unsigned createMode, const char** refusal);

// Opens a run-time file of the game folder (report log, trace log, lock file) with open(2)
// flags, never through a link at its name: with O_CREAT a link is replaced by a file of its own,
// without it the open fails. Only a regular file opens. -1 with errno on failure; *refusal (when
// given) then says what stands under the name if it is no regular file.
int OpenRunTimeFile(std::string_view sjisPath, int flags, const char** refusal = nullptr);

// Told of every file the path layer refuses (not a regular file, larger than its kind allows),
// so the report log can name it; the logs install it.
using FileRefusalReporter = void (*)(const std::string& sjisPath, const char* reason);
void SetFileRefusalReporter(FileRefusalReporter reporter);

// The most a reader takes in of one file of each kind; a larger file counts as damaged.
constexpr std::size_t kRecordFileLimit = std::size_t{256} << 20;   // data, save and replay files
constexpr std::size_t kPictureFileLimit = std::size_t{256} << 20;  // BMP, PNG, JPEG
constexpr std::size_t kSoundFileLimit = std::size_t{512} << 20;    // WAV
constexpr std::size_t kMusicFileLimit = std::size_t{64} << 20;     // MIDI
constexpr std::size_t kSettingsFileLimit = std::size_t{1} << 20;   // System.ini, small user files
bool FileExists(std::string_view sjisPath);       // a file or a folder
bool DirectoryExists(std::string_view sjisPath);
bool IsRegularFile(std::string_view sjisPath);  // following links
// Creates one folder; true when it exists afterwards.
bool CreateDirectoryPath(std::string_view sjisPath);
bool RemoveFilePath(std::string_view sjisPath);
bool RenamePath(std::string_view fromSjis, std::string_view toSjis);
// Names (Shift-JIS) of the entries of a folder, without "." and "..".
std::vector<std::string> ListDirectory(std::string_view sjisDir);
// The working directory, Shift-JIS, with "/" separators.
std::string CurrentDirectory();

// The program's own folder is the game folder. A relative file name given on the command line
// (UTF-8, a host path) that exists from the directory the program was started in (itself or a
// numbered version of it) is first made absolute, then the program changes into the folder that holds it. False (errno set) when that
// folder cannot be found or entered.
bool EnterProgramFolder(std::string& utf8Argument);

// Reads a whole regular file into memory, at most maxBytes; false (and nothing read) when it
// cannot be opened, is no regular file, is larger, or cannot be read to its end.
bool ReadWholeFile(std::string_view sjisPath, std::vector<unsigned char>& bytes, std::size_t maxBytes);

// A name taken from project data may not leave the game folder: no absolute path, no drive,
// no ".." that climbs above the folder it starts in.
bool IsConfinedDataName(std::string_view sjisName);
// The same for a name about to be opened: a refused name is named to the refusal reporter.
bool AcceptDataName(std::string_view sjisName);

// Saves through a temporary file beside the target that is renamed over it only when the
// writer succeeded, so the previous good file survives any failure.
bool WriteFileAtomically(std::string_view sjisPath, const std::function<bool(FILE*)>& writer);
// The temporary's name: "<target>.tmp<pid>_<serial>", decimal.
std::string SaveTemporaryName(const std::string& target, long pid, unsigned serial);
// The process id in a file name of exactly that form (no sign, no leading zero, a target name
// before it); 0 for any other name.
long SaveTemporaryOwner(std::string_view fileName);
// A save killed half-way leaves its temporary. Removes from the folder those whose process is
// gone: regular files only (no link, no folder) named exactly as the writer names them. The
// host names removed come back.
std::vector<std::string> RemoveStaleSaveTemporaries(std::string_view sjisFolder);
